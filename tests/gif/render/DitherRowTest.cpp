/*
 * Checks that dithering a whole row in one call, from BGR bytes or from colour indexes, gives the
 * same indexes as driving an engine one pixel at a time. The reference run usually comes from
 * DitherPerPixel, and the row functions then process the same picture on a second engine. An
 * engine carries its column and scan direction from call to call, so rows must be fed from top to
 * bottom and compared runs never share an engine or a lookup. The remaining tests cover skipped
 * pixels, overridden classes and spans that are too short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/render/DitherRow.h"
#include "gif/render/FloydSteinbergDitherer.h"
#include "tests/gif/render/DitherTestSupport.h"
#include "toolkit/Exceptions.h"

namespace pixolo {
namespace {

using test::TIndexedPicture;

// The fixed extent of 256 is a precondition the span does not test: Colors must still have its
// default 256 entries. The span owns nothing, so the picture has to outlive it.
std::span<const TPaletteEntry, 256> ColorsOf(const TIndexedPicture& picture) {
  return std::span<const TPaletteEntry, 256>(picture.Colors.data(), 256);
}

std::vector<std::uint8_t> DitherBgrRows(TDitherEngine& engine, const TIndexedPicture& picture) {
  const std::vector<std::uint8_t> bgr = picture.Bgr();
  const auto w = static_cast<std::size_t>(picture.Width);
  std::vector<std::uint8_t> out(w * static_cast<std::size_t>(picture.Height), test::kUntouched);
  // Bgr() packs rows without padding, so row y starts at byte 3 * y * w; with w = 41, row 2 starts
  // at byte 246 and its indexes go to offset 82.
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.Height); ++y)
    DitherBgrRow(engine, std::span(bgr).subspan(3 * y * w, 3 * w), std::span(out).subspan(y * w, w));
  return out;
}

TEST(DitherRow, BgrRowsGiveWhatPixelByPixelGivesForEveryEngineAndLookup) {
  // In the picture of width 1 each pixel both starts and ends its row, so the scan turns after
  // every pixel.
  for (const TIndexedPicture& picture :
       {test::RandomPicture(41, 13, 21), test::GradientPicture(50, 10), test::RandomPicture(1, 5, 22)}) {
    for (const TGIFDitherKind kind : test::kAllDitherKinds) {
      for (const test::TLookupKind lookupKind : test::kAllLookupKinds) {
        SCOPED_TRACE(test::KindName(kind) + ", " + test::LookupName(lookupKind) + ", width " +
                     std::to_string(picture.Width));
        auto lookup = test::MakeLookup(lookupKind);
        auto engine = CreateDitherEngine(kind, picture.Width, *lookup);
        const auto expected = test::DitherPerPixel(*engine, picture);
        // A second lookup keeps answers cached during the reference run from influencing this one.
        auto rowLookup = test::MakeLookup(lookupKind);
        auto rowEngine = CreateDitherEngine(kind, picture.Width, *rowLookup);
        ASSERT_EQ(DitherBgrRows(*rowEngine, picture), expected.Indexes);
        // Equal indexes alone would not show that the last row was closed properly, so the state
        // left for a following row is compared too.
        EXPECT_EQ(rowEngine->ScanDirection(), engine->ScanDirection());
        EXPECT_EQ(rowEngine->ColumnIndex(), engine->ColumnIndex());
      }
    }
  }
}

TEST(DitherRow, FinishesARowBegunPixelByPixel) {
  const TIndexedPicture picture = test::RandomPicture(17, 6, 31);
  for (const TGIFDitherKind kind : test::kAllDitherKinds) {
    SCOPED_TRACE(test::KindName(kind));
    TNetscapeColorLookup lookup, otherLookup;
    auto engine = CreateDitherEngine(kind, picture.Width, lookup);
    const auto expected = test::DitherPerPixel(*engine, picture);

    auto mixed = CreateDitherEngine(kind, picture.Width, otherLookup);
    std::vector<std::uint8_t> out(picture.Indexes.size(), test::kUntouched);
    for (int y = 0; y < picture.Height; ++y) {
      const auto row = static_cast<std::size_t>(y * picture.Width);
      // The first five pixels of every row (in its direction) one by one.
      for (int n = 0; n < 5; ++n) {
        // The column must be read before DitherPixel, which moves it on. In a row scanned
        // leftwards the five pixels are x = 16 down to 12, leaving 11 to 0 for the row call.
        const int x = mixed->ColumnIndex();
        const TPaletteEntry& c = picture.At(x, y);
        std::uint8_t r, g, b;
        out[row + static_cast<std::size_t>(x)] = mixed->DitherPixel(c.peRed, c.peGreen, c.peBlue, r, g, b);
      }
      // The spans cover the full row although five pixels are done, because the engine's column
      // decides where work resumes. The call also ends the row, so the loop needs no AdvanceRow.
      // Indexes are 0 to 255, so -1 skips nothing.
      DitherIndexedRow(*mixed, std::span(picture.Indexes).subspan(row, 17), ColorsOf(picture), -1,
                       std::span(out).subspan(row, 17));
    }
    EXPECT_EQ(out, expected.Indexes);
  }
}

TEST(DitherRow, OtherLookupAndEngineClassesKeepTheirOwnBehaviour) {
  const TIndexedPicture picture = test::RandomPicture(9, 4, 41);
  // A lookup of another class is asked through its virtual NearestIndex.
  test::TMarkerLookup marker(picture.Colors[picture.Indexes[4]].peRed, 5);
  test::TMarkerLookup otherMarker(picture.Colors[picture.Indexes[4]].peRed, 5);
  TFloydSteinbergDitherer engine(9, marker);
  const auto expected = test::DitherPerPixel(engine, picture);
  TFloydSteinbergDitherer rowEngine(9, otherMarker);
  std::vector<std::uint8_t> out(picture.Indexes.size(), test::kUntouched);
  for (std::size_t y = 0; y < 4; ++y)
    DitherIndexedRow(rowEngine, std::span(picture.Indexes).subspan(y * 9, 9), ColorsOf(picture), -1,
                     std::span(out).subspan(y * 9, 9));
  EXPECT_EQ(out, expected.Indexes);

  // An engine derived from the plain one keeps its own DitherPixel.
  class TConstantEngine : public TDitherEngine {
   public:
    using TDitherEngine::TDitherEngine;
    std::uint8_t DitherPixel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t&, std::uint8_t&,
                             std::uint8_t&) override {
      // The override must step the column itself, or a caller that follows ColumnIndex would stay
      // on the same pixel.
      StepColumn();
      return 42;
    }
  };
  TNetscapeColorLookup lookup;
  TConstantEngine constant(9, lookup);
  std::vector<std::uint8_t> row(9, 0);
  DitherIndexedRow(constant, std::span(picture.Indexes).first(9), ColorsOf(picture), -1, row);
  EXPECT_EQ(row, std::vector<std::uint8_t>(9, 42));
  // The turn at the end of the row still happens when DitherPixel is replaced.
  EXPECT_EQ(constant.ScanDirection(), -1);
}

TEST(DitherRow, PassedOverPixelsKeepTheirBytes) {
  TIndexedPicture picture = test::RandomPicture(8, 1, 51);
  // Index 7 is skipped at x = 1, 2, 4 and 7. The last one matters: the row then ends on a skipped
  // pixel and must still turn.
  picture.Indexes = {5, 7, 7, 5, 7, 5, 5, 7};
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer engine(8, lookup);
  std::vector<std::uint8_t> out(8, 0xF0);  // no cube index
  DitherIndexedRow(engine, picture.Indexes, ColorsOf(picture), 7, out);
  for (std::size_t x = 0; x < 8; ++x) {
    if (picture.Indexes[x] == 7) {
      EXPECT_EQ(out[x], 0xF0) << x;
    } else {
      EXPECT_NE(out[x], 0xF0) << x;
    }
  }
  EXPECT_EQ(engine.ScanDirection(), -1);
  // The next row runs leftwards, so it starts at the last column, 8 - 1 = 7.
  EXPECT_EQ(engine.ColumnIndex(), 7);
}

TEST(DitherRow, RefusesRowsShorterThanTheEngine) {
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer engine(4, lookup);
  const std::vector<TPaletteEntry> colors(256);
  const std::span<const TPaletteEntry, 256> table(colors.data(), 256);
  // For width 4 a BGR row needs 3 * 4 = 12 bytes, so 11 is the closest size that must be refused.
  std::vector<std::uint8_t> indexes(4), out(4), shortRow(3), bgr(12), shortBgr(11);
  EXPECT_THROW(DitherIndexedRow(engine, shortRow, table, -1, out), EInvalidGraphicOperation);
  EXPECT_THROW(DitherIndexedRow(engine, indexes, table, -1, shortRow), EInvalidGraphicOperation);
  EXPECT_THROW(DitherBgrRow(engine, shortBgr, out), EInvalidGraphicOperation);
  EXPECT_THROW(DitherBgrRow(engine, bgr, shortRow), EInvalidGraphicOperation);
  EXPECT_EQ(engine.ColumnIndex(), 0) << "a refused row leaves the engine as it was";
  // Spans of exactly the required size are accepted, and the same engine completes a row after the
  // four refusals.
  DitherBgrRow(engine, bgr, out);
  EXPECT_EQ(engine.ScanDirection(), -1);
}

}  // namespace
}  // namespace pixolo
