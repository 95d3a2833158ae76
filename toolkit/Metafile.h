// TMetafile: this platform's vector picture, an SVG document drawn through
// librsvg onto a canvas. The picture container opens ".svg" files with it.
// librsvg runs only in a fenced helper process (SvgFence.h): a document that
// crashes, hangs or floods it fails as this picture, within the helper's
// time limit.
//
// Size: the document's intrinsic size in pixels (width and height in absolute
// units at 96 dots per inch, rounded up); when they are relative (percentages,
// or missing, which means 100%), the viewBox's size; without a viewBox either,
// 300 x 150, the size a browser gives such a document. A size whose 32-bit
// pixels would pass TBitmap::MaxPixelBytes fails the load with EOutOfMemory,
// since the picture could not be drawn at its size. Setting the width or
// height changes the size the document is drawn at by Canvas.Draw.
//
// Drawing scales the document at its size in whole pixels into the rectangle
// (each axis on its own; a document 10.5 wide drawn 11 wide is not scaled, as
// rsvg-convert shows it) and lays it over what the canvas holds (cairo's
// "over" on premultiplied colours): it paints only where its shapes paint, so
// the empty parts of the document keep the background. Only the part of the rectangle inside the
// canvas is rendered, in tiles, so memory stays bounded by the tile size on
// both sides of the fence.
//
// Safety: documents are read from memory with no base location, so librsvg
// fetches nothing outside the document: images, styles or xi:include that
// name files or URLs are left out (data: URLs inside the document still
// work). librsvg's XML limits stay on.
//
// A document librsvg cannot read raises EInvalidGraphic with the SVG text on
// loading; one it cannot render raises the same on drawing, with the canvas
// left as it was. The document's bytes are kept and written back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/Graphic.h"

namespace pixolo {

class TSvgDocument;

class TMetafile : public TGraphic {
 public:
  TMetafile();
  ~TMetafile() override;

  // From a TMetafile: a copy. Anything else fails with the assignment error.
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() const override { return !document_ || width_ <= 0 || height_ <= 0; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  // A vector picture covers only what its shapes cover.
  bool GetTransparent() const override { return true; }
  // Reads the rest of the stream as one SVG document.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  std::shared_ptr<const TSvgDocument> document_;  // measured once, shared by copies
  int width_ = 0;
  int height_ = 0;
};

}  // namespace pixolo
