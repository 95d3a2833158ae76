/*
 * Checks the lookups that turn an RGB colour into a palette index together with the colour that
 * index shows. The cube, grey and black-and-white lookups compute their answer, so tables of
 * TLookupCase rows go through ExpectLookup, with values on both sides of the steps. The
 * palette-backed lookup remembers one answer per cell of similar colours, so what it returns
 * depends on what it was asked before. Its tests therefore build a new lookup where an earlier
 * question would disturb the result, and the last one compares it with a plain search of the
 * palette.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gif/model/ColorCube.h"
#include "gif/render/ColorLookup.h"

namespace pixolo {
namespace {

// Plain ints keep the tables free of casts. ExpectLookup narrows the inputs to bytes, so they must
// stay within 0 .. 255 or they wrap.
struct TLookupCase {
  int Red, Green, Blue;
  int Index;
  int OutRed, OutGreen, OutBlue;
};

void ExpectLookup(TColorLookup& lookup, const TLookupCase& c) {
  // Three different non-zero start values: a lookup that leaves an output unwritten fails even
  // where black is expected.
  std::uint8_t r = 1, g = 2, b = 3;
  const int index = lookup.NearestIndex(static_cast<std::uint8_t>(c.Red), static_cast<std::uint8_t>(c.Green),
                                        static_cast<std::uint8_t>(c.Blue), r, g, b);
  EXPECT_EQ(index, c.Index) << "colour " << c.Red << "," << c.Green << "," << c.Blue;
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array{c.OutRed, c.OutGreen, c.OutBlue}))
      << "colour " << c.Red << "," << c.Green << "," << c.Blue;
}

TEST(ColorCubePalette, HoldsTheSixStepCubeRedSlowest) {
  const HPALETTE cube = CreateColorCubePalette();
  // With no buffer and a count of 0 the call answers how many entries the palette has.
  ASSERT_EQ(GetPaletteEntries(cube, 0, 0, nullptr), 216);
  std::array<TPaletteEntry, 216> entries{};
  ASSERT_EQ(GetPaletteEntries(cube, 0, 216, entries.data()), 216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        const TPaletteEntry expected{static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                     static_cast<std::uint8_t>(51 * b), 0};
        // The position is 36r + 6g + b, so r = 1, g = 2, b = 3 is entry 51 and holds (51, 102,
        // 153).
        EXPECT_EQ(entries[static_cast<std::size_t>(36 * r + 6 * g + b)], expected) << r << g << b;
      }
  EXPECT_NE(CreateColorCubePalette(), cube) << "each call makes a palette of its own";
}

TEST(NetscapeColorLookup, StepsChannelsAtPlusThreeDiv51) {
  TNetscapeColorLookup lookup;
  EXPECT_EQ(lookup.ColorCount(), 216);
  // A channel's step is (v + 3) div 51 and the index joins the steps as 36r + 6g + b. For (251,
  // 252, 0) the steps are 4, 5 and 0, which gives 144 + 30 = 174 and the colour (204, 255, 0).
  const TLookupCase cases[] = {
      {47, 48, 255, 11, 0, 51, 255},  // 47 still falls to step 0, 48 already to step 1
      {255, 255, 255, 215, 255, 255, 255},
      {0, 0, 0, 0, 0, 0, 0},
      {98, 0, 0, 36, 51, 0, 0},         // 101 div 51 = 1
      {99, 0, 0, 72, 102, 0, 0},        // 102 div 51 = 2
      {0, 149, 0, 12, 0, 102, 0},       // 152 div 51 = 2
      {0, 150, 0, 18, 0, 153, 0},       // 153 div 51 = 3
      {0, 0, 200, 3, 0, 0, 153},        // 203 div 51 = 3
      {0, 0, 201, 4, 0, 0, 204},        // 204 div 51 = 4
      {251, 252, 0, 174, 204, 255, 0},  // 254 div 51 = 4, 255 div 51 = 5
      {25, 26, 30, 0, 0, 0, 0},         // the half-way values do not round up
  };
  for (const auto& c : cases) ExpectLookup(lookup, c);
}

TEST(GrayScaleLookup, WeighsChannels77_150_29) {
  TGrayScaleLookup lookup;
  EXPECT_EQ(lookup.ColorCount(), 256);
  // The weights add up to 256, so a grey v gives 256v div 256 = v without loss. The division drops
  // the fraction: pure red is 76.7 and becomes 76. The index doubles as the grey level in the
  // three outputs.
  const TLookupCase cases[] = {
      {255, 0, 0, 76, 76, 76, 76},      // 19635 div 256
      {0, 255, 0, 149, 149, 149, 149},  // 38250 div 256
      {0, 0, 255, 28, 28, 28, 28},      // 7395 div 256
      {255, 255, 255, 255, 255, 255, 255},
      {0, 0, 0, 0, 0, 0, 0},
      {100, 100, 100, 100, 100, 100, 100},  // a grey maps to itself
      {1, 1, 1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) ExpectLookup(lookup, c);
}

TEST(MonochromeLookup, WhiteOnlyAbove32512) {
  TMonochromeLookup lookup;
  EXPECT_EQ(lookup.ColorCount(), 2);
  // The limit is 127 x 256 under the weights 77, 150 and 29. Raising blue from 127 to 128 adds the
  // smallest weight, 29, and 32541 is already white.
  const TLookupCase cases[] = {
      {127, 127, 127, 0, 0, 0, 0},  // exactly 32512: still black
      {128, 127, 127, 1, 255, 255, 255}, {127, 127, 128, 1, 255, 255, 255}, {0, 0, 0, 0, 0, 0, 0},
      {255, 255, 255, 1, 255, 255, 255}, {255, 0, 255, 0, 0, 0, 0},  // 27030: bright channels, dark weight
      {0, 255, 0, 1, 255, 255, 255},
  };
  for (const auto& c : cases) ExpectLookup(lookup, c);
}

HPALETTE PaletteOf(std::vector<TPaletteEntry> entries) {
  return CreatePalette(entries);
}

TEST(FastColorLookup, FindsSmallestSumOfDifferencesAndCachesItForTheCell) {
  TFastColorLookup lookup(PaletteOf({{0, 0, 0, 0}, {255, 255, 255, 0}}));
  EXPECT_EQ(lookup.ColorCount(), 2);
  // Cells are 8 values wide in each channel, so 100 falls in step 12, which covers 96 .. 103.
  const int cell = TFastColorLookup::CellKey(100, 100, 100);
  // -1 marks a cell that has no answer yet; the first question in it runs the search and stores
  // the index found.
  EXPECT_EQ(lookup.CellCache()[static_cast<std::size_t>(cell)], -1);
  ExpectLookup(lookup, {100, 100, 100, 0, 0, 0, 0});  // 300 against 465
  EXPECT_EQ(lookup.CellCache()[static_cast<std::size_t>(cell)], 0);
  // The whole cell 96 .. 103 of each channel now answers black without a search.
  EXPECT_EQ(TFastColorLookup::CellKey(96, 103, 97), cell);
  ExpectLookup(lookup, {96, 103, 97, 0, 0, 0, 0});
}

TEST(FastColorLookup, TheFirstColourAskedDecidesForItsCell) {
  TFastColorLookup lookup(PaletteOf({{0, 0, 0, 0}, {255, 255, 255, 0}}));
  // (135, 120, 120): black 375 against white 390. (135, 127, 127) lies in the
  // same cell and is nearer white (376 against 389), but gets the cell's answer.
  ExpectLookup(lookup, {135, 120, 120, 0, 0, 0, 0});
  ExpectLookup(lookup, {135, 127, 127, 0, 0, 0, 0});
  // The same two colours in the opposite order both come out white. The order in which pixels are
  // asked is thus part of the result, and a change to it can change a picture.
  TFastColorLookup fresh(PaletteOf({{0, 0, 0, 0}, {255, 255, 255, 0}}));
  ExpectLookup(fresh, {135, 127, 127, 1, 255, 255, 255});
  ExpectLookup(fresh, {135, 120, 120, 1, 255, 255, 255});
}

TEST(FastColorLookup, PaletteEntriesClaimTheirCellsFirstEntryWins) {
  // Entries 0 and 1 share cell 0; entry 2 is the exact colour asked but lies
  // in another cell than (7, 7, 7).
  TFastColorLookup lookup(PaletteOf({{0, 0, 0, 0}, {7, 7, 7, 0}, {200, 10, 10, 0}}));
  // The cell is filled before the first question, so (7, 7, 7) gets black below although entry 1
  // matches it exactly.
  EXPECT_EQ(lookup.CellCache()[0], 0);
  EXPECT_EQ(lookup.CellCache()[static_cast<std::size_t>(TFastColorLookup::CellKey(200, 10, 10))], 2);
  ExpectLookup(lookup, {7, 7, 7, 0, 0, 0, 0});
  // (203, 8, 15) shares the cell 200 .. 207, 8 .. 15, 8 .. 15 with entry 2 and gets its index
  // without a search.
  ExpectLookup(lookup, {203, 8, 15, 2, 200, 10, 10});
}

TEST(FastColorLookup, TheFirstOfEqualDistancesWins) {
  TFastColorLookup lookup(PaletteOf({{10, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0}}));
  // The three entries are each 5 + 5 + 5 = 15 away, and none of them lies in the cell of (5, 5,
  // 5), so the search itself has to settle the tie.
  ExpectLookup(lookup, {5, 5, 5, 0, 10, 0, 0});
  TFastColorLookup reversed(PaletteOf({{0, 0, 10, 0}, {0, 10, 0, 0}, {10, 0, 0, 0}}));
  ExpectLookup(reversed, {5, 5, 5, 0, 0, 0, 10});
}

TEST(FastColorLookup, ReadsAtMost256EntriesAndCopesWithoutAPalette) {
  std::vector<TPaletteEntry> many(256);
  for (int i = 0; i < 256; ++i) many[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0, 0};
  TFastColorLookup full(PaletteOf(many));
  EXPECT_EQ(full.ColorCount(), 256);
  EXPECT_EQ(full.EntryTable().size(), 256u);
  // Entries 248 .. 255 share a cell, which the first of them claims.
  ExpectLookup(full, {255, 0, 0, 248, 248, 0, 0});

  TFastColorLookup none(nullptr);
  EXPECT_EQ(none.ColorCount(), 0);
  // Callers must not ask an empty lookup; if one does, the answer is defined.
  ExpectLookup(none, {10, 20, 30, 0, 0, 0, 0});
}

TEST(FastColorLookup, AgreesWithAFullSearchForTheFirstColourOfEveryCell) {
  const HPALETTE halftone = CreateHalftonePalette();
  TFastColorLookup lookup(halftone);
  const auto entries = halftone->Entries();
  std::vector<bool> claimed(32768, false);
  for (std::size_t i = 0; i < entries.size(); ++i)
    claimed[static_cast<std::size_t>(
        TFastColorLookup::CellKey(entries[i].peRed, entries[i].peGreen, entries[i].peBlue))] = true;
  // One colour from each of the 32 x 32 x 32 cells. No cell is asked twice, so an answer cached
  // for another colour cannot enter the comparison.
  for (int r = 3; r < 256; r += 8)
    for (int g = 5; g < 256; g += 8)
      for (int b = 1; b < 256; b += 8) {
        // A cell claimed by a palette entry answers with that entry, which need not be the nearest
        // to the colour asked.
        if (claimed[static_cast<std::size_t>(TFastColorLookup::CellKey(r, g, b))]) continue;
        int best = 0, bestDistance = 1 << 30;
        for (std::size_t i = 0; i < entries.size(); ++i) {
          const int d = std::abs(r - entries[i].peRed) + std::abs(g - entries[i].peGreen) +
                        std::abs(b - entries[i].peBlue);
          // The strict comparison keeps the lowest index among equal distances, the same tie rule
          // the lookup has to follow.
          if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
          }
        }
        std::uint8_t outR, outG, outB;
        ASSERT_EQ(lookup.NearestIndex(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                      static_cast<std::uint8_t>(b), outR, outG, outB),
                  best)
            << r << "," << g << "," << b;
      }
}

}  // namespace
}  // namespace pixolo
