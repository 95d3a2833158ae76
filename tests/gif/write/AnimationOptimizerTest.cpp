// The optimised animation against an independent reader: giflib decodes the
// file and a browser-style compositor (disposals as browsers follow them)
// puts the frames together; every composited frame must be the picture it
// was made from, for moving, appearing, disappearing and cut scenes, with
// transparency, lossily within the tolerance, and the same bytes on any
// number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gif/PixoloGIF.h"
#include "gif/write/AnimationOptimizer.h"
#include "gif/write/LossyLZW.h"
#include "tests/gif/write/TruePictures.h"
#include "tests/support/GiflibFiles.h"

namespace pixolo {
namespace {

using test::TRgb;

// A picture: width x height colours, -1 for transparent pixels.
using TPixels = std::vector<long>;

// Checks optimised animations by a round trip: pictures held as plain colour arrays become
// bitmaps, the optimiser writes them as a GIF, and an independent reader puts the frames together
// again for comparison. BitmapOf and Made form the way in, Composited the way out, and Scenes and
// Pan supply pictures of few colours and of photographic ones. A colour has red in its lowest
// byte, then green, then blue, and -1 is a transparent pixel. Scenes must come back exactly;
// panned photographs are held only to still pixels staying still and to the lossy tolerance.
std::unique_ptr<TBitmap> BitmapOf(const TPixels& pixels, int width, int height) {
  auto bitmap = test::TrueColourBitmap(width, height, [&](int x, int y) {
    const long c = pixels[static_cast<std::size_t>(y * width + x)];
    return c < 0 ? TRgb{0, 0, 0}
                 : TRgb{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c >> 16)};
  });
  bool transparent = false;
  auto mask = std::make_unique<TBitmap>(width, height, TPixelFormat::pf1bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[static_cast<std::size_t>(y * width + x)] < 0) {
        // The leftmost pixel has the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        mask->ScanLine(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        transparent = true;
      }
  // A picture without holes is handed over with no mask at all, so both kinds of input reach the
  // optimiser.
  if (transparent) bitmap->SetTransparencyMask(std::move(mask));
  return bitmap;
}

std::vector<std::uint8_t> Made(const std::vector<TPixels>& pictures, int width, int height,
                               const TAnimationOptions& options) {
  TAnimationOptimizer optimizer(options);
  // Each bitmap is a temporary that dies at the end of this statement, so nothing may refer to it
  // once Add has returned.
  for (const TPixels& p : pictures) optimizer.Add(*BitmapOf(p, width, height), 5);
  TGIFImage gif;
  optimizer.WriteInto(gif);
  TMemoryStream out;
  gif.SaveToStream(out);
  const auto* data = static_cast<const std::uint8_t*>(out.Memory());
  return {data, data + out.Size()};
}

std::vector<std::vector<long>> Composited(const std::vector<std::uint8_t>& bytes) {
  const auto read = test::ReadWithGiflib(bytes.data(), bytes.size());
  EXPECT_TRUE(read.has_value());
  // A failed read is reported but does not stop the test; the empty result makes the callers'
  // check of the frame count end it before any frame is indexed.
  return read ? read->Composited() : std::vector<std::vector<long>>{};
}

// Pictures of few colours (kept exactly) that move, appear, disappear, go
// transparent and change scene.
std::vector<TPixels> Scenes(int width, int height) {
  const long sky = 0x804020, ground = 0x206040, ball = 0x2020E0, cursor = 0xF0F0F0, other = 0x10A0A0;
  std::vector<TPixels> pictures;
  for (int k = 0; k < 14; ++k) {
    TPixels p(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        long c = y < height / 2 ? sky : ground;
        // Pictures 10, 11 and 12 come out identical, so a picture that changes nothing must still
        // count as a frame.
        if (k >= 10) c = (x + y) % 7 == 0 ? other : 0x303030;  // a cut to another scene
        // The ball covers columns 2 to 7 in picture 0 and 5 to 10 in picture 1. What changes
        // between them lies within columns 2 to 10 and rows 4 to 9, the 9 x 6 pixels that bound
        // frame 1's rectangle in the test of what is written.
        const int bx = 2 + 3 * k;
        if (k < 10 && x >= bx && x < bx + 6 && y >= 4 && y < 10) c = ball;           // moving
        if (k >= 3 && k <= 5 && x >= 30 && x < 33 && y >= 12 && y < 16) c = cursor;  // appears, goes
        // Opening a hole is the hard case: a transparent pixel in a GIF frame leaves what is under
        // it, so the old colours can only go through the disposal of an earlier frame.
        if (k >= 6 && k <= 8 && x >= 20 && y >= 14) c = -1;  // a hole that opens and closes
        if (k == 13 && x < 10) c = -1;
        p[static_cast<std::size_t>(y * width + x)] = c;
      }
    pictures.push_back(std::move(p));
  }
  return pictures;
}

TEST(AnimationOptimizer, EveryCompositedFrameIsItsPicture) {
  const int w = 48, h = 24;
  const std::vector<TPixels> pictures = Scenes(w, h);
  for (const TPaletteDither dither : {TPaletteDither::pdDiffuse, TPaletteDither::pdNearest}) {
    TAnimationOptions options;
    options.Dither = dither;
    const auto shown = Composited(Made(pictures, w, h, options));
    ASSERT_EQ(shown.size(), pictures.size());
    for (std::size_t k = 0; k < pictures.size(); ++k)
      for (std::size_t at = 0; at < pictures[k].size(); ++at)
        ASSERT_EQ(shown[k][at], pictures[k][at]) << "frame " << k << " at " << at % w << "," << at / w;
  }
}

TEST(AnimationOptimizer, WritesOnlyWhatChangesAndTheSameBytesOnAnyThreads) {
  const int w = 48, h = 24;
  const std::vector<TPixels> pictures = Scenes(w, h);
  TAnimationOptions one;
  one.Threads = 1;
  TAnimationOptions four = one;
  four.Threads = 4;
  const std::vector<std::uint8_t> bytes = Made(pictures, w, h, one);
  EXPECT_EQ(Made(pictures, w, h, four), bytes);
  const auto read = test::ReadWithGiflib(bytes.data(), bytes.size());
  ASSERT_TRUE(read.has_value());
  // Frame 1 moves the ball by three pixels: its rectangle, not the screen.
  EXPECT_LE(read->Frames[1].Width * read->Frames[1].Height, 9 * 6);
  EXPECT_EQ(read->Frames[1].Colors.size(), 0u + read->Frames[0].Colors.size()) << "one shared table";
}

// Photograph-like frames: a picture panning, with still parts.
std::vector<TPixels> Pan(int width, int height, int frames) {
  // Two extra columns for each frame leave room for the pan: with width 64 and 6 frames the
  // photograph is 76 wide, and the last column read is 63 + 2 x 5 = 73.
  const auto photo = test::PhotoBitmap(width + frames * 2, height, 3);
  std::vector<TPixels> pictures;
  for (int k = 0; k < frames; ++k) {
    TPixels p(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const TRgb c = y < 8 ? TRgb{200, 30, 30} : test::PixelOf(*photo, x + 2 * k, y);
        p[static_cast<std::size_t>(y * width + x)] = c.Red | c.Green << 8 | c.Blue << 16;
      }
    pictures.push_back(std::move(p));
  }
  return pictures;
}

// Straight-line distance in RGB: 0x000003 and 0x000400 differ by 3 in red and 4 in green, so they
// are 5 apart. Both must be real colours, since -1 would read as white.
double Distance(long a, long b) {
  const double dr = (a & 0xFF) - (b & 0xFF), dg = ((a >> 8) & 0xFF) - ((b >> 8) & 0xFF),
               db = ((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

TEST(AnimationOptimizer, StillPixelsKeepTheirColourAndLossStaysWithinItsTolerance) {
  const int w = 64, h = 40;
  const std::vector<TPixels> pictures = Pan(w, h, 6);
  TAnimationOptions lossless;
  const std::vector<std::uint8_t> exact = Made(pictures, w, h, lossless);
  const auto shown = Composited(exact);
  ASSERT_EQ(shown.size(), pictures.size());
  for (std::size_t k = 1; k < pictures.size(); ++k)
    for (std::size_t at = 0; at < pictures[k].size(); ++at)
      if (pictures[k][at] == pictures[k - 1][at]) {
        // Compared with the frame before, not with the picture, because a photograph's colours may
        // be moved when they are fitted to a table; what counts is that a still pixel does not
        // flicker.
        ASSERT_EQ(shown[k][at], shown[k - 1][at]) << k << " " << at;
      }

  for (const int level : {20, 80, 200}) {
    TAnimationOptions lossy;
    lossy.Lossy = level;
    const std::vector<std::uint8_t> bytes = Made(pictures, w, h, lossy);
    const auto approximate = Composited(bytes);
    ASSERT_EQ(approximate.size(), shown.size());
    // Loss is measured from the lossless animation, so the error of the palette is not charged to
    // it. The 1e-9 allows for rounding in the square root.
    for (std::size_t k = 0; k < shown.size(); ++k)
      for (std::size_t at = 0; at < shown[k].size(); ++at)
        ASSERT_LE(Distance(approximate[k][at], shown[k][at]), LossyTolerance(level) + 1e-9)
            << level << ": " << k;
    EXPECT_LT(bytes.size(), exact.size()) << level;
  }
}

}  // namespace
}  // namespace pixolo
