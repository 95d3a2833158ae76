// The fixed palettes a picture can be reduced to. Each call makes a new
// palette the caller owns. The grey palettes (black-and-white among them)
// mark every entry PC_NOCOLLAPSE, so a palette display keeps their entries
// apart even where the system palette holds the same colours.
//
//   Greys256Palette        256 entries, entry i = (i, i, i)
//   BlackWhitePalette      black, white
//   FourGreysPalette       greys 0, 128, 192, 255
//   ScreenHalftonePalette  the screen's halftone palette (256 entries)
//
// The web palette is CreateColorCubePalette (gif/model/ColorCube.h), the 20
// static system colours are the stock DefaultPalette.
#pragma once

#include "toolkit/Palette.h"

namespace pixolo {

HPALETTE Greys256Palette();
HPALETTE BlackWhitePalette();
HPALETTE FourGreysPalette();
HPALETTE ScreenHalftonePalette();

}  // namespace pixolo
