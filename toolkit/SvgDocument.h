// TSvgDocument: one parsed SVG document on librsvg, for the metafile picture.
// It knows its size in pixels and renders itself with cairo onto 32-bit
// pixels (B, G, R, A bytes, premultiplied), laying its shapes over what they
// hold. Read from memory with no base location, so it never loads anything
// outside its own bytes. Rendering is serialised: copies of a picture share
// one document.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace pixolo {

class TSvgDocument {
 public:
  // Raises EInvalidGraphic with the SVG text when librsvg cannot read data,
  // EOutOfMemory when its pixels at 32 bits would pass TBitmap::MaxPixelBytes.
  explicit TSvgDocument(std::span<const std::uint8_t> data);
  ~TSvgDocument();
  TSvgDocument(const TSvgDocument&) = delete;
  TSvgDocument& operator=(const TSvgDocument&) = delete;

  // The size the document asks for, by the rules of Metafile.h, and that
  // size in whole pixels (rounded up, as partly covered pixels count).
  double Width() const { return width_; }
  double Height() const { return height_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }

  // Renders the document with its top-left corner at (x, y) of the pixels,
  // scaled by (scaleX, scaleY) from its pixel size. False when librsvg or
  // cairo fail.
  struct Target {
    std::uint8_t* pixels;
    int width;
    int height;
    int stride;
  };
  bool Render(const Target& target, double x, double y, double scaleX, double scaleY) const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  void MeasureSize();

  double width_ = 0;
  double height_ = 0;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  mutable std::mutex renderLock_;
};

}  // namespace pixolo
