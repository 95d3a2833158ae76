// TGIFList and its two kinds: the owned lists that hold a picture's frames and
// a frame's extension blocks, in stream order.
//
// A list owns its items. An item that is destroyed by other means (a reader
// giving up on a frame it already appended) takes itself out of its list
// first, through Detach, so the list never holds a dangling entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gif/model/GIFItem.h"
#include "toolkit/Classes.h"

namespace pixolo {

class TGIFExtension;
class TGIFImage;
class TGIFSubImage;
class TStream;

class TGIFList : public TPersistent {
 public:
  explicit TGIFList(TGIFImage* ownerImage) : ownerImage_(ownerImage) {}
  ~TGIFList() override;

  TGIFImage* OwnerImage() const { return ownerImage_; }

  // An index outside the list fails with the toolkit's list index error.
  TGIFItem* ItemAt(int index) const;
  int ItemCount() const { return static_cast<int>(itemList_.size()); }
  // -1 when the item is not in the list.
  int IndexOf(const TGIFItem* item) const;

  // Takes ownership; returns the item's index.
  int Append(std::unique_ptr<TGIFItem> item);
  // Takes ownership; the item gets the index (0 .. ItemCount, else the list
  // index error) and those behind it move up by one.
  void Insert(int index, std::unique_ptr<TGIFItem> item);
  // Removes the item from the list, then frees it.
  void DeleteAt(int index);
  // Removes the item without freeing it: the caller owns it from now on.
  void Detach(TGIFItem* item);
  void ClearItems();

  virtual void ReportWarning(int severity, const std::string& message);
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromStream(TStream& stream, TObject* parent) = 0;

 private:
  TGIFImage* ownerImage_;
  std::vector<std::unique_ptr<TGIFItem>> itemList_;
};

// The frames of a picture.
class TGIFImageList : public TGIFList {
 public:
  using TGIFList::TGIFList;

  TGIFSubImage* FrameAt(int index) const;
  // Reports the owner's progress ("Saving...") after every frame.
  void SaveToStream(TStream& stream) override;
  // The block loop: frames until the trailer. parent must be the TGIFImage.
  void LoadFromStream(TStream& stream, TObject* parent) override;
};

// The extension blocks in front of one frame.
class TGIFExtensionList : public TGIFList {
 public:
  using TGIFList::TGIFList;

  TGIFExtension* ExtensionAt(int index) const;
  // The extension run in front of an image. parent must be the frame.
  void LoadFromStream(TStream& stream, TObject* parent) override;
};

}  // namespace pixolo
