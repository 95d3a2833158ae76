/*
 * Drives the dither engines one pixel at a time and checks the indexes they return, the error sums
 * they keep and the way they walk the picture. Most tests use a lookup that gives a known error
 * for one marker grey and none for the other greys used, so a returned index reads as the grey the
 * engine asked for after adding the carried error. DitherGreyRow follows the engine's own column
 * and leaves it on the finished row, where the error cells can still be inspected. DitherGreyRows
 * also moves on to the next row, which turns the scan direction round.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <typeinfo>
#include <vector>

#include "gif/render/ColorLookup.h"
#include "gif/render/DitherEngine.h"
#include "gif/render/FloydSteinbergDitherer.h"
#include "gif/render/KernelDitherers.h"
#include "tests/gif/render/DitherTestSupport.h"

namespace pixolo {
namespace {

using test::kAllDitherKinds;
using test::KindName;
using test::kUntouched;
using test::TMarkerLookup;

// The two greys lie far enough apart that a carried share does not turn a neutral pixel into a
// second marker: the largest share in the Floyd-Steinberg cases is 7, which gives 107.
constexpr int kNeutral = 100;
constexpr int kMarker = 120;

// Rows of greys; the pixel at SkipColumn is passed over.
struct TGreyRow {
  std::vector<int> Values;
  // -1 matches no column, because the loop that compares it runs over columns from 0 up.
  int SkipColumn = -1;
};

// Dithers one row without AdvanceRow, so the engine still holds that row's direction and error
// rows afterwards. The row needs at least RowWidth values. Results are stored by column, so
// expected rows read from left to right in either scan direction.
std::vector<int> DitherGreyRow(TDitherEngine& engine, const TGreyRow& row) {
  std::vector<int> out(row.Values.size(), kUntouched);
  // The column is read again after each step because DitherPixel moves the engine itself. Both
  // bounds are needed: a left-to-right row ends at RowWidth, a right-to-left row at -1.
  for (int x = engine.ColumnIndex(); x >= 0 && x < engine.RowWidth(); x = engine.ColumnIndex()) {
    if (x == row.SkipColumn) {
      // Without this step the column would stay the same and the loop would not end. The output
      // keeps kUntouched here.
      engine.AdvanceColumn();
      continue;
    }
    const auto v = static_cast<std::uint8_t>(row.Values[static_cast<std::size_t>(x)]);
    std::uint8_t r, g, b;
    out[static_cast<std::size_t>(x)] = engine.DitherPixel(v, v, v, r, g, b);
  }
  return out;
}

// AdvanceRow follows the last row too, so after an odd number of rows the engine stands at the
// start of a right-to-left row.
std::vector<std::vector<int>> DitherGreyRows(TDitherEngine& engine, const std::vector<TGreyRow>& rows) {
  std::vector<std::vector<int>> result;
  for (const TGreyRow& row : rows) {
    result.push_back(DitherGreyRow(engine, row));
    engine.AdvanceRow();
  }
  return result;
}

std::vector<int> Neutral(int width) {
  return std::vector<int>(static_cast<std::size_t>(width), kNeutral);
}

std::vector<int> NeutralWith(int width, int column, int value) {
  std::vector<int> row = Neutral(width);
  row[static_cast<std::size_t>(column)] = value;
  return row;
}

// Every error cell of a diffusing engine, all rows.
std::vector<TErrorCell> AllErrorCells(const TDitherEngine& engine) {
  if (auto* fs = dynamic_cast<const TFloydSteinbergDitherer*>(&engine))
    return {fs->ErrorCells().begin(), fs->ErrorCells().end()};
  // The Floyd-Steinberg engine is not a kernel ditherer and has one row of cells, hence the
  // separate branch above. An engine of neither type gives an empty list, and checks that loop
  // over the cells then pass without testing anything.
  std::vector<TErrorCell> cells;
  if (auto* kernel = dynamic_cast<const TKernelDitherer*>(&engine))
    for (int k = 0; k < kernel->RowCount(); ++k)
      cells.insert(cells.end(), kernel->ErrorRow(k).begin(), kernel->ErrorRow(k).end());
  return cells;
}

// The greys a Floyd-Steinberg engine gives for an error of +-16 placed in
// one pixel: 7/16 to the next pixel, 3/16, 5/16 and 1/16 below behind, below
// and below ahead, each divided with 8 added and truncated toward zero.
struct TFloydSteinbergCase {
  const char* Name;
  int Error;
  std::vector<TGreyRow> Rows;
  std::vector<std::vector<int>> Expected;
};

// With error 16 the next pixel gets (112 + 8) / 16 = 7 and the row below 3, 5 and 1. With -16 the
// quotients are -6, -2, -4 and 0; rounding down would give -7, -3, -5 and -1, so the negative
// cases tell the two ways of dividing apart.
TEST(FloydSteinbergDitherer, SpreadsSevenThreeFiveOneWithTheRounding) {
  constexpr int E = kUntouched;
  const std::vector<TFloydSteinbergCase> cases = {
      {"left to right, +16",
       16,
       {{NeutralWith(6, 2, kMarker)}, {Neutral(6)}},
       {{100, 100, 120, 107, 100, 100}, {100, 103, 105, 101, 100, 100}}},
      {"left to right, -16: -104/16, -40/16, -72/16 and -8/16 truncate toward zero",
       -16,
       {{NeutralWith(6, 2, kMarker)}, {Neutral(6)}},
       {{100, 100, 120, 94, 100, 100}, {100, 98, 96, 100, 100, 100}}},
      {"right to left, +16: the kernel mirrors",
       16,
       {{Neutral(6)}, {NeutralWith(6, 3, kMarker)}, {Neutral(6)}},
       {Neutral(6), {100, 100, 107, 120, 100, 100}, {100, 100, 101, 105, 103, 100}}},
      {"right to left, -16",
       -16,
       {{Neutral(6)}, {NeutralWith(6, 3, kMarker)}, {Neutral(6)}},
       {Neutral(6), {100, 100, 94, 120, 100, 100}, {100, 100, 100, 96, 98, 100}}},
      {"the last pixel carries nothing into the next row",
       16,
       {{NeutralWith(6, 5, kMarker)}, {Neutral(6)}},
       {NeutralWith(6, 5, kMarker), {100, 100, 100, 100, 103, 105}}},
      {"below behind the first pixel falls off the row",
       16,
       {{NeutralWith(6, 0, kMarker)}, {Neutral(6)}},
       {{120, 107, 100, 100, 100, 100}, {105, 101, 100, 100, 100, 100}}},
      {"a pixel passed over takes no carry, the row below still gets its share",
       16,
       {{NeutralWith(6, 2, kMarker), 3}, {Neutral(6)}},
       {{100, 100, 120, E, 100, 100}, {100, 103, 105, 101, 100, 100}}},
      {"passing over a pixel keeps the cells in step with the columns",
       16,
       {{NeutralWith(6, 2, kMarker)}, {Neutral(6), 2}},
       {{100, 100, 120, 107, 100, 100}, {100, 103, E, 101, 100, 100}}},
  };
  for (const auto& c : cases) {
    // A new lookup and engine for each case keep errors and scan direction from running into the
    // next one. The engine refers to the lookup, so the lookup has to be declared first and
    // outlive it.
    TMarkerLookup lookup(kMarker, c.Error);
    TFloydSteinbergDitherer engine(6, lookup);
    EXPECT_EQ(DitherGreyRows(engine, c.Rows), c.Expected) << c.Name;
  }
}

TEST(FloydSteinbergDitherer, KeepsUndividedSumsOneCellPerColumnBetweenGuards) {
  TMarkerLookup lookup(kMarker, 16);
  TFloydSteinbergDitherer engine(4, lookup);
  // Four columns and one guard at either end. The guards take the shares that fall off the row, so
  // spreading needs no test for the edges.
  ASSERT_EQ(engine.ErrorCells().size(), 6u);
  DitherGreyRows(engine, {{{kMarker, 100, 100, 100}}});
  // Column c is cell c + 1: columns 0 and 1 wait for 5 x 16 and 1 x 16; 3 x 16
  // went to the guard before column 0.
  const std::vector<int> reds = [&] {
    std::vector<int> r;
    for (const TErrorCell& cell : engine.ErrorCells()) r.push_back(cell.Red);
    return r;
  }();
  // The cells hold weight times error, 80 and not 5; the division waits until a pixel reads its
  // sum. The 7 x 16 for the next pixel is gone from the cells because column 1 has already used it
  // up.
  EXPECT_EQ(reds, (std::vector<int>{48, 80, 16, 0, 0, 0}));
}

// The impulse response of each kernel engine: an error of 1 at column 5 of a
// 12-pixel row lands in its error rows exactly as the kernel's weights, on
// the columns ahead in scan direction (mirrored in a right-to-left row).
struct TTap {
  // Row counts down from the pixel's own row. Offset counts along the scan direction, so a
  // negative one lies behind the pixel, which is to its right in a right-to-left row.
  int Row, Offset, Weight;
};
// Rows includes the pixel's own row, and Reach is the largest distance a tap goes to either side.
// Both have to agree with Taps, since they size the rows that are compared.
struct TKernelCase {
  TGIFDitherKind Kind;
  int Divisor, Rows, Reach;
  std::vector<TTap> Taps;
};

// The weights of each kernel add up to its divisor, for Burkes 8 + 4 + 2 + 4 + 8 + 4 + 2 = 32, so
// apart from rounding an error is passed on whole. A changed weight has to keep that sum.
const std::vector<TKernelCase>& KernelCases() {
  // clang-format off
  static const std::vector<TKernelCase> cases = {
      {TGIFDitherKind::dkStucki, 42, 3, 2,
       {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
        {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}},
      {TGIFDitherKind::dkSierra, 32, 3, 2,
       {{0, 1, 5}, {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
        {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}},
      {TGIFDitherKind::dkJarvisJudiceNinke, 48, 3, 2,
       {{0, 1, 7}, {0, 2, 5}, {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
        {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}},
      {TGIFDitherKind::dkSteveArche, 200, 4, 3,
       {{0, 2, 32}, {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16}, {2, -2, 12}, {2, 0, 26}, {2, 2, 12},
        {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}},
      {TGIFDitherKind::dkBurkes, 32, 2, 2,
       {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}},
  };
  // clang-format on
  return cases;
}

TEST(KernelDitherers, SpreadAnErrorOverTheKernelMirroredByTheScanDirection) {
  constexpr int kWidth = 12;
  // Far enough from both ends that the widest reach, 3, stays on columns 2 .. 8 and no tap lands
  // in the padding.
  constexpr int kColumn = 5;
  for (const TKernelCase& c : KernelCases()) {
    for (const bool rightToLeft : {false, true}) {
      SCOPED_TRACE(KindName(c.Kind) + (rightToLeft ? " right to left" : " left to right"));
      // An error of 1 makes each cell equal to the kernel weight that reached it.
      TMarkerLookup lookup(kMarker, 1);
      auto created = CreateDitherEngine(c.Kind, kWidth, lookup);
      auto& engine = dynamic_cast<TKernelDitherer&>(*created);
      // These stop the test on a mismatch because the loops below index the engine's error rows
      // with the expected counts.
      ASSERT_EQ(engine.ErrorDivisor(), c.Divisor);
      ASSERT_EQ(engine.RowCount(), c.Rows);
      ASSERT_EQ(engine.Reach(), c.Reach);
      // A neutral row leaves no error behind; it only turns the engine to a right-to-left row.
      if (rightToLeft) DitherGreyRows(engine, {{Neutral(kWidth)}});
      // Every other pixel's share stays below half the divisor: no further error.
      EXPECT_EQ(DitherGreyRow(engine, {NeutralWith(kWidth, kColumn, kMarker)}),
                NeutralWith(kWidth, kColumn, kMarker));
      // No AdvanceRow has run since the marker row, so this is still its direction and error row 0
      // is still that row. Its cells are expected to keep their sums after the pixels have read
      // them.
      const int dir = engine.ScanDirection();
      for (int row = 0; row < c.Rows; ++row) {
        std::vector<int> expected(static_cast<std::size_t>(kWidth + 2 * c.Reach), 0);
        // Column c sits in cell c + Reach. For Stucki from right to left, the tap two ahead with
        // weight 4 goes to column 5 - 2 = 3, which is cell 5.
        for (const TTap& tap : c.Taps)
          if (tap.Row == row)
            expected[static_cast<std::size_t>(kColumn + tap.Offset * dir + c.Reach)] = tap.Weight;
        std::vector<int> reds, greens, blues;
        for (const TErrorCell& cell : engine.ErrorRow(row)) {
          reds.push_back(cell.Red);
          greens.push_back(cell.Green);
          blues.push_back(cell.Blue);
        }
        EXPECT_EQ(reds, expected) << "row " << row;
        EXPECT_EQ(greens, expected) << "row " << row;
        EXPECT_EQ(blues, expected) << "row " << row;
      }
    }
  }
}

TEST(BurkesDitherer, ARightToLeftRowSpreadsToTheLeft) {
  TMarkerLookup lookup(kMarker, 1);
  TBurkesDitherer engine(12, lookup);
  DitherGreyRows(engine, {{Neutral(12)}});
  DitherGreyRow(engine, {NeutralWith(12, 5, kMarker)});
  // Column c is cell c + 2: this row's columns 4 and 3 get 8 and 4.
  EXPECT_EQ(engine.ErrorRow(0)[6].Red, 8);
  EXPECT_EQ(engine.ErrorRow(0)[5].Red, 4);
  // Column 6 is behind the pixel in this direction and has to stay empty.
  EXPECT_EQ(engine.ErrorRow(0)[8].Red, 0);
  // Cells 5 and 9 are columns 3 and 7, the two ends of the row below. Both have weight 2, so this
  // pair does not depend on the direction.
  EXPECT_EQ(engine.ErrorRow(1)[5].Red, 2);
  EXPECT_EQ(engine.ErrorRow(1)[9].Red, 2);
}

TEST(KernelDitherers, DivideWithHalfTheDivisorAddedTruncatingTowardZero) {
  // A pixel whose error is +-E lands weight x E in the cell ahead; the next
  // pixel shows (sum + divisor / 2) / divisor.
  struct TCase {
    TGIFDitherKind Kind;
    int Error;
    int Expected;  // the next pixel of the row, starting from 100
  };
  const TCase cases[] = {
      {TGIFDitherKind::dkStucki, 3, 101},               // (24 + 21) / 42
      {TGIFDitherKind::dkStucki, -3, 100},              // (-24 + 21) / 42 truncates to 0
      {TGIFDitherKind::dkStucki, -6, 100},              // (-48 + 21) / 42 truncates to 0
      {TGIFDitherKind::dkStucki, -9, 99},               // (-72 + 21) / 42
      {TGIFDitherKind::dkSierra, 3, 100},               // (15 + 16) / 32
      {TGIFDitherKind::dkSierra, 4, 101},               // (20 + 16) / 32
      {TGIFDitherKind::dkSierra, -7, 100},              // (-35 + 16) / 32
      {TGIFDitherKind::dkSierra, -10, 99},              // (-50 + 16) / 32
      {TGIFDitherKind::dkJarvisJudiceNinke, 4, 101},    // (28 + 24) / 48
      {TGIFDitherKind::dkJarvisJudiceNinke, -10, 100},  // (-70 + 24) / 48
      {TGIFDitherKind::dkJarvisJudiceNinke, -11, 99},   // (-77 + 24) / 48
      {TGIFDitherKind::dkBurkes, -4, 100},              // (-32 + 16) / 32
      {TGIFDitherKind::dkBurkes, -6, 99},               // (-48 + 16) / 32
  };
  // The negative cases that stay at 100 are the telling ones: for Stucki and -3 the quotient is -3
  // / 42, which truncates to 0, while rounding down would give 99.
  for (const TCase& c : cases) {
    TMarkerLookup lookup(kMarker, c.Error);
    auto engine = CreateDitherEngine(c.Kind, 4, lookup);
    const auto out = DitherGreyRow(*engine, {{kMarker, 100, 100, 100}});
    EXPECT_EQ(out[1], c.Expected) << KindName(c.Kind) << " error " << c.Error;
  }
  // Stevenson-Arce sends nothing to the next pixel but 32 to the one after.
  for (const auto& [error, expected] :
       {std::pair{4, 101}, std::pair{3, 100}, std::pair{-4, 100}, std::pair{-9, 100}, std::pair{-10, 99}}) {
    // The pixel two ahead shows (32 x error + 100) / 200. For 4 that is 228 / 200 = 1, for -9 it
    // is -188 / 200 = 0, and -10 is the first to reach -1 with -220 / 200.
    TMarkerLookup lookup(kMarker, error);
    TSteveArcheDitherer engine(4, lookup);
    const auto out = DitherGreyRow(engine, {{kMarker, 100, 100, 100}});
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], expected) << "error " << error;
  }
}

TEST(DitherEngines, RowsAlternateDirectionForEveryKindAndWidth) {
  TNetscapeColorLookup lookup;
  for (const TGIFDitherKind kind : kAllDitherKinds) {
    // At width 1 the second step already leaves the row: the column runs on to 2, and to -2 on the
    // way back. It is not held at the edge, so a caller has to check the bounds itself.
    for (const int width : {1, 5}) {
      SCOPED_TRACE(KindName(kind) + " width " + std::to_string(width));
      auto engine = CreateDitherEngine(kind, width, lookup);
      std::uint8_t r, g, b;
      EXPECT_EQ(engine->ScanDirection(), 1);
      EXPECT_EQ(engine->ColumnIndex(), 0);
      engine->DitherPixel(10, 20, 30, r, g, b);
      EXPECT_EQ(engine->ColumnIndex(), 1);
      engine->AdvanceColumn();
      EXPECT_EQ(engine->ColumnIndex(), 2);
      // The new column comes from the new direction and the width, not from where the previous row
      // stopped.
      engine->AdvanceRow();
      EXPECT_EQ(engine->ScanDirection(), -1);
      EXPECT_EQ(engine->ColumnIndex(), width - 1);
      engine->DitherPixel(10, 20, 30, r, g, b);
      EXPECT_EQ(engine->ColumnIndex(), width - 2);
      engine->AdvanceColumn();
      EXPECT_EQ(engine->ColumnIndex(), width - 3);
      engine->AdvanceRow();
      EXPECT_EQ(engine->ScanDirection(), 1);
      EXPECT_EQ(engine->ColumnIndex(), 0);
    }
  }
}

TEST(DitherEngines, FactoryMakesTheEngineOfEachKind) {
  TNetscapeColorLookup lookup;
  const std::pair<TGIFDitherKind, const std::type_info*> cases[] = {
      {TGIFDitherKind::dkClosest, &typeid(TDitherEngine)},
      {TGIFDitherKind::dkFloydSteinberg, &typeid(TFloydSteinbergDitherer)},
      {TGIFDitherKind::dkStucki, &typeid(TStuckiDitherer)},
      {TGIFDitherKind::dkSierra, &typeid(TSierraDitherer)},
      {TGIFDitherKind::dkJarvisJudiceNinke, &typeid(TJaJuNiDitherer)},
      {TGIFDitherKind::dkSteveArche, &typeid(TSteveArcheDitherer)},
      {TGIFDitherKind::dkBurkes, &typeid(TBurkesDitherer)},
  };
  for (const auto& [kind, type] : cases) {
    auto engine = CreateDitherEngine(kind, 9, lookup);
    // Needed before typeid, which throws when it is given a dereferenced null pointer.
    ASSERT_NE(engine, nullptr);
    // Compares the exact type. A cast to TDitherEngine would succeed for the derived engines as
    // well and could not show that dkClosest gets the plain base class.
    EXPECT_EQ(typeid(*engine), *type) << KindName(kind);
    EXPECT_EQ(engine->RowWidth(), 9);
    // The engine works with the caller's lookup and not a copy, so the lookup must live as long as
    // the engine.
    EXPECT_EQ(&engine->IndexLookup(), &lookup);
  }
  EXPECT_NE(dynamic_cast<T5by3Ditherer*>(CreateDitherEngine(TGIFDitherKind::dkSierra, 1, lookup).get()),
            nullptr);
  // A value that names no kind gives null instead of a default engine, so a caller with an
  // unchecked value has to test the result.
  EXPECT_EQ(CreateDitherEngine(static_cast<TGIFDitherKind>(7), 9, lookup), nullptr);
  EXPECT_EQ(CreateDitherEngine(static_cast<TGIFDitherKind>(255), 9, lookup), nullptr);
}

TEST(DitherEngines, CubeColoursDitherToThemselvesWithoutError) {
  // A fixed seed and a plain remainder give the same picture on each run and platform; the
  // standard distributions do not promise that.
  std::mt19937 random(11);
  test::TIndexedPicture picture;
  picture.Width = 13;
  picture.Height = 7;
  // Takes the cube index apart again: 51 gives the steps 1, 2 and 3, so (51, 102, 153), which the
  // lookup maps back to 36 + 12 + 3 = 51.
  for (int i = 0; i < 216; ++i)
    picture.Colors[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(51 * (i / 36)),
                                                   static_cast<std::uint8_t>(51 * (i / 6 % 6)),
                                                   static_cast<std::uint8_t>(51 * (i % 6)), 0};
  for (int i = 0; i < picture.Width * picture.Height; ++i)
    picture.Indexes.push_back(static_cast<std::uint8_t>(random() % 216));
  for (const TGIFDitherKind kind : kAllDitherKinds) {
    TNetscapeColorLookup lookup;
    auto engine = CreateDitherEngine(kind, picture.Width, lookup);
    const auto result = test::DitherPerPixel(*engine, picture);
    EXPECT_EQ(result.Indexes, picture.Indexes) << KindName(kind);
    for (const TErrorCell& cell : AllErrorCells(*engine)) ASSERT_EQ(cell, TErrorCell{}) << KindName(kind);
  }
}

TEST(DitherEngines, CallsOutsideTheRowTouchNoErrorCells) {
  for (const TGIFDitherKind kind : kAllDitherKinds) {
    SCOPED_TRACE(KindName(kind));
    TMarkerLookup lookup(kMarker, 16);
    TMarkerLookup otherLookup(kMarker, 16);
    auto engine = CreateDitherEngine(kind, 3, lookup);
    // The twin sees the same rows without the stray calls, so a difference later on can only come
    // from them.
    auto twin = CreateDitherEngine(kind, 3, otherLookup);
    // The marker in the last column leaves fresh error in the cells, giving a stray write
    // something to disturb.
    const TGreyRow first{{100, 110, kMarker}};
    DitherGreyRow(*engine, first);
    DitherGreyRow(*twin, first);
    const auto cells = AllErrorCells(*engine);
    std::uint8_t r, g, b;
    // One pixel too many: its nearest colour, no error read or kept.
    EXPECT_EQ(engine->DitherPixel(kMarker, kMarker, kMarker, r, g, b), kMarker);
    // The chosen colour is still reported outside the row; its error of 16 is the part that has to
    // be dropped.
    EXPECT_EQ(r, kMarker - 16);
    engine->AdvanceColumn();
    EXPECT_EQ(engine->ColumnIndex(), 5);
    EXPECT_EQ(AllErrorCells(*engine), cells);
    engine->AdvanceRow();
    twin->AdvanceRow();
    // The overrun to column 5 has no effect on the next row, which starts at its last column.
    EXPECT_EQ(engine->ColumnIndex(), 2);
    // One row in each direction, so that an error leaked into a row further down shows up as well.
    const std::vector<TGreyRow> more{{{100, 100, 100}}, {{100, 100, 100}}};
    EXPECT_EQ(DitherGreyRows(*engine, more), DitherGreyRows(*twin, more));
  }
}

TEST(DitherEngines, ANegativeWidthIsAnEmptyRow) {
  TNetscapeColorLookup lookup;
  for (const TGIFDitherKind kind : kAllDitherKinds) {
    auto engine = CreateDitherEngine(kind, -4, lookup);
    EXPECT_EQ(engine->RowWidth(), 0) << KindName(kind);
    // Moves to a right-to-left row first, so the pixel below is asked in the direction that starts
    // from the far end of an empty row.
    engine->AdvanceRow();
    std::uint8_t r, g, b;
    // White is still looked up: 36 x 5 + 6 x 5 + 5 = 215.
    EXPECT_EQ(engine->DitherPixel(255, 255, 255, r, g, b), 215);
    engine->AdvanceRow();
    EXPECT_EQ(engine->ColumnIndex(), 0);
  }
}

}  // namespace
}  // namespace pixolo
