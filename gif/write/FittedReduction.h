// Colour reduction for the best-looking GIFs: a palette fitted to the picture
// (PaletteFitter.h) and a mapping that leaves flat areas flat
// (PaletteMapper.h), beside the fixed methods of ReduceToPalette.
//
//   auto reduced = ReduceToFittedPalette(photo, 256, TPaletteDither::pdDiffuse);
//   gif.AddFrame(*reduced);   // taken over exactly: the indexes and the table
//
// A picture of at most `colours` colours keeps them all, exactly. Transparent
// pixels (a transparent bitmap's mask: PNG alpha, an icon's mask) take no part
// in fitting and mapping; one entry of the limit is left free for them, and
// the result carries the picture's mask, so that the frame made of it is
// transparent there.
#pragma once

#include <memory>

#include "gif/model/GIFSettings.h"
#include "gif/write/PaletteMapper.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Palette.h"

namespace pixolo {

class TGraphic;

// The palette fitted to the picture's opaque pixels: at most colours entries
// (2 .. 256; other values are brought into that range), one fewer when some
// pixel is transparent. An empty picture gives a palette of one black entry.
HPALETTE FitPalette(const TBitmap& picture, int colours);

// A new 8-bit bitmap of the picture's size over palette (which must have 1 to
// 256 entries), with the picture's transparency mask when it is transparent.
// A picture without pixels fails as ReduceToPalette does ("Invalid image
// dimensions").
std::unique_ptr<TBitmap> MapToPalette(const TBitmap& picture, const HPALETTE& palette, TPaletteDither dither);

// FitPalette, then MapToPalette.
std::unique_ptr<TBitmap> ReduceToFittedPalette(const TBitmap& picture, int colours, TPaletteDither dither);
// FitPalette, then one of the picture class's dither kinds over it
// (ReduceToPalette with the fitted palette given); the picture's mask goes
// with it as MapToPalette's does.
std::unique_ptr<TBitmap> ReduceToFittedPalette(const TBitmap& picture, int colours, TGIFDitherKind kind);

// The bitmap a picture is reduced from: the picture itself when it is a
// bitmap, a JPEG's decoded picture, else a 24-bit bitmap of the picture drawn
// (icons and metafiles) or handed over, transparent (with a mask) where an
// icon's mask says or where a metafile paints nothing.
class TPictureBitmap {
 public:
  explicit TPictureBitmap(TGraphic& picture);
  const TBitmap& Bitmap() const { return *bitmap_; }

 private:
  std::unique_ptr<TBitmap> made_;
  const TBitmap* bitmap_ = nullptr;
};

}  // namespace pixolo
