// The nearest-entry search against a search of every entry, and what the
// diffusion does where it must and must not spread errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gif/write/PaletteMapper.h"

namespace pixolo {
namespace {

std::uint8_t FullSearch(const std::vector<TPaletteEntry>& palette, int r, int g, int b) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int dr = r - palette[i].peRed, dg = g - palette[i].peGreen, db = b - palette[i].peBlue;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<std::uint8_t>(best);
}

TPaletteEntry Entry(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0};
}

std::vector<TPaletteEntry> Greys(int step) {
  std::vector<TPaletteEntry> entries;
  for (int v = 0; v < 256; v += step) entries.push_back(Entry(v, v, v));
  return entries;
}

TEST(NearestColor, AnswersWhatASearchOfEveryEntryAnswers) {
  std::mt19937 random(11);
  const auto any = [&] { return static_cast<int>(random() % 256); };
  std::vector<TPaletteEntry> spread, clustered, tied;
  for (int i = 0; i < 256; ++i) spread.push_back(Entry(any(), any(), any()));
  // All in one corner: far colours have many entries at nearly one distance.
  for (int i = 0; i < 256; ++i) clustered.push_back(Entry(any() % 24, 200 + any() % 24, any() % 24));
  // Equal entries: the lowest index wins, as in a search.
  tied = {Entry(10, 10, 10), Entry(200, 0, 0), Entry(10, 10, 10), Entry(200, 0, 0)};
  const struct {
    std::string Name;
    std::vector<TPaletteEntry> Palette;
  } cases[] = {{"spread", spread},
               {"clustered", clustered},
               {"tied", tied},
               {"one", {Entry(99, 1, 250)}},
               {"greys", Greys(17)}};
  for (const auto& c : cases) {
    TNearestColor nearest(c.Palette);
    std::vector<std::uint32_t> asked;
    for (int i = 0; i < 30000; ++i) {
      const int r = any(), g = any(), b = any();
      asked.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
      ASSERT_EQ(nearest.Find(r, g, b), FullSearch(c.Palette, r, g, b))
          << c.Name << " " << r << "," << g << "," << b;
    }
    // The corners of the cells, where a candidate list is most easily cut short.
    for (int r = 0; r < 256; r += 85)
      for (int g = 3; g < 256; g += 4)
        for (int b = 0; b < 256; b += 63) {
          asked.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
          ASSERT_EQ(nearest.Find(r, g, b), FullSearch(c.Palette, r, g, b)) << c.Name;
        }
    // The same colours through cells made on threads and only read after.
    TNearestColor shared(c.Palette);
    shared.PrepareAll(asked, 4);
    for (const std::uint32_t rgb : asked) {
      const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF),
                b = static_cast<int>(rgb & 0xFF);
      ASSERT_EQ(shared.FindShared(r, g, b), FullSearch(c.Palette, r, g, b))
          << c.Name << " " << r << "," << g << "," << b;
    }
  }
}

// Rows of one grey level (stored blue, green, red) mapped onto the palette.
std::vector<std::vector<std::uint8_t>> MapGreys(const std::vector<TPaletteEntry>& palette,
                                                TPaletteDither dither, int width, int height,
                                                const std::function<int(int, int)>& level) {
  TPaletteMapper mapper(palette, width, dither);
  std::vector<std::vector<std::uint8_t>> indexes(static_cast<std::size_t>(height));
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      row[3 * static_cast<std::size_t>(x)] = row[3 * static_cast<std::size_t>(x) + 1] =
          row[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(level(x, y));
    indexes[static_cast<std::size_t>(y)].resize(static_cast<std::size_t>(width));
    mapper.MapRow(row.data(), nullptr, indexes[static_cast<std::size_t>(y)].data());
  }
  return indexes;
}

TEST(PaletteMapper, FlatAreasStayFlatWhereThePaletteHoldsTheirColourOrNearly) {
  const std::vector<TPaletteEntry> palette = Greys(16);
  // 128 is in the palette; 129 is a level from it, an error nobody sees.
  for (const int level : {128, 129}) {
    const auto indexes =
        MapGreys(palette, TPaletteDither::pdDiffuse, 64, 32, [&](int, int) { return level; });
    for (const auto& row : indexes)
      for (const std::uint8_t index : row) ASSERT_EQ(palette[index].peRed, 128) << level;
  }
}

TEST(PaletteMapper, DiffusionKeepsAGradientsLocalAverageWhereNearestBands) {
  // A slow gradient over a coarse palette: the nearest entry makes bands of
  // 16 levels; diffusion keeps each block's average near the source's.
  const std::vector<TPaletteEntry> palette = Greys(16);
  const auto level = [](int, int y) { return 100 + y / 4; };
  const int width = 64, height = 160, block = 8;
  const auto worstBlockError = [&](TPaletteDither dither) {
    const auto indexes = MapGreys(palette, dither, width, height, level);
    double worst = 0;
    for (int by = 0; by < height; by += block) {
      for (int bx = 0; bx < width; bx += block) {
        double mapped = 0, source = 0;
        for (int y = by; y < by + block; ++y)
          for (int x = bx; x < bx + block; ++x) {
            mapped += palette[indexes[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]].peRed;
            source += level(x, y);
          }
        worst = std::max(worst, std::abs(mapped - source) / (block * block));
      }
    }
    return worst;
  };
  EXPECT_GT(worstBlockError(TPaletteDither::pdNearest), 6.0);
  EXPECT_LT(worstBlockError(TPaletteDither::pdDiffuse), 3.0);
}

TEST(PaletteMapper, TransparentPixelsTakeIndexZeroAndPassNothingOn) {
  const std::vector<TPaletteEntry> palette = {Entry(0, 0, 0), Entry(255, 255, 255), Entry(96, 96, 96)};
  const int width = 16;
  std::vector<std::uint8_t> row(3 * width, 100);
  // Every other pixel transparent (the leftmost bit first).
  const std::vector<std::uint8_t> mask = {0xAA, 0xAA};
  TPaletteMapper mapper(palette, width, TPaletteDither::pdDiffuse);
  std::vector<std::uint8_t> indexes(width, 9);
  mapper.MapRow(row.data(), mask.data(), indexes.data());
  for (int x = 0; x < width; ++x) EXPECT_EQ(indexes[static_cast<std::size_t>(x)], x % 2 == 0 ? 0 : 2) << x;
}

}  // namespace
}  // namespace pixolo
