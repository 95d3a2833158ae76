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
  // From the back: the item looked for is nearly always the last one (a
  // reader giving up on the block it has just appended).
  const auto it =
      std::find_if(itemList_.rbegin(), itemList_.rend(), [&](const auto& p) { return p.get() == item; });
  return it == itemList_.rend() ? -1 : static_cast<int>(itemList_.rend() - it) - 1;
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
  // All items leave the list at once and are then freed in list order, each
  // already out of the list when it dies (its destructor finds nothing to
  // detach). Deleting item 0 again and again would move the rest each time,
  // and each destructor would search the list: a file of a few hundred
  // thousand empty blocks would take minutes to let go of.
  std::vector<std::unique_ptr<TGIFItem>> items = std::move(itemList_);
  itemList_.clear();
  for (auto& item : items) item.reset();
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
