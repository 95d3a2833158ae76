// A frame's Assign: copying another frame, or converting a picture into the
// frame (FrameConversion.h).
#include <algorithm>
#include <cstring>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/write/FrameConversion.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {

void TGIFSubImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    ResetFrame();
    return;
  }
  try {
    if (const auto* frame = dynamic_cast<const TGIFSubImage*>(source)) {
      AssignFrame(*frame);
    } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
      Assign(picture->Graphic());
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
      // Reading a picture builds caches in it (a bitmap's mask and canvas)
      // but never changes what it shows.
      auto& readable = const_cast<TGraphic&>(*graphic);
      TFrameConversion conversion(*this);
      if (auto* bitmap = dynamic_cast<TBitmap*>(&readable)) {
        conversion.FromBitmap(*bitmap);
      } else {
        conversion.FromGraphic(readable);
      }
    } else {
      TGIFItem::Assign(source);
    }
  } catch (...) {
    // Half a conversion (pixels without their colours, a transparent colour
    // without its mask) must not stay behind.
    ResetFrame();
    throw;
  }
}

bool TGIFSubImage::UsesOtherGlobalColors(const TGIFSubImage& source) const {
  const TGIFImage* sourceImage = source.OwnerImage();
  if (source.LocalColors().EntryCount() > 0 || sourceImage == nullptr || sourceImage == OwnerImage())
    return false;
  const TGIFColorMap& theirs = sourceImage->Header().GlobalColors();
  if (OwnerImage() == nullptr) return theirs.EntryCount() > 0;
  const TGIFColorMap& ours = OwnerImage()->Header().GlobalColors();
  return !std::ranges::equal(theirs.Entries(), ours.Entries());
}

void TGIFSubImage::AssignFrame(const TGIFSubImage& source) {
  ResetFrame();
  if (source.IsEmpty()) return;
  descriptor_ = source.descriptor_;
  isTransparent_ = source.isTransparent_;
  AllocatePixels();
  if (pixels_ != nullptr && source.pixels_ != nullptr)
    std::memcpy(pixels_.get(), source.pixels_.get(), static_cast<std::size_t>(pixelsSize_));
  // The copy may land in another picture: make that picture's screen hold it.
  ApplyBounds(FrameLeft(), FrameTop(), FrameWidth(), FrameHeight());
  if (UsesOtherGlobalColors(source)) {
    // The indexes point into the source picture's global table, which this
    // picture does not share.
    localColors_->Assign(&source.OwnerImage()->Header().GlobalColors());
  } else {
    localColors_->Assign(&source.LocalColors());
  }
  if (source.ExtensionBlocks().ItemCount() > 0) {
    // Written and read back, every extension is a new object of this frame
    // and a graphic control extension links itself to it.
    TMemoryStream blocks;
    const_cast<TGIFExtensionList&>(source.ExtensionBlocks()).SaveToStream(blocks);
    blocks.SetPosition(0);
    extensionBlocks_->LoadFromStream(blocks, this);
  }
  // The source may be on show: its painter can publish a new bitmap at any
  // time, so the cache is looked at only under its picture's lock.
  if (TBitmapHandle bitmap = source.CopyBitmap()) AdoptBitmap(std::move(bitmap));
}

}  // namespace pixolo
