// The engines against the straightforward two-dimensional reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/render/DitherRow.h"
#include "tests/gif/render/DitherReference.h"
#include "tests/gif/render/DitherTestSupport.h"

namespace pixolo {
namespace {

using test::TIndexedPicture;
using test::TLookupKind;

// What the row path gives, one DitherIndexedRow call per row.
std::vector<std::uint8_t> DitherRows(TDitherEngine& engine, const TIndexedPicture& picture, int skipIndex) {
  // Pixels passed over have to keep this value, as they do in the reference, or the comparison of
  // indexes fails.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(picture.Width * picture.Height), test::kUntouched);
  const auto w = static_cast<std::size_t>(picture.Width);
  // There is no AdvanceRow here: DitherIndexedRow has to leave the engine at the start of the next
  // row, or the scan direction and the errors would part from the reference after the first row.
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.Height); ++y)
    DitherIndexedRow(engine, std::span(picture.Indexes).subspan(y * w, w),
                     std::span<const TPaletteEntry, 256>(picture.Colors.data(), 256), skipIndex,
                     std::span(out).subspan(y * w, w));
  return out;
}

struct TPictureCase {
  const char* Name;
  TIndexedPicture Picture;
  // The palette index to pass over. Pixel indexes are bytes, so -1 matches none and the whole
  // picture is dithered.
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
  // In the cube lookup 49, 100 and 150 go up to 51, 102 and 153, which gives the errors -2, -2 and
  // -3.
  flat.Colors[0] = {49, 100, 150, 0};
  flat.Colors[1] = {201, 48, 99, 0};
  flat.Colors[2] = {50, 255, 152, 0};
  // Bands 8 wide and 6 high, with the colours shifted by one in the lower half, so errors also
  // cross from one flat colour into another.
  for (int y = 0; y < flat.Height; ++y)
    for (int x = 0; x < flat.Width; ++x)
      flat.Indexes.push_back(static_cast<std::uint8_t>((x / 8 + y / 6) % 3));
  cases.push_back({"flat, just above the cube's levels", flat, -1});
  // About one pixel in 16 passed over, as transparent pixels are.
  TIndexedPicture skipping = test::RandomPicture(29, 17, 6);
  // Pixels that held index 3 from the start are passed over too.
  for (std::size_t i = 0; i < skipping.Indexes.size(); ++i)
    if (skipping.Indexes[i] % 16 == 0) skipping.Indexes[i] = 3;
  cases.push_back({"random, passing over index 3", skipping, 3});
  TIndexedPicture narrowSkipping = test::RandomPicture(2, 11, 7);
  // These are the left pixel of row 0, the right one of row 2 and the left one of row 4, so gaps
  // occur both at the start and at the end of a scan.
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
        // Each of the three runs gets a lookup of its own. A palette lookup remembers the first
        // answer in a cell, so a shared one would carry answers from one run into the next and
        // could hide a different order of questions.
        auto referenceLookup = test::MakeLookup(lookupKind);
        const TIndexedPicture& source = picture.Picture;
        const int skip = picture.SkipIndex;
        const auto expected = test::ReferenceDither(
            source.Width, source.Height,
            [&](int x, int y, TPaletteEntry& colour) {
              // False makes the reference skip the pixel: it neither takes nor passes on error.
              if (source.IndexAt(x, y) == skip) return false;
              colour = source.At(x, y);
              return true;
            },
            kind, *referenceLookup);

        auto lookup = test::MakeLookup(lookupKind);
        auto engine = CreateDitherEngine(kind, picture.Picture.Width, *lookup);
        const auto perPixel = test::DitherPerPixel(*engine, picture.Picture, picture.SkipIndex);
        ASSERT_EQ(perPixel.Indexes, expected.Indexes) << "per pixel";
        ASSERT_EQ(perPixel.Chosen, expected.Chosen) << "per pixel: chosen colours";

        // The engine is new as well, since the first one still holds errors and a scan direction
        // from its last row.
        auto rowLookup = test::MakeLookup(lookupKind);
        auto rowEngine = CreateDitherEngine(kind, picture.Picture.Width, *rowLookup);
        // The row path returns indexes alone, so there are no chosen colours to compare.
        ASSERT_EQ(DitherRows(*rowEngine, picture.Picture, picture.SkipIndex), expected.Indexes) << "rows";
      }
    }
  }
}

}  // namespace
}  // namespace pixolo
