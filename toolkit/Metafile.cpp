#include "toolkit/Metafile.h"

#include <algorithm>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"
#include "toolkit/SvgDocument.h"

namespace pixolo {

namespace {

// Rendering goes through tiles of at most this many pixels a side: cairo's
// surfaces stop at 32767, and a tile's memory stays small whatever the canvas.
constexpr int kTileSide = 1024;

// Renders the document, placed over rect, into one tile of the canvas: the
// canvas's pixels are copied out, the document laid over them, and the
// result copied back.
void RenderTile(const TSvgDocument& document, TCanvas& canvas, const TRect& rect, const TRect& tile) {
  const int width = tile.Width();
  const int height = tile.Height();
  TBitmap pixels(width, height, TPixelFormat::pf32bit);
  const TRect whole = Rect(0, 0, width, height);
  pixels.Canvas().StretchBlt(whole, canvas.Target(), tile, cmSrcCopy);
  // 32-bit pixels are B, G, R, 0xFF: to cairo an opaque premultiplied surface.
  const TSvgDocument::Target target{pixels.Bits().data(), width, height, pixels.Stride()};
  // At its own size in whole pixels the document is drawn unscaled.
  const double scaleX = static_cast<double>(rect.Width()) / document.PixelWidth();
  const double scaleY = static_cast<double>(rect.Height()) / document.PixelHeight();
  if (!document.Render(target, rect.Left - tile.Left, rect.Top - tile.Top, scaleX, scaleY))
    throw EInvalidGraphic(FailureKind::InvalidSVG, msg::SInvalidSVG);
  canvas.StretchBlt(tile, pixels, whole, cmSrcCopy);
}

}  // namespace

TMetafile::TMetafile() = default;

TMetafile::~TMetafile() = default;

void TMetafile::SetWidth(int value) {
  if (value == width_) return;
  width_ = std::max(value, 0);
  Changed(this);
}

void TMetafile::SetHeight(int value) {
  if (value == height_) return;
  height_ = std::max(value, 0);
  Changed(this);
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  if (GetEmpty() || document_->PixelWidth() <= 0 || document_->PixelHeight() <= 0) return;
  const TBitmap& target = canvas.Target();
  const int left = std::max(rect.Left, 0);
  const int top = std::max(rect.Top, 0);
  const int right = std::min(rect.Right, target.Width());
  const int bottom = std::min(rect.Bottom, target.Height());
  for (int y = top; y < bottom; y += kTileSide)
    for (int x = left; x < right; x += kTileSide)
      RenderTile(*document_, canvas, rect,
                 Rect(x, y, std::min(x + kTileSide, right), std::min(y + kTileSide, bottom)));
  canvas.Target().PixelsChanged();
}

void TMetafile::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> data = ReadRest(stream);
  auto document = std::make_shared<const TSvgDocument>(data);
  data_ = std::move(data);
  document_ = std::move(document);
  width_ = document_->PixelWidth();
  height_ = document_->PixelHeight();
  Changed(this);
}

void TMetafile::SaveToStream(TStream& stream) {
  stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TMetafile::Assign(const TPersistent* source) {
  if (source == this) return;
  const auto* metafile = dynamic_cast<const TMetafile*>(source);
  if (metafile == nullptr) {
    TGraphic::Assign(source);
    return;
  }
  data_ = metafile->data_;
  document_ = metafile->document_;
  width_ = metafile->width_;
  height_ = metafile->height_;
  Changed(this);
}

}  // namespace pixolo
