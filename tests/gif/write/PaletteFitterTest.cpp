// The palette fitter's rounds against the property that makes them safe to
// run: none of them makes the palette worse.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gif/render/DIB.h"
#include "gif/write/ColorHistogram.h"
#include "gif/write/PaletteFitter.h"
#include "tests/gif/write/TruePictures.h"

namespace pixolo {
namespace {

// Reads the picture row by row as 24-bit pixels and hands the histogram three bytes a pixel, so
// 200 pixels give 600 bytes and any padding after them stays out of the count.
std::vector<TColorPoint> PointsOf(const TBitmap& bitmap) {
  TColorHistogram histogram;
  TDIBReader reader(bitmap, TPixelFormat::pf24bit);
  for (int y = 0; y < bitmap.Height(); ++y)
    histogram.AddRow({reader.ReadRow(y), 3 * static_cast<std::size_t>(bitmap.Width())});
  return histogram.Points();
}

// Split gives the starting colours and TotalError their error, the first bound. Each Refine must
// then stay at or below the error of the round before. The factor 1 + 1e-12 leaves room only for
// rounding in long sums of doubles.
TEST(PaletteFitter, NoRoundIncreasesTheTotalError) {
  // The fixed seed gives the same 3000 points on every run. Channels fall in 0 to 255 and weights
  // in 1 to 50.
  std::mt19937 random(5);
  std::vector<TColorPoint> scattered;
  for (int i = 0; i < 3000; ++i)
    scattered.push_back({static_cast<float>(random() % 256), static_cast<float>(random() % 256),
                         static_cast<float>(random() % 256), static_cast<double>(1 + random() % 50), true});
  const struct {
    const char* Name;
    std::vector<TColorPoint> Points;
    int Colours;
  } cases[] = {{"photograph, 256", PointsOf(*test::PhotoBitmap(200, 150, 3)), 256},
               {"photograph, 16", PointsOf(*test::PhotoBitmap(200, 150, 4)), 16},
               {"scattered, 64", scattered, 64}};
  for (const auto& c : cases) {
    TPaletteFitter fitter(c.Points);
    std::vector<TFittedColor> colours = fitter.Split(c.Colours);
    ASSERT_EQ(static_cast<int>(colours.size()), c.Colours) << c.Name;
    double last = fitter.TotalError(colours);
    for (int round = 0; round < 25; ++round) {
      // The same vector goes through all 25 rounds, so each round starts from what the last one
      // left.
      const double error = fitter.Refine(colours);
      EXPECT_LE(error, last * (1 + 1e-12)) << c.Name << ", round " << round;
      // Every point's nearest colour serves it at least as well as the one it was given.
      EXPECT_LE(fitter.TotalError(colours), error * (1 + 1e-12)) << c.Name;
      last = error;
    }
  }
}

// Three points against a limit of 256 must give three entries, without padding. They are looked up
// by value, so their order is free.
TEST(PaletteFitter, FewerPointsThanColoursGiveOneColourEach) {
  const std::vector<TColorPoint> points = {
      {10, 20, 30, 5, true}, {200, 10, 10, 1, true}, {0, 0, 255, 9, true}};
  const std::vector<TPaletteEntry> entries = FitPaletteEntries(points, 256);
  ASSERT_EQ(entries.size(), 3u);
  for (const TColorPoint& p : points) {
    const TPaletteEntry wanted{static_cast<std::uint8_t>(p.Red), static_cast<std::uint8_t>(p.Green),
                               static_cast<std::uint8_t>(p.Blue), 0};
    EXPECT_NE(std::find(entries.begin(), entries.end(), wanted), entries.end());
  }
}

}  // namespace
}  // namespace pixolo
