/*
 * Builds every grey palette from a list of levels through GreysPalette, while the halftone palette
 * comes straight from the platform call.
 */
#include "gif/write/FixedPalettes.h"

#include <array>
#include <cstdint>
#include <span>

namespace pixolo {

namespace {

// levels holds at most 256 values, the room in entries. Only as many entries as there are levels
// reach CreatePalette, so two levels give a two-entry palette.
HPALETTE GreysPalette(std::span<const std::uint8_t> levels) {
  std::array<TPaletteEntry, 256> entries{};
  for (std::size_t i = 0; i < levels.size(); ++i)
    entries[i] = {levels[i], levels[i], levels[i], PC_NOCOLLAPSE};
  return CreatePalette(std::span(entries).first(levels.size()));
}

}  // namespace

HPALETTE Greys256Palette() {
  std::array<std::uint8_t, 256> levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i);
  return GreysPalette(levels);
}

HPALETTE BlackWhitePalette() {
  constexpr std::array<std::uint8_t, 2> kLevels{0, 255};
  return GreysPalette(kLevels);
}

HPALETTE FourGreysPalette() {
  constexpr std::array<std::uint8_t, 4> kLevels{0, 128, 192, 255};
  return GreysPalette(kLevels);
}

HPALETTE ScreenHalftonePalette() {
  return CreateHalftonePalette();
}

}  // namespace pixolo
