/*
 * Keeps an icon as two parts that belong together: the bytes of its file and the bitmap decoded
 * from them. Size, emptiness and drawing come from the bitmap, while saving only writes the bytes
 * back. Loading and assigning replace both parts and then report through Changed.
 */
#include "toolkit/Icon.h"

#include "toolkit/Bitmap.h"
#include "toolkit/IcoCodec.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"

namespace pixolo {

// Starting with an empty bitmap keeps image_ from ever being null, so the other methods use it
// unchecked.
TIcon::TIcon() : image_(std::make_unique<TBitmap>()) {}

// Defined here because destroying the unique_ptr needs the complete TBitmap, which the header only
// declares.
TIcon::~TIcon() = default;

bool TIcon::GetEmpty() const {
  return image_->Empty();
}
int TIcon::GetWidth() const {
  return image_->Width();
}
int TIcon::GetHeight() const {
  return image_->Height();
}

void TIcon::SetWidth(int) {
  throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
}
void TIcon::SetHeight(int) {
  throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
}

const TBitmap& TIcon::Mask() const {
  return image_->MaskHandle();
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  image_->Draw(canvas, rect);
}

void TIcon::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> data = ReadRest(stream);
  // Decoding goes into a new bitmap, so if ReadIcon raises, the icon keeps its old picture and
  // bytes.
  auto image = std::make_unique<TBitmap>();
  ReadIcon(data, *image);
  data_ = std::move(data);
  image_ = std::move(image);
  Changed(this);
}

void TIcon::SaveToStream(TStream& stream) {
  stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TIcon::Assign(const TPersistent* source) {
  if (source == this) return;
  const auto* icon = dynamic_cast<const TIcon*>(source);
  // A null source ends up here as well, since the cast yields null for it.
  if (icon == nullptr) {
    TGraphic::Assign(source);
    return;
  }
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(icon->image_.get());
  image_ = std::move(copy);
  data_ = icon->data_;
  Changed(this);
}

void TIcon::AssignTo(TPersistent* dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(image_.get());
  } else {
    TGraphic::AssignTo(dest);
  }
}

// The pointers refer to bitmaps the icon owns, so they hold only until it is loaded, assigned to
// or destroyed. For an empty icon info is left untouched.
bool GetIconInfo(const TIcon& icon, TIconInfo& info) {
  if (icon.Empty()) return false;
  info.Color = &icon.Bitmap();
  info.Mask = &icon.Mask();
  return true;
}

}  // namespace pixolo
