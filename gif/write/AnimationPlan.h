// The frames of an optimised animation, planned over the pictures as they
// will be shown: which rectangle each frame draws, which of its pixels must
// be drawn, and each frame's disposal (AnimationOptimizer.h).
//
// The screen is followed as a decoder composes it. For each frame the
// disposals the frame before may have are tried (keep, restore to the
// background, restore to what lay under it): each leaves a screen, and the
// next frame must draw every pixel where that screen differs from its
// picture. A disposal that leaves a pixel opaque where the next picture is
// transparent cannot be used (no frame can clear a pixel); the one that
// leaves the least to draw is taken. When none can be used, the frame before
// grows to cover the pixels that must be cleared and restores to the
// background.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/model/GIFGraphicControlExtension.h"

namespace pixolo::animation {

// A pixel as shown: 0x00RRGGBB, or kClear where nothing is (transparent).
inline constexpr std::uint32_t kClear = 0xFF000000u;
using TScreen = std::vector<std::uint32_t>;

struct TArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Contains(int x, int y) const { return x >= Left && y >= Top && x < Left + Width && y < Top + Height; }
};

struct TFramePlan {
  TArea Area;
  TFrameDisposal Disposal = fdKeep;
  // Per pixel of Area, rows top down: 1 where the frame must draw the
  // picture's pixel, 0 where the screen shows it already.
  std::vector<std::uint8_t> Draw;
};

// shown[i] is picture i as it must appear, width x height. The screen is
// compared in bands of rows on threads threads (0: one per processor); the
// plan is the same for any number.
std::vector<TFramePlan> PlanFrames(const std::vector<TScreen>& shown, int width, int height, int threads = 1);

}  // namespace pixolo::animation
