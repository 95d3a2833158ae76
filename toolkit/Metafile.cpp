/*
 * Pairs a shared, read-only SVG document with a width and height of the picture's own. Loading
 * sets all three; the size setters change only the numbers, and Draw takes its scale from the
 * document and the rectangle. Copies share the document but resize independently.
 */
#include "toolkit/Metafile.h"

#include <algorithm>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"
#include "toolkit/SvgDocument.h"

namespace pixolo {

TMetafile::TMetafile() = default;

TMetafile::~TMetafile() = default;

void TMetafile::SetWidth(int value) {
  if (value == width_) return;
  // A negative width becomes 0, which makes GetEmpty true and Draw a no-op.
  width_ = std::max(value, 0);
  Changed(this);
}

void TMetafile::SetHeight(int value) {
  if (value == height_) return;
  height_ = std::max(value, 0);
  Changed(this);
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  // The document's own size is tested too, since it is the divisor below.
  if (GetEmpty() || document_->PixelWidth() <= 0 || document_->PixelHeight() <= 0) return;
  TBitmap& target = canvas.Target();
  // Only the part of the rectangle inside the canvas is drawn.
  const TRect region = Rect(std::max(rect.Left, 0), std::max(rect.Top, 0),
                            std::min(rect.Right, target.Width()), std::min(rect.Bottom, target.Height()));
  if (region.Width() <= 0 || region.Height() <= 0) return;
  // At its own size in whole pixels the document is drawn unscaled.
  const double scaleX = static_cast<double>(rect.Width()) / document_->PixelWidth();
  const double scaleY = static_cast<double>(rect.Height()) / document_->PixelHeight();
  // The origin stays the unclipped corner: with Left = -50 the region starts at 0 and shows the
  // document from 50 canvas pixels in.
  document_->Render(target, region, rect.Left, rect.Top, scaleX, scaleY);
  target.PixelsChanged();
}

void TMetafile::LoadFromStream(TStream& stream) {
  // If reading or construction throws, the old document and size remain.
  document_ = std::make_shared<const TSvgDocument>(ReadRest(stream));
  width_ = document_->PixelWidth();
  height_ = document_->PixelHeight();
  Changed(this);
}

void TMetafile::SaveToStream(TStream& stream) {
  if (document_)
    stream.WriteBuffer(document_->Bytes().data(), static_cast<std::int64_t>(document_->Bytes().size()));
}

void TMetafile::Assign(const TPersistent* source) {
  if (source == this) return;
  const auto* metafile = dynamic_cast<const TMetafile*>(source);
  if (metafile == nullptr) {
    TGraphic::Assign(source);
    return;
  }
  document_ = metafile->document_;
  width_ = metafile->width_;
  height_ = metafile->height_;
  Changed(this);
}

}  // namespace pixolo
