// The engines against a straightforward reference: a full 2-D array of error
// sums per channel, the kernel as a list of taps, serpentine order, taps that
// fall outside the picture dropped. It shares no code with the engines; the
// kernels below are written out from the published weights.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "DitherTestSupport.h"
#include "gif/render/DitherRow.h"

namespace pixolo {
namespace {

using test::TIndexedPicture;
using test::TLookupKind;

// Compares the dither engines with a plain error diffusion that keeps one error cell for every
// pixel of the picture. ReferenceKernel supplies the weights, ReferenceDither walks the picture
// with them, and the test sets its result against the engines driven pixel by pixel and row by
// row. Each picture from PictureCases is run with every listed dither kind and lookup kind. An
// engine carries errors from row to row, so the rows have to be fed from the top down and each
// pass needs a new engine.
struct TTap {
  int Row, Offset, Weight;
};
struct TReferenceKernel {
  int Divisor;
  std::vector<TTap> Taps;
};

// Row counts downward from the current pixel and Offset runs in the direction of travel, so a
// positive one is ahead. In each kernel that has taps the weights add up to the divisor, as in 7 +
// 3 + 5 + 1 = 16, so the whole error is handed on except where taps are dropped. dkClosest has no
// taps and gives plain nearest colours.
TReferenceKernel ReferenceKernel(TGIFDitherKind kind) {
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

int Clamp(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// C++ division truncates toward zero, as the engines must.
int Divide(int sum, int divisor) {
  // Adding half the divisor first rounds positive sums to the nearest value, but negative ones
  // come out differently: with divisor 16, 24 gives 2, -24 gives -1, and -20 gives 0 where
  // rounding down would give -1.
  return (sum + divisor / 2) / divisor;
}

// Each error cell gathers weighted errors undivided and is divided once, when its pixel is
// reached. Dividing each tap's share separately would round several times and give other colours.
test::TPerPixelResult ReferenceDither(const TIndexedPicture& picture, TGIFDitherKind kind,
                                      TColorLookup& lookup, int skipIndex) {
  const TReferenceKernel kernel = ReferenceKernel(kind);
  const int w = picture.Width, h = picture.Height;
  std::vector<std::array<int, 3>> error(static_cast<std::size_t>(w * h), {0, 0, 0});
  test::TPerPixelResult result;
  result.Indexes.assign(static_cast<std::size_t>(w * h), test::kUntouched);
  result.Chosen.assign(static_cast<std::size_t>(w * h), TPaletteEntry{});
  for (int y = 0; y < h; ++y) {
    // Even rows run left to right and odd rows right to left. The direction comes from the row
    // number alone, so skipped pixels do not change it.
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = dir > 0 ? i : w - 1 - i;
      const auto at = static_cast<std::size_t>(y * w + x);
      // A skipped pixel keeps kUntouched, passes no error on, and the error it had received is
      // lost.
      if (picture.IndexAt(x, y) == skipIndex) continue;
      const TPaletteEntry& c = picture.At(x, y);
      const int r = Clamp(c.peRed + Divide(error[at][0], kernel.Divisor));
      const int g = Clamp(c.peGreen + Divide(error[at][1], kernel.Divisor));
      const int b = Clamp(c.peBlue + Divide(error[at][2], kernel.Divisor));
      TPaletteEntry& chosen = result.Chosen[at];
      result.Indexes[at] =
          lookup.NearestIndex(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                              static_cast<std::uint8_t>(b), chosen.peRed, chosen.peGreen, chosen.peBlue);
      // The error is taken from the clamped value, so whatever was cut off at 0 or 255 is not
      // passed on.
      const std::array<int, 3> e{r - chosen.peRed, g - chosen.peGreen, b - chosen.peBlue};
      for (const TTap& tap : kernel.Taps) {
        // The offset is mirrored on rows that run leftward: at x = 5 the tap {0, 1, 7} goes to x =
        // 6 on an even row and x = 4 on an odd one. Taps in the current row therefore land on
        // pixels still to be visited.
        const int tx = x + tap.Offset * dir, ty = y + tap.Row;
        if (tx < 0 || tx >= w || ty >= h) continue;
        auto& cell = error[static_cast<std::size_t>(ty * w + tx)];
        for (std::size_t ch = 0; ch < 3; ++ch) cell[ch] += tap.Weight * e[ch];
      }
    }
  }
  return result;
}

// What the row path gives, one DitherIndexedRow call per row.
std::vector<std::uint8_t> DitherRows(TDitherEngine& engine, const TIndexedPicture& picture, int skipIndex) {
  // Filled with the same marker the reference uses, so a skipped pixel that gets written shows up
  // as a difference.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(picture.Width * picture.Height), test::kUntouched);
  const auto w = static_cast<std::size_t>(picture.Width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.Height); ++y)
    DitherIndexedRow(engine, std::span(picture.Indexes).subspan(y * w, w),
                     std::span<const TPaletteEntry, 256>(picture.Colors.data(), 256), skipIndex,
                     std::span(out).subspan(y * w, w));
  return out;
}

// A SkipIndex of -1 matches no colour index, so nothing is passed over.
struct TPictureCase {
  const char* Name;
  TIndexedPicture Picture;
  int SkipIndex;
};

std::vector<TPictureCase> PictureCases() {
  std::vector<TPictureCase> cases;
  // Narrow pictures: the kernels reach past both ends of every row.
  cases.push_back({"one pixel wide", test::RandomPicture(1, 9, 1), -1});
  cases.push_back({"two wide", test::RandomPicture(2, 7, 2), -1});
  cases.push_back({"three wide", test::RandomPicture(3, 6, 3), -1});
  cases.push_back({"one row", test::RandomPicture(23, 1, 4), -1});
  cases.push_back({"random", test::RandomPicture(37, 19, 5), -1});
  cases.push_back({"gradient", test::GradientPicture(64, 24), -1});
  // Flat areas a little above the cube's levels: their errors are negative
  // and so are most sums a pixel receives, where truncating toward zero and
  // rounding down part.
  TIndexedPicture flat;
  flat.Width = 24;
  flat.Height = 12;
  flat.Colors[0] = {49, 100, 150, 0};
  flat.Colors[1] = {201, 48, 99, 0};
  flat.Colors[2] = {50, 255, 152, 0};
  // Blocks of 8 x 6 pixels, each in one of the three colours: the upper three are 0, 1, 2 and the
  // lower three 1, 2, 0, so errors cross an edge between colours both sideways and downward.
  for (int y = 0; y < flat.Height; ++y)
    for (int x = 0; x < flat.Width; ++x)
      flat.Indexes.push_back(static_cast<std::uint8_t>((x / 8 + y / 6) % 3));
  cases.push_back({"flat, just above the cube's levels", flat, -1});
  // About one pixel in 16 passed over, as transparent pixels are.
  TIndexedPicture skipping = test::RandomPicture(29, 17, 6);
  // The index values 0, 16, 32 and so on become 3 and join the pixels that already had it.
  for (std::size_t i = 0; i < skipping.Indexes.size(); ++i)
    if (skipping.Indexes[i] % 16 == 0) skipping.Indexes[i] = 3;
  cases.push_back({"random, passing over index 3", skipping, 3});
  TIndexedPicture narrowSkipping = test::RandomPicture(2, 11, 7);
  // In a picture two wide these are pixels (0, 0), (1, 2) and (0, 4), so both columns have a
  // skipped pixel.
  narrowSkipping.Indexes[0] = narrowSkipping.Indexes[5] = narrowSkipping.Indexes[8] = 9;
  cases.push_back({"two wide, passing over index 9", narrowSkipping, 9});
  return cases;
}

TEST(DitherReference, EveryEngineAndLookupMatchesTheTwoDimensionalReference) {
  for (const TPictureCase& picture : PictureCases()) {
    for (const TGIFDitherKind kind : test::kAllDitherKinds) {
      for (const TLookupKind lookupKind : test::kAllLookupKinds) {
        SCOPED_TRACE(std::string(picture.Name) + ", " + test::KindName(kind) + ", " +
                     test::LookupName(lookupKind));
        // Each of the three passes gets its own lookup, so nothing one pass may leave in it can
        // affect the next.
        auto referenceLookup = test::MakeLookup(lookupKind);
        const auto expected = ReferenceDither(picture.Picture, kind, *referenceLookup, picture.SkipIndex);

        auto lookup = test::MakeLookup(lookupKind);
        auto engine = CreateDitherEngine(kind, picture.Picture.Width, *lookup);
        const auto perPixel = test::DitherPerPixel(*engine, picture.Picture, picture.SkipIndex);
        ASSERT_EQ(perPixel.Indexes, expected.Indexes) << "per pixel";
        // Chosen colours are compared here only, since the row path returns just indexes.
        ASSERT_EQ(perPixel.Chosen, expected.Chosen) << "per pixel: chosen colours";

        auto rowLookup = test::MakeLookup(lookupKind);
        auto rowEngine = CreateDitherEngine(kind, picture.Picture.Width, *rowLookup);
        ASSERT_EQ(DitherRows(*rowEngine, picture.Picture, picture.SkipIndex), expected.Indexes) << "rows";
      }
    }
  }
}

}  // namespace
}  // namespace pixolo
