// A straightforward reference for the dither engines: a full 2-D array of
// error sums per channel, the kernel as a list of taps, serpentine order, taps
// that fall outside the picture dropped. It shares no code with the engines;
// the kernels are written out from the published weights.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/gif/render/DitherTestSupport.h"

namespace pixolo::test {

struct TTap {
  int Row, Offset, Weight;
};
struct TReferenceKernel {
  int Divisor;
  std::vector<TTap> Taps;
};

inline TReferenceKernel ReferenceKernel(TGIFDitherKind kind) {
  // clang-format off
  switch (kind) {
    case TGIFDitherKind::dkClosest:
      return {1, {}};
    case TGIFDitherKind::dkFloydSteinberg:
      return {16, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}};
    case TGIFDitherKind::dkStucki:
      return {42, {{0, 1, 8}, {0, 2, 4},                                   //
                   {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},  //
                   {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}};
    case TGIFDitherKind::dkSierra:
      return {32, {{0, 1, 5}, {0, 2, 3},                                   //
                   {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},  //
                   {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}};
    case TGIFDitherKind::dkJarvisJudiceNinke:
      return {48, {{0, 1, 7}, {0, 2, 5},                                   //
                   {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},  //
                   {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}};
    case TGIFDitherKind::dkSteveArche:
      return {200, {{0, 2, 32},                                             //
                    {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},       //
                    {2, -2, 12}, {2, 0, 26}, {2, 2, 12},                    //
                    {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}};
    case TGIFDitherKind::dkBurkes:
      return {32, {{0, 1, 8}, {0, 2, 4},  //
                   {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}};
  }
  // clang-format on
  return {1, {}};
}

inline int Clamp(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// C++ division truncates toward zero, as the engines must.
inline int Divide(int sum, int divisor) {
  return (sum + divisor / 2) / divisor;
}

// colourAt(x, y, colour) gives the colour of a pixel, or false for a pixel
// passed over (it takes no error and gives none, and keeps kUntouched).
template <class ColourAt>
TPerPixelResult ReferenceDither(int w, int h, ColourAt colourAt, TGIFDitherKind kind, TColorLookup& lookup) {
  const TReferenceKernel kernel = ReferenceKernel(kind);
  std::vector<std::array<int, 3>> error(static_cast<std::size_t>(w * h), {0, 0, 0});
  TPerPixelResult result;
  result.Indexes.assign(static_cast<std::size_t>(w * h), kUntouched);
  result.Chosen.assign(static_cast<std::size_t>(w * h), TPaletteEntry{});
  for (int y = 0; y < h; ++y) {
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = dir > 0 ? i : w - 1 - i;
      const auto at = static_cast<std::size_t>(y * w + x);
      TPaletteEntry c;
      if (!colourAt(x, y, c)) continue;
      const int r = Clamp(c.peRed + Divide(error[at][0], kernel.Divisor));
      const int g = Clamp(c.peGreen + Divide(error[at][1], kernel.Divisor));
      const int b = Clamp(c.peBlue + Divide(error[at][2], kernel.Divisor));
      TPaletteEntry& chosen = result.Chosen[at];
      result.Indexes[at] =
          lookup.NearestIndex(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                              static_cast<std::uint8_t>(b), chosen.peRed, chosen.peGreen, chosen.peBlue);
      const std::array<int, 3> e{r - chosen.peRed, g - chosen.peGreen, b - chosen.peBlue};
      for (const TTap& tap : kernel.Taps) {
        const int tx = x + tap.Offset * dir, ty = y + tap.Row;
        if (tx < 0 || tx >= w || ty >= h) continue;
        auto& cell = error[static_cast<std::size_t>(ty * w + tx)];
        for (std::size_t ch = 0; ch < 3; ++ch) cell[ch] += tap.Weight * e[ch];
      }
    }
  }
  return result;
}

}  // namespace pixolo::test
