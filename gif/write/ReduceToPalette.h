// Colour reduction: a picture of any pixel format mapped onto a palette of at
// most 256 colours, giving an 8-bit bitmap over that palette.
//
// The method picks the palette and the colour lookup that finds each pixel's
// entry; the dither kind picks the error diffusion (dkClosest: none):
//
//   redNone          no reduction: a 24-bit copy of the picture
//   redSystem20      the 20 static system colours
//   redHalftone      ScreenHalftonePalette
//   redFourGreys     FourGreysPalette
//   redBlackWhite    BlackWhitePalette (by weighted brightness)
//   redGreys256      Greys256Palette (by weighted brightness)
//   redWebCube       the 216-colour cube
//   redOctree        an octree palette of 2^bitCount colours
//   redOctreeSystem  an octree palette of 236 colours between the system colours
//   redGivenPalette  a copy of palette
//
// bitCount is used by redOctree only and is brought into 1 .. 8 (a GIF
// palette holds at most 256 colours); palette by redGivenPalette only.
#pragma once

#include <memory>

#include "gif/model/GIFSettings.h"
#include "gif/write/FixedPalettes.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Palette.h"

namespace pixolo {

// A new bitmap owned by the caller; the source is read, never changed. An
// empty bitmap (and no failure) comes back for a method above redGivenPalette,
// a dither kind above dkBurkes, or a palette without colours (redGivenPalette
// without a palette). A picture without pixels fails as the DIB writer does
// ("Invalid image dimensions"); so does any failure of memory, and nothing
// made is left behind.
std::unique_ptr<TBitmap> ReduceToPalette(const TBitmap& bitmap, TGIFReductionMethod method,
                                         TGIFDitherKind ditherKind, const HPALETTE& palette, int bitCount);

}  // namespace pixolo
