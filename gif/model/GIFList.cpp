#include "gif/model/GIFList.h"

#include <algorithm>

#include "gif/model/GIFExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSubImage.h"
#include "toolkit/Types.h"

namespace pixolo {

TGIFList::~TGIFList() {
  ClearItems();
}

TGIFItem* TGIFList::ItemAt(int index) const {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  return itemList_[static_cast<std::size_t>(index)].get();
}

int TGIFList::IndexOf(const TGIFItem* item) const {
  const auto it =
      std::find_if(itemList_.begin(), itemList_.end(), [&](const auto& p) { return p.get() == item; });
  return it == itemList_.end() ? -1 : static_cast<int>(it - itemList_.begin());
}

int TGIFList::Append(std::unique_ptr<TGIFItem> item) {
  itemList_.push_back(std::move(item));
  return ItemCount() - 1;
}

void TGIFList::Insert(int index, std::unique_ptr<TGIFItem> item) {
  if (index < 0 || index > ItemCount()) RaiseListIndexError(index);
  itemList_.insert(itemList_.begin() + index, std::move(item));
}

void TGIFList::DeleteAt(int index) {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  // Out of the list before it dies: its destructor looks for itself in here.
  std::unique_ptr<TGIFItem> item = std::move(itemList_[static_cast<std::size_t>(index)]);
  itemList_.erase(itemList_.begin() + index);
}

void TGIFList::Detach(TGIFItem* item) {
  const int index = IndexOf(item);
  if (index < 0) return;
  (void)itemList_[static_cast<std::size_t>(index)].release();
  itemList_.erase(itemList_.begin() + index);
}

void TGIFList::ClearItems() {
  while (!itemList_.empty()) DeleteAt(0);
}

void TGIFList::ReportWarning(int severity, const std::string& message) {
  if (ownerImage_ != nullptr) ownerImage_->ReportWarning(this, severity, message);
}

void TGIFList::SaveToStream(TStream& stream) {
  for (const auto& item : itemList_) item->SaveToStream(stream);
}

TGIFSubImage* TGIFImageList::FrameAt(int index) const {
  return static_cast<TGIFSubImage*>(ItemAt(index));
}

void TGIFImageList::SaveToStream(TStream& stream) {
  const int count = ItemCount();
  for (int k = 0; k < count; ++k) {
    FrameAt(k)->SaveToStream(stream);
    if (OwnerImage() != nullptr)
      OwnerImage()->Progress(this, TProgressStage::psRunning,
                             static_cast<std::uint8_t>(MulDiv(k + 1, 100, count)), false, TRect{},
                             gifmsg::sSaving);
  }
}

TGIFExtension* TGIFExtensionList::ExtensionAt(int index) const {
  return static_cast<TGIFExtension*>(ItemAt(index));
}

}  // namespace pixolo
