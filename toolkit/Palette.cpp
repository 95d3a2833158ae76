/*
 * Builds palettes and copies entries back out of them. One table of twenty colours feeds the three
 * stock palettes, which take runs from its two ends, so its order fixes their indexes. The default
 * and 16-colour palettes are built once and shared, while each halftone call makes a new object.
 */
#include "toolkit/Palette.h"

#include <algorithm>
#include <array>

namespace pixolo {

namespace {

constexpr std::array<TPaletteEntry, 20> kStaticColors{{
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
}};

}  // namespace

HPALETTE CreatePalette(std::span<const TPaletteEntry> entries) {
  return std::make_shared<const TPaletteObject>(entries.first(std::min<std::size_t>(entries.size(), 256)));
}

int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* out) {
  if (!palette) return 0;
  const int total = palette->Count();
  if (out == nullptr) return total;
  if (start < 0 || start >= total || count <= 0) return 0;
  // Subtracting avoids the overflow start + count could hit; 10 entries asked from 250 of 256 give
  // 6.
  const int n = std::min(count, total - start);
  std::copy_n(palette->Entries().begin() + start, n, out);
  return n;
}

HPALETTE CopyPalette(const HPALETTE& palette) {
  if (!palette) return nullptr;
  return std::make_shared<const TPaletteObject>(palette->Entries());
}

HPALETTE DefaultPalette() {
  static const HPALETTE palette = CreatePalette(kStaticColors);
  return palette;
}

HPALETTE SystemPalette16() {
  static const HPALETTE palette = [] {
    std::array<TPaletteEntry, 16> entries{};
    std::copy_n(kStaticColors.begin(), 8, entries.begin());
    // Table entries 8 to 11 are left out; the last eight land at indexes 8 to 15.
    std::copy_n(kStaticColors.end() - 8, 8, entries.begin() + 8);
    return CreatePalette(entries);
  }();
  return palette;
}

HPALETTE CreateHalftonePalette() {
  std::array<TPaletteEntry, 256> entries{};
  std::copy_n(kStaticColors.begin(), 10, entries.begin());
  int i = 10;
  // The cube takes indexes 10 to 225, with (r, g, b) at 10 + 36r + 6g + b.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries[i++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                        static_cast<std::uint8_t>(b * 51), 0};
  // A grey ramp between the cube's greys fills the rest of the middle.
  for (int k = 1; i < 246; ++k) {
    // k runs from 1 to 20, giving greys 12 to 242 at indexes 226 to 245.
    const auto v = static_cast<std::uint8_t>(k * 255 / 21);
    entries[i++] = {v, v, v, 0};
  }
  std::copy_n(kStaticColors.end() - 10, 10, entries.begin() + 246);
  return CreatePalette(entries);
}

}  // namespace pixolo
