// The octree quantiser against hand-made pictures whose palettes follow from
// the algorithm, and against the literal reference quantiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/render/DIB.h"
#include "gif/write/ColorQuantizer.h"
#include "tests/gif/write/ReferenceQuantizer.h"
#include "tests/gif/write/TruePictures.h"
#include "toolkit/Palette.h"

namespace pixolo {
namespace {

using test::ReferenceOf;
using test::TReferenceQuantizer;
using test::TRgb;

std::vector<TPaletteEntry> Entries(const HPALETTE& palette) {
  return {palette->Entries().begin(), palette->Entries().end()};
}

std::vector<TPaletteEntry> ColoursOf(const TColorQuantizer& quantizer) {
  std::vector<TPaletteEntry> table(static_cast<std::size_t>(quantizer.MaxColors()),
                                   TPaletteEntry{1, 2, 3, 4});
  table.resize(static_cast<std::size_t>(quantizer.FillColorTable(table)));
  return table;
}

std::unique_ptr<TBitmap> Strip(const std::vector<TRgb>& colours) {
  return test::TrueColourBitmap(static_cast<int>(colours.size()), 1,
                                [&](int x, int) { return colours[static_cast<std::size_t>(x)]; });
}

TPaletteEntry Entry(TRgb c) {
  return {c.Red, c.Green, c.Blue, 0};
}

// The order of the leaves of a full tree: the child numbers from the root
// down, 4 x red bit + 2 x green bit + blue bit from the highest bits on.
std::uint32_t TreeOrder(const TPaletteEntry& c) {
  std::uint32_t key = 0;
  for (int bit = 7; bit >= 0; --bit)
    key = key << 3 | static_cast<std::uint32_t>(((c.peRed >> bit) & 1) << 2 | ((c.peGreen >> bit) & 1) << 1 |
                                                ((c.peBlue >> bit) & 1));
  return key;
}

// --- hand-made pictures ------------------------------------------------------------

TEST(OctreePalette, SixteenDistinctColoursAreKeptExactlyInTreeOrder) {
  std::vector<TRgb> colours;
  for (int i = 0; i < 16; ++i)
    colours.push_back({static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 13),
                       static_cast<std::uint8_t>((i * 71) & 255)});
  // Each colour several times, scattered, so a leaf averages many pixels.
  std::vector<TRgb> pixels;
  for (int round = 0; round < 5; ++round)
    for (int i = 0; i < 16; ++i) pixels.push_back(colours[static_cast<std::size_t>((i * 7 + round) % 16)]);
  const auto bitmap = Strip(pixels);

  std::vector<TPaletteEntry> expected;
  for (const TRgb c : colours) expected.push_back(Entry(c));
  std::ranges::sort(expected, {}, TreeOrder);
  EXPECT_EQ(Entries(OctreePaletteOfBitmap(*bitmap, 16, 8, false)), expected);
}

TEST(OctreePalette, MergesTheNewestNodeOfTheDeepestLevelAndAveragesByIntegerDivision) {
  // With room for 3 colours: (0,0,0) and (0,0,1) share an inner node at level
  // 7, (0,0,2) and (0,0,3) share a newer one. The fourth colour makes four
  // leaves, so the newer node merges: 2 + 3 = 5, 5 div 2 = 2. Its leaf then
  // takes the two (0,0,3) that follow: (2 + 3 + 3 + 3) div 4 = 2 (not 2.75
  // rounded). Merging the older node instead would keep (0,0,2) and (0,0,3).
  const auto bitmap = Strip({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}});
  const std::vector<TPaletteEntry> expected{{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}};
  EXPECT_EQ(Entries(OctreePaletteOfBitmap(*bitmap, 3, 8, false)), expected);
}

TEST(OctreePalette, GoesUpALevelWhenTheDeepestHasNoInnerNodeLeft) {
  // Room for 2. (0,0,0) and (0,0,1) meet at level 7; (0,0,2) has its own
  // level-7 node under the same level-6 node. The newest level-7 node (with
  // the one child (0,0,2)) merges without losing a leaf, then the older one:
  // (0,0,0) + (0,0,1) -> (0,0,0). Then (0,0,4) splits at level 5: its new
  // nodes at levels 6 and 7 merge first (one child each), and the level-6
  // chain still holds the first level-6 node, which merges its two leaves:
  // blue (0 + 1 + 2) div 3 = 1 over the three pixels.
  const auto bitmap = Strip({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 4}});
  const std::vector<TPaletteEntry> expected{{0, 0, 1, 0}, {0, 0, 4, 0}};
  EXPECT_EQ(Entries(OctreePaletteOfBitmap(*bitmap, 2, 8, false)), expected);
}

TEST(OctreePalette, EntriesBeyondTheLeavesAreBlack) {
  const auto bitmap = Strip({{200, 100, 50}, {10, 250, 30}, {200, 100, 50}});
  const HPALETTE palette = OctreePaletteOfBitmap(*bitmap, 16, 8, false);
  std::vector<TPaletteEntry> expected(16, TPaletteEntry{});
  expected[0] = {10, 250, 30, 0};
  expected[1] = {200, 100, 50, 0};
  EXPECT_EQ(Entries(palette), expected);
}

TEST(OctreePalette, WithSystemColoursFitsTwoHundredThirtySixBetweenTheStockColours) {
  const auto bitmap = test::PhotoBitmap(60, 40, 3);
  const std::vector<TPaletteEntry> palette = Entries(OctreePaletteOfBitmap(*bitmap, 99, 8, true));
  ASSERT_EQ(palette.size(), 256u);
  const std::vector<TPaletteEntry> stock = Entries(DefaultPalette());
  EXPECT_TRUE(std::equal(stock.begin(), stock.begin() + 10, palette.begin()));
  EXPECT_TRUE(std::equal(stock.begin() + 10, stock.end(), palette.begin() + 246));
  std::vector<TPaletteEntry> fitted = ReferenceOf(*bitmap, 236, 8).Colours();
  fitted.resize(236);
  EXPECT_TRUE(std::equal(fitted.begin(), fitted.end(), palette.begin() + 10));
}

TEST(OctreePalette, AColourCountBeyondAPaletteIsCutToTwoHundredFiftySix) {
  const auto bitmap = test::RandomBitmap(40, 40, 9);
  EXPECT_EQ(OctreePaletteOfBitmap(*bitmap, 4096, 8, false)->Count(), 256);
  EXPECT_EQ(OctreePaletteOfBitmap(*bitmap, 0, 8, false)->Count(), 0);
  EXPECT_EQ(OctreePaletteOfBitmap(*bitmap, -5, 8, false)->Count(), 0);
}

TEST(OctreePalette, ReadsOtherFormatsWithoutChangingTheBitmap) {
  const auto source = test::PhotoBitmap(50, 30, 4);
  TBitmap wide;
  wide.Assign(source.get());
  wide.SetPixelFormat(TPixelFormat::pf32bit);
  const HPALETTE fromWide = OctreePaletteOfBitmap(wide, 64, 8, false);
  EXPECT_EQ(wide.StorageFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(Entries(fromWide), Entries(OctreePaletteOfBitmap(*source, 64, 8, false)));
}

// --- against the reference ---------------------------------------------------------

struct TPictureCase {
  std::string Name;
  std::unique_ptr<TBitmap> Bitmap;
};

std::vector<TPictureCase> Pictures() {
  std::vector<TPictureCase> cases;
  cases.push_back({"random 64 x 48", test::RandomBitmap(64, 48, 1)});
  cases.push_back({"photo 160 x 120", test::PhotoBitmap(160, 120, 2)});
  cases.push_back({"photo 333 x 7", test::PhotoBitmap(333, 7, 3)});
  // Few colours, in runs: most pixels fall into leaves already made.
  std::mt19937 random(5);
  std::vector<TRgb> few;
  for (int i = 0; i < 40; ++i)
    few.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                   static_cast<std::uint8_t>(random())});
  cases.push_back({"40 colours in runs", test::TrueColourBitmap(90, 30, [&](int x, int y) {
                     return few[static_cast<std::size_t>((x / 7 + y * 3) % 40)];
                   })});
  return cases;
}

TEST(ColorQuantizer, MatchesTheReferenceTreeForEveryColourCountAndLeafLevel) {
  for (const TPictureCase& picture : Pictures()) {
    for (const int maxColors : {1, 2, 7, 16, 100, 236, 256}) {
      for (const int leafLevel : {8, 6, 3, 1}) {
        SCOPED_TRACE(picture.Name + ", " + std::to_string(maxColors) + " colours, leaf level " +
                     std::to_string(leafLevel));
        const TReferenceQuantizer reference = ReferenceOf(*picture.Bitmap, maxColors, leafLevel);
        TColorQuantizer quantizer(maxColors, leafLevel);
        TDIBReader reader(std::as_const(*picture.Bitmap), TPixelFormat::pf24bit);
        quantizer.AddImage(reader);
        ASSERT_EQ(quantizer.LeafCount(), reference.LeafCount());
        ASSERT_EQ(ColoursOf(quantizer), reference.Colours());
        ASSERT_EQ(quantizer.NodeCount(), static_cast<std::size_t>(reference.NodeCount()));
      }
    }
  }
}

TEST(ColorQuantizer, HoldsNoMoreThanItsLeavesAndTheirAncestors) {
  TColorQuantizer quantizer(16, 8);
  const auto bitmap = test::RandomBitmap(256, 256, 8);
  for (int y = 0; y < bitmap->GetHeight(); ++y) {
    quantizer.AddRow({bitmap->ScanLine(y), static_cast<std::size_t>(bitmap->GetWidth()) * 3});
    ASSERT_LE(quantizer.LeafCount(), 16);
    ASSERT_LE(quantizer.NodeCount(), 9u * 16u);
  }
}

TEST(ColorQuantizer, SumsOfMoreThanThirtyTwoBitsAverageRight) {
  // 8.6 million white pixels: their red sum passes 2^31.
  TColorQuantizer quantizer(4, 8);
  const std::vector<std::uint8_t> white(3 * 4096, 255);
  for (int i = 0; i < 2100; ++i) quantizer.AddRow(white);
  const std::uint8_t grey[] = {100, 100, 100};
  quantizer.AddRow(grey);
  const std::vector<TPaletteEntry> expected{{100, 100, 100, 0}, {255, 255, 255, 0}};
  EXPECT_EQ(ColoursOf(quantizer), expected);
}

TEST(ColorQuantizer, AReaderOfAnotherFormatIsRefused) {
  const auto bitmap = test::RandomBitmap(5, 3, 1);
  TDIBReader reader(std::as_const(*bitmap), TPixelFormat::pf8bit);
  TColorQuantizer quantizer(16, 8);
  try {
    quantizer.AddImage(reader);
    FAIL() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFUnsupportedPixelFormat);
  }
  EXPECT_EQ(quantizer.LeafCount(), 0);
}

TEST(ColorQuantizer, ColourCountAndLeafLevelAreBroughtIntoRange) {
  TColorQuantizer none(0, 8);
  EXPECT_EQ(none.MaxColors(), 1);
  TColorQuantizer deep(16, 12);
  EXPECT_EQ(deep.LeafLevel(), 8);
  TColorQuantizer shallow(16, 0);
  EXPECT_EQ(shallow.LeafLevel(), 1);
  const auto bitmap = test::RandomBitmap(30, 30, 2);
  none.AddRow({bitmap->ScanLine(0), 90});
  EXPECT_EQ(none.LeafCount(), 1);
}

}  // namespace
}  // namespace pixolo
