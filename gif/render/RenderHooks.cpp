#include "gif/model/RenderHooks.h"

#include <array>

namespace pixolo {

HPALETTE CreateColorCubePalette() {
  constexpr int kLevels = 6;
  constexpr int kStep = 51;
  std::array<TPaletteEntry, kLevels * kLevels * kLevels> entries{};
  std::size_t i = 0;
  for (int r = 0; r < kLevels; ++r)
    for (int g = 0; g < kLevels; ++g)
      for (int b = 0; b < kLevels; ++b)
        entries[i++] = {static_cast<std::uint8_t>(r * kStep), static_cast<std::uint8_t>(g * kStep),
                        static_cast<std::uint8_t>(b * kStep), 0};
  return CreatePalette(entries);
}

}  // namespace pixolo
