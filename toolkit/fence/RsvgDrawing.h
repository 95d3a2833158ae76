// One SVG document parsed by librsvg, inside the drawing helper only: the
// toolkit never links librsvg itself, so a fault of the library ends the
// helper, not the program that shows the picture.
//
// Read from memory with no base location: librsvg then refuses every
// reference to another file or URL (data: URLs inside the document work).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace pixolo::fence {

class TRsvgDrawing {
 public:
  // Throws std::runtime_error when librsvg cannot read data.
  explicit TRsvgDrawing(std::span<const std::uint8_t> data);
  ~TRsvgDrawing();
  TRsvgDrawing(const TRsvgDrawing&) = delete;
  TRsvgDrawing& operator=(const TRsvgDrawing&) = delete;

  // The size the document asks for, by the rules of toolkit/Metafile.h.
  double Width() const { return width_; }
  double Height() const { return height_; }

  // Lays the document over premultiplied B, G, R, A pixels (rows of width * 4
  // bytes), its top-left corner at (x, y) and scaled by (scaleX, scaleY).
  // False when librsvg or cairo fail.
  bool Render(std::span<std::uint8_t> pixels, int width, int height, double x, double y, double scaleX,
              double scaleY) const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  void MeasureSize();

  double width_ = 0;
  double height_ = 0;
};

}  // namespace pixolo::fence
