// The pixels an LZW encoder codes smallest, among those that show the same:
// a frame's indexes changed where that is free, so that the encoder codes
// them in fewer, longer strings.
//
// A pixel the screen shows already (a still pixel in an animation's frame)
// may be its own colour or the transparent index alike; with a lossy level
// any pixel may also take a colour within the level's tolerance of its own.
// The frame is parsed as the encoder parses it (greedy strings, the same
// table and the same clears). Without loss, where the next pixel's own index
// does not extend the current string, the transparent index does if the
// pixel is still; the next string starts with the kind the pixel before had
// (transparent runs go on as transparent, drawn areas as drawn), so the
// table's entries are those the frame will use again. With loss, each string
// is the longest of the table that the pixels may be shown as, found by a
// bounded search through its longer strings (the fewest moved among equally
// long ones): the choice of the next pixel alone often takes a colour whose
// strings end at once. Either way a string ends only where no choice extends
// it, so the encoder, run over the chosen pixels, makes exactly these strings,
// the file is what the parse counted and any decoder reads it; no pixel shows
// other than it may.
//
// The lossy level follows gifsicle's --lossy: 0 changes no colour, 20 is
// light, 200 heavy. The transparent index is never given to a pixel that is
// not still, nor taken from one that must be transparent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "toolkit/Palette.h"

namespace pixolo {

inline constexpr int kMaxLossyLevel = 200;

// The largest distance (red, green, blue) a pixel may move at a level.
double LossyTolerance(int level);

struct TPixelChoices {
  // Indexes into the palette, each below 2^codeSize; changed in place.
  std::span<std::uint8_t> Pixels;
  // One byte a pixel, not 0 where the screen shows the pixel already; empty: none is.
  std::span<const std::uint8_t> Still;
  std::optional<std::uint8_t> Transparent;
  int CodeSize = 8;
  int LossyLevel = 0;
  // The encoder the pixels are for keeps full tables (KeepingLZWEncoder.h).
  bool KeepFullTables = false;
};

void ChoosePixels(const TPixelChoices& choices, std::span<const TPaletteEntry> palette);

}  // namespace pixolo
