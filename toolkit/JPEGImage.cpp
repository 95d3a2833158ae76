/*
 * Keeps a picture in two forms, the compressed bytes and a decoded bitmap, and converts between
 * them only when needed. Loading decodes at once and keeps both; assigning a bitmap drops the
 * bytes, and the next save makes them again. Size, palette, drawing and clipboard output work from
 * the bitmap alone, which is replaced only by a finished one, so the pointer is never null.
 */
#include "toolkit/JPEGImage.h"

#include <algorithm>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/JpegCodec.h"
#include "toolkit/Messages.h"
#include "toolkit/Screen.h"
#include "toolkit/Streams.h"

namespace pixolo {

TJPEGImage::TJPEGImage() : bitmap_(std::make_unique<TBitmap>()) {}

TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::GetEmpty() const {
  return bitmap_->Empty();
}
int TJPEGImage::GetWidth() const {
  return bitmap_->Width();
}
int TJPEGImage::GetHeight() const {
  return bitmap_->Height();
}

void TJPEGImage::SetWidth(int) {
  throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
}
void TJPEGImage::SetHeight(int) {
  throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
}

HPALETTE TJPEGImage::GetPalette() {
  return bitmap_->BitCount() <= 8 ? bitmap_->GetPalette() : nullptr;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) {
  if (GetEmpty()) return;
  canvas.StretchBlt(rect, *bitmap_, Rect(0, 0, bitmap_->Width(), bitmap_->Height()), canvas.CopyMode());
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> data = ReadRest(stream);
  auto decoded = std::make_unique<TBitmap>();
  // Decoding fills a local bitmap, so a damaged file throws here while the old bytes and picture
  // are still in place.
  DecodeJpeg(data, ScreenIsPaletteDisplay(), *decoded);
  data_ = std::move(data);
  bitmap_ = std::move(decoded);
  Changed(this);
}

void TJPEGImage::SaveToStream(TStream& stream) {
  // Bytes from a load or an earlier save go out as they are, so the quality counts only while
  // there are none. The result is kept for the next save.
  if (data_.empty() && !GetEmpty()) data_ = EncodeJpeg(*bitmap_, quality_);
  stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TJPEGImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(jpeg->bitmap_.get());
    bitmap_ = std::move(copy);
    data_ = jpeg->data_;
    quality_ = jpeg->quality_;
    Changed(this);
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    copy->SetTransparent(false);
    bitmap_ = std::move(copy);
    // The old bytes must go, or the next save would write the previous picture.
    data_.clear();
    Changed(this);
  } else {
    TGraphic::Assign(source);
  }
}

void TJPEGImage::AssignTo(TPersistent* dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(bitmap_.get());
  } else {
    TGraphic::AssignTo(dest);
  }
}

void TJPEGImage::LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) {
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(format, std::move(data), std::move(palette));
  Assign(&bitmap);
}

void TJPEGImage::SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) {
  bitmap_->SaveToClipboardFormat(format, data, palette);
}

}  // namespace pixolo
