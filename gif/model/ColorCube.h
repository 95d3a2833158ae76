// The fixed 216-colour palette that palette displays render every frame
// against: six steps of 51 per channel, red varying slowest, so that entry
// 36 * r + 6 * g + b is (51 * r, 51 * g, 51 * b). TNetscapeColorLookup answers
// indexes into exactly this layout.
#pragma once

#include "toolkit/Palette.h"

namespace pixolo {

inline constexpr int kColorCubeSteps = 6;
inline constexpr int kColorCubeStepSize = 51;
inline constexpr int kColorCubeSize = kColorCubeSteps * kColorCubeSteps * kColorCubeSteps;

// A new palette of the 216 cube colours, flags 0; entry 0 is black, 215 white.
HPALETTE CreateColorCubePalette();

}  // namespace pixolo
