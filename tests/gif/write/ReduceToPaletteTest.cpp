// ReduceToPalette: every method's palette built independently, every dither
// kind against the two-dimensional reference of the render tests, the
// results that come back empty, and the source left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/render/ColorLookup.h"
#include "gif/write/ReduceToPalette.h"
#include "tests/gif/render/DitherReference.h"
#include "tests/gif/write/ReferenceQuantizer.h"
#include "tests/gif/write/TruePictures.h"
#include "toolkit/Palette.h"

namespace pixolo {
namespace {

using test::TRgb;

// The order of the levels is the order of the indexes: {0, 128, 192, 255} puts 192 at index 2.
// Levels must lie in 0 to 255, since the cast keeps only the low eight bits.
std::vector<TPaletteEntry> Greys(std::vector<int> levels) {
  std::vector<TPaletteEntry> entries;
  for (const int v : levels)
    entries.push_back(
        {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), 0});
  return entries;
}

// Blue runs fastest, so the entry for steps r, g, b sits at 36r + 6g + b. Steps 1, 2, 3 give index
// 51 and the colour 51, 102, 153. The 216 entries must keep this order, because the table is
// compared position by position.
std::vector<TPaletteEntry> WebCube() {
  std::vector<TPaletteEntry> entries;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                           static_cast<std::uint8_t>(51 * b), 0});
  return entries;
}

// Clears the flags so that only colours count in the comparison: GivenPalette sets PC_NOCOLLAPSE
// on its entries, while the other expected palettes are built with flags of 0.
std::vector<TPaletteEntry> EntriesOf(const HPALETTE& palette) {
  std::vector<TPaletteEntry> entries(palette->Entries().begin(), palette->Entries().end());
  for (TPaletteEntry& e : entries) e.peFlags = 0;
  return entries;
}

// The first ten stock colours take indexes 0 to 9, the fitted ones 10 to 245, and the remaining
// stock colours follow from 246.
std::vector<TPaletteEntry> OctreeWithSystemColours(const TBitmap& bitmap) {
  std::vector<TPaletteEntry> stock = EntriesOf(DefaultPalette());
  std::vector<TPaletteEntry> fitted = test::ReferenceOf(bitmap, 236, 8).Colours();
  // A picture with few colours can yield fewer than 236 fitted entries. Filling up to the full
  // count keeps the second part of the stock colours at index 246.
  fitted.resize(236);
  std::vector<TPaletteEntry> entries(stock.begin(), stock.begin() + 10);
  entries.insert(entries.end(), fitted.begin(), fitted.end());
  entries.insert(entries.end(), stock.begin() + 10, stock.end());
  return entries;
}

// Asks the reference quantizer for at most the given number of colours and fills any shortfall
// with zeroed entries, so the list has a fixed length whatever the picture holds.
std::vector<TPaletteEntry> Octree(const TBitmap& bitmap, int colours) {
  std::vector<TPaletteEntry> entries = test::ReferenceOf(bitmap, colours, 8).Colours();
  entries.resize(static_cast<std::size_t>(colours));
  return entries;
}

// Seeded anew on each call, so every call gives the same 50 colours. The main test relies on this:
// it passes one palette to ReduceToPalette and takes the expected entries from another call.
HPALETTE GivenPalette() {
  std::mt19937 random(17);
  std::vector<TPaletteEntry> entries;
  for (int i = 0; i < 50; ++i)
    entries.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                       static_cast<std::uint8_t>(random()), PC_NOCOLLAPSE});
  return CreatePalette(entries);
}

// Says which colour lookup the reference dither must use for a method. Indexes are compared
// exactly, so a lookup that settles a colour differently would fail the test even with the right
// palette.
enum class TLookup { Fast, Monochrome, GrayScale, Netscape };

// Palette is a function of the source because the octree methods fit their entries to the picture;
// the fixed palettes ignore the argument.
struct TMethodCase {
  TGIFReductionMethod Method;
  const char* Name;
  TLookup Lookup;
  std::function<std::vector<TPaletteEntry>(const TBitmap&)> Palette;
};

// The plain octree's 32 colours belong to the bit count of 5 that the test passes, so the two must
// change together. redNone is left out because its result is a 24-bit copy without indexes to
// compare; it has its own test.
std::vector<TMethodCase> MethodCases() {
  return {
      {redSystem20, "system20", TLookup::Fast, [](const TBitmap&) { return EntriesOf(DefaultPalette()); }},
      {redHalftone, "halftone", TLookup::Fast,
       [](const TBitmap&) { return EntriesOf(CreateHalftonePalette()); }},
      {redFourGreys, "four greys", TLookup::Fast,
       [](const TBitmap&) {
         return Greys({0, 128, 192, 255});
       }},
      {redBlackWhite, "black and white", TLookup::Monochrome,
       [](const TBitmap&) {
         return Greys({0, 255});
       }},
      {redGreys256, "256 greys", TLookup::GrayScale,
       [](const TBitmap&) {
         std::vector<int> levels;
         for (int i = 0; i < 256; ++i) levels.push_back(i);
         return Greys(levels);
       }},
      {redWebCube, "web cube", TLookup::Netscape, [](const TBitmap&) { return WebCube(); }},
      {redOctree, "octree, 5 bits", TLookup::Fast, [](const TBitmap& b) { return Octree(b, 32); }},
      {redOctreeSystem, "octree with system colours", TLookup::Fast, OctreeWithSystemColours},
      {redGivenPalette, "given palette", TLookup::Fast,
       [](const TBitmap&) { return EntriesOf(GivenPalette()); }},
  };
}

// Only the fast lookup is built from the palette passed in. The other three take no palette, so
// their cases rely on the expected entries standing in the order those lookups number them.
std::unique_ptr<TColorLookup> LookupOf(TLookup kind, const std::vector<TPaletteEntry>& palette) {
  switch (kind) {
    case TLookup::Fast:
      return std::make_unique<TFastColorLookup>(CreatePalette(palette));
    case TLookup::Monochrome:
      return std::make_unique<TMonochromeLookup>();
    case TLookup::GrayScale:
      return std::make_unique<TGrayScaleLookup>();
    case TLookup::Netscape:
      return std::make_unique<TNetscapeColorLookup>();
  }
  // Reached only for a value outside the enumeration. The caller dereferences the result without a
  // check, so a new kind needs its own case above.
  return nullptr;
}

// Takes one byte a pixel, so the bitmap must be 8-bit. Copying just the width from each scan line,
// top row first, leaves out row padding and gives the same layout as the reference's indexes.
std::vector<std::uint8_t> IndexesOf(const TBitmap& bitmap) {
  std::vector<std::uint8_t> indexes;
  for (int y = 0; y < bitmap.GetHeight(); ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    indexes.insert(indexes.end(), row, row + bitmap.GetWidth());
  }
  return indexes;
}

// The result's colour table: the palette's entries, then black up to 256.
std::vector<TPaletteEntry> TableOf(std::vector<TPaletteEntry> palette) {
  palette.resize(256, TPaletteEntry{});
  return palette;
}

// Dithers the source's own pixels through the given lookup, without using anything ReduceToPalette
// produced, so the two sets of indexes are reached separately.
std::vector<std::uint8_t> ReferenceIndexes(const TBitmap& source, TGIFDitherKind kind, TColorLookup& lookup) {
  return test::ReferenceDither(
             source.GetWidth(), source.GetHeight(),
             [&](int x, int y, TPaletteEntry& colour) {
               const TRgb c = test::PixelOf(source, x, y);
               colour = {c.Red, c.Green, c.Blue, 0};
               return true;
             },
             kind, lookup)
      .Indexes;
}

// The palette is worked out once a method, the lookup afresh for each dither kind. The width of 37
// is not a multiple of four, so DIB rows carry padding both at 24 bits (111 bytes in 112) and at 8
// bits (37 in 40).
TEST(ReduceToPalette, EveryMethodAndDitherKindMatchesItsPaletteAndTheReferenceDither) {
  const auto source = test::PhotoBitmap(37, 23, 6);
  const HPALETTE given = GivenPalette();
  for (const TMethodCase& method : MethodCases()) {
    const std::vector<TPaletteEntry> palette = method.Palette(*source);
    for (const TGIFDitherKind kind : test::kAllDitherKinds) {
      SCOPED_TRACE(std::string(method.Name) + ", " + test::KindName(kind));
      const auto result = ReduceToPalette(*source, method.Method, kind, given, 5);
      ASSERT_EQ(result->PixelFormat(), TPixelFormat::pf8bit);
      ASSERT_EQ(result->GetWidth(), 37);
      ASSERT_EQ(result->GetHeight(), 23);
      const std::vector<TPaletteEntry> table(result->ColorTable().begin(), result->ColorTable().end());
      // The table is checked before the indexes, because equal indexes mean equal colours only
      // when the tables agree.
      ASSERT_EQ(table, TableOf(palette));
      const auto lookup = LookupOf(method.Lookup, palette);
      ASSERT_EQ(IndexesOf(*result), ReferenceIndexes(*source, kind, *lookup));
    }
  }
}

// Eight bits are asked for, yet only indexes 0 and 1 may occur: the method fixes the number of
// colours, while the pixel format stays 8-bit.
TEST(ReduceToPalette, BlackAndWhiteGivesTwoColoursOfEightBits) {
  const auto source = test::RandomBitmap(20, 10, 3);
  const auto result = ReduceToPalette(*source, redBlackWhite, dkFloydSteinberg, nullptr, 8);
  ASSERT_EQ(result->PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(result->ColorTable()[0], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(result->ColorTable()[1], (TPaletteEntry{255, 255, 255, 0}));
  for (const std::uint8_t index : IndexesOf(*result)) ASSERT_LE(index, 1);
}

// Counts below 1 must act as 1 bit, giving two colours, and counts above 8 as 8 bits, giving 256.
// The whole table is compared, so the entries after the two colours must be black.
TEST(ReduceToPalette, BitCountsOutsideOneToEightAreBroughtIntoRange) {
  // Black and white halves: two colours, kept exactly by a 2-colour octree.
  const auto halves = test::TrueColourBitmap(8, 2, [](int x, int) {
    return x < 4 ? TRgb{0, 0, 0} : TRgb{255, 255, 255};
  });
  for (const int bits : {0, -1, -100}) {
    SCOPED_TRACE(bits);
    const auto result = ReduceToPalette(*halves, redOctree, dkClosest, nullptr, bits);
    EXPECT_EQ(std::vector<TPaletteEntry>(result->ColorTable().begin(), result->ColorTable().end()),
              TableOf(Greys({0, 255})));
  }
  const auto many = test::RandomBitmap(40, 30, 4);
  for (const int bits : {9, 16, 31, 1000}) {
    SCOPED_TRACE(bits);
    const auto result = ReduceToPalette(*many, redOctree, dkClosest, nullptr, bits);
    EXPECT_EQ(std::vector<TPaletteEntry>(result->ColorTable().begin(), result->ColorTable().end()),
              Octree(*many, 256));
  }
}

// The 32-bit bitmap is a converted copy of the same picture, so both sources are held to the
// pixels of the 24-bit one.
TEST(ReduceToPalette, NoneGivesATwentyFourBitCopy) {
  const auto source = test::PhotoBitmap(9, 5, 1);
  TBitmap wide;
  wide.Assign(source.get());
  wide.SetPixelFormat(TPixelFormat::pf32bit);
  for (const TBitmap* from :
       {static_cast<const TBitmap*>(source.get()), static_cast<const TBitmap*>(&wide)}) {
    const auto result = ReduceToPalette(*from, redNone, dkClosest, nullptr, 8);
    ASSERT_EQ(result->PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(test::PixelOf(*result, x, y), test::PixelOf(*source, x, y));
  }
}

// Converting to 8 or 16 bits can change colours, so the original picture is no fair reference.
// Each converted bitmap is first copied to 24 bits with redNone, and reducing that copy must give
// the same indexes and table as reducing the bitmap directly.
TEST(ReduceToPalette, OtherSourceFormatsReduceAsTheirColoursAndStayAsTheyWere) {
  const auto source = test::PhotoBitmap(31, 17, 2);
  const auto expected = ReduceToPalette(*source, redOctree, dkStucki, nullptr, 6);
  for (const TPixelFormat format : {TPixelFormat::pf32bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    TBitmap other;
    other.Assign(source.get());
    other.SetPixelFormat(format);
    const auto as24 = ReduceToPalette(other, redNone, dkClosest, nullptr, 8);
    const auto reference = ReduceToPalette(*as24, redOctree, dkStucki, nullptr, 6);
    // Copied before the reduction under test, so that a change to the source's bytes shows up in
    // the comparison afterwards.
    const std::vector<std::uint8_t> before(other.Bits().begin(), other.Bits().end());
    const auto result = ReduceToPalette(other, redOctree, dkStucki, nullptr, 6);
    EXPECT_EQ(other.PixelFormat(), format);
    EXPECT_EQ(std::vector<std::uint8_t>(other.Bits().begin(), other.Bits().end()), before);
    EXPECT_EQ(IndexesOf(*result), IndexesOf(*reference));
    EXPECT_TRUE(std::ranges::equal(result->ColorTable(), reference->ColorTable()));
  }
  // Stored at 24 bits, the source gives the same as itself.
  EXPECT_EQ(IndexesOf(*expected), IndexesOf(*ReduceToPalette(*source, redOctree, dkStucki, nullptr, 6)));
}

// The answer to these arguments is a bitmap that exists but is empty, neither a null pointer nor
// an exception. Each case has a single unusable argument: the method, the dither kind, or a given
// palette that is null or has no entries.
TEST(ReduceToPalette, UnknownMethodsKindsAndEmptyPalettesGiveAnEmptyBitmap) {
  const auto source = test::PhotoBitmap(12, 8, 5);
  struct TCase {
    TGIFReductionMethod Method;
    TGIFDitherKind Kind;
    HPALETTE Palette;
  };
  const TCase cases[] = {
      {static_cast<TGIFReductionMethod>(10), dkClosest, nullptr},
      {static_cast<TGIFReductionMethod>(255), dkFloydSteinberg, nullptr},
      {redWebCube, static_cast<TGIFDitherKind>(7), nullptr},
      {redOctree, static_cast<TGIFDitherKind>(200), nullptr},
      {redGivenPalette, dkClosest, nullptr},
      {redGivenPalette, dkBurkes, CreatePalette({})},
  };
  for (const TCase& c : cases) {
    const auto result = ReduceToPalette(*source, c.Method, c.Kind, c.Palette, 8);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->GetEmpty());
  }
}

// Unlike an unknown method, a source without pixels throws. Method and kind are both valid here,
// so the missing size is the only cause left.
TEST(ReduceToPalette, APictureWithoutPixelsFailsAsTheDIBWriterDoes) {
  const TBitmap empty;
  try {
    ReduceToPalette(empty, redWebCube, dkClosest, nullptr, 8);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // sees only what ReduceToPalette raised.
    FAIL() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFInvalidDimensions);
    EXPECT_STREQ(e.what(), "Invalid image dimensions");
  }
}

}  // namespace
}  // namespace pixolo
