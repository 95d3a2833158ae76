// TSvgDocument: one SVG document for the metafile picture, measured and drawn
// by the fenced drawing helper (SvgFence.h): librsvg never runs in this
// process. The document keeps its bytes; each measuring or drawing is one
// run of the helper, which parses them anew.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/Types.h"

namespace pixolo {

class TBitmap;

class TSvgDocument {
 public:
  // Measures the document. Raises EInvalidGraphic with the SVG text when the
  // helper cannot read data (or the failures of SvgFence.h), EOutOfMemory
  // when its pixels at 32 bits would pass TBitmap::MaxPixelBytes.
  explicit TSvgDocument(std::vector<std::uint8_t> data);

  const std::vector<std::uint8_t>& Bytes() const { return data_; }
  // The size the document asks for, by the rules of Metafile.h, and that
  // size in whole pixels (rounded up, as partly covered pixels count).
  double Width() const { return width_; }
  double Height() const { return height_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }

  // Lays the document over the pixels of target inside region, its top-left
  // corner at (x, y) of target and scaled by (scaleX, scaleY) from its pixel
  // size. The region must lie inside target. Raises as the constructor does;
  // target is then left as it was where the failing tile lies.
  void Render(TBitmap& target, const TRect& region, double x, double y, double scaleX, double scaleY) const;

 private:
  std::vector<std::uint8_t> data_;
  double width_ = 0;
  double height_ = 0;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
};

}  // namespace pixolo
