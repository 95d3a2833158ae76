/*
 * Tabulates the cube's colours in index order and makes a palette of them.
 */
#include "gif/model/ColorCube.h"

#include <array>
#include <cstdint>

namespace pixolo {

HPALETTE CreateColorCubePalette() {
  std::array<TPaletteEntry, kColorCubeSize> entries{};
  // The largest n, 5, gives 255, so the cast loses nothing.
  auto step = [](int n) { return static_cast<std::uint8_t>(n * kColorCubeStepSize); };
  std::size_t i = 0;
  for (int r = 0; r < kColorCubeSteps; ++r)
    for (int g = 0; g < kColorCubeSteps; ++g)
      for (int b = 0; b < kColorCubeSteps; ++b) entries[i++] = {step(r), step(g), step(b), 0};
  return CreatePalette(entries);
}

}  // namespace pixolo
