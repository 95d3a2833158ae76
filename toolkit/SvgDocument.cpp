/*
 * Measures an SVG document once on construction and draws it on demand, leaving the parsing to a
 * helper process reached through TSvgFence. Both paths build a request, start a fence, send
 * request and document through Ask, and end with Finish. Drawing adds one exchange of pixels per
 * tile in between. Nothing is kept between runs but the bytes and the measured size.
 */
#include "toolkit/SvgDocument.h"

#include <climits>
#include <cmath>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"
#include "toolkit/SvgFence.h"

namespace pixolo {

namespace {

std::span<const std::uint8_t> BytesOf(const TSvgRequest& request) {
  return {reinterpret_cast<const std::uint8_t*>(&request), sizeof request};
}

// Sends the request and the document and answers the helper's reply.
TSvgAnswer Ask(TSvgFence& fence, const TSvgRequest& request, const std::vector<std::uint8_t>& data) {
  fence.Send(BytesOf(request));
  fence.Send(data);
  const TSvgAnswer answer = fence.ReceiveAnswer();
  if (answer.Status != TSvgStatus::Ok) throw EInvalidGraphic(FailureKind::InvalidSVG, msg::SInvalidSVG);
  return answer;
}

// Called before a TSvgFence exists, so an oversized document is refused without starting a
// process.
TSvgRequest RequestFor(TSvgRequestKind kind, const std::vector<std::uint8_t>& data) {
  if (data.size() > kSvgMaxDocumentBytes) throw EOutOfMemory();
  TSvgRequest request;
  request.Kind = kind;
  request.DocumentBytes = data.size();
  return request;
}

// One tile: the canvas's pixels under it go to the helper as an opaque
// premultiplied surface (32-bit pixels are B, G, R, 0xFF) and come back with
// the document laid over them.
void RenderTile(TSvgFence& fence, TBitmap& target, const TRect& region, const TSvgTile& tile) {
  TBitmap pixels(tile.Width, tile.Height, TPixelFormat::pf32bit);
  const TRect whole = Rect(0, 0, tile.Width, tile.Height);
  const TRect place = Bounds(region.Left + tile.Left, region.Top + tile.Top, tile.Width, tile.Height);
  pixels.Canvas().StretchBlt(whole, target, place, cmSrcCopy);
  const std::span<std::uint8_t> bits = pixels.Bits();
  fence.Send(bits);
  // Target is written only after the whole tile has arrived; a failure here leaves its pixels
  // under this tile unchanged.
  fence.Receive(bits);
  target.Canvas().StretchBlt(place, pixels, whole, cmSrcCopy);
}

}  // namespace

TSvgDocument::TSvgDocument(std::vector<std::uint8_t> data) : data_(std::move(data)) {
  const TSvgRequest request = RequestFor(TSvgRequestKind::Measure, data_);
  TSvgFence fence;
  const TSvgAnswer answer = Ask(fence, request, data_);
  fence.Finish();
  // NaN would pass both comparisons with 0, hence the finiteness test.
  if (!std::isfinite(answer.Width) || !std::isfinite(answer.Height) || answer.Width < 0 || answer.Height < 0)
    throw EInvalidGraphic(FailureKind::InvalidSVG, msg::SInvalidSVG);
  width_ = answer.Width;
  height_ = answer.Height;
  const double w = std::ceil(width_);
  const double h = std::ceil(height_);
  // Compared as doubles, because converting a value beyond int's range is undefined.
  if (w > INT_MAX || h > INT_MAX) throw EOutOfMemory();
  TBitmap::CheckPixelBytes(static_cast<int>(w), static_cast<int>(h), 32);
  pixelWidth_ = static_cast<int>(w);
  pixelHeight_ = static_cast<int>(h);
}

void TSvgDocument::Render(TBitmap& target, const TRect& region, double x, double y, double scaleX,
                          double scaleY) const {
  TSvgRequest request = RequestFor(TSvgRequestKind::Render, data_);
  request.Width = region.Width();
  request.Height = region.Height();
  // The helper counts from the region's corner: x 5 with region.Left 20 gives -15.
  request.X = x - region.Left;
  request.Y = y - region.Top;
  request.ScaleX = scaleX;
  request.ScaleY = scaleY;
  TSvgFence fence;
  Ask(fence, request, data_);
  // The helper expects this same tile order; a 5000 by 3000 region takes six tiles, with columns
  // 2048, 2048 and 904 wide.
  for (const TSvgTile& tile : SvgTiles(request.Width, request.Height))
    RenderTile(fence, target, region, tile);
  fence.Finish();
}

}  // namespace pixolo
