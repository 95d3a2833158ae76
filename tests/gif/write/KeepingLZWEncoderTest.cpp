// The table-keeping LZW encoder and the pixel choices made for it, through
// giflib: frames that fill the table many times over read back as they
// were, and chosen pixels stay within what they may show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gif/PixoloGIF.h"
#include "gif/write/KeepingLZWEncoder.h"
#include "gif/write/LossyLZW.h"
#include "tests/support/GiflibFiles.h"

namespace pixolo {
namespace {

using TBytes = std::vector<std::uint8_t>;

// A GIF of one frame of these indexes over a table of colours entries,
// written with the table kept, read back by giflib.
TBytes RoundTrip(const TBytes& pixels, int width, int height, int colours, bool keep) {
  TGIFImage gif;
  gif.KeepFullTables = keep;
  // Red equals the index, so no two entries share a colour. Only indexes are compared afterwards,
  // never these colours.
  for (int c = 0; c < colours; ++c) gif.Header().GlobalColors().AppendColor(RGB(c, 255 - c, c / 2));
  auto frame = std::make_unique<TGIFSubImage>(&gif);
  // The bounds come first because they give the size of the pixel buffer, and the pixels are
  // copied in before the frame is moved into the picture.
  frame->ApplyBounds(0, 0, width, height);
  frame->AllocatePixels();
  std::copy(pixels.begin(), pixels.end(), frame->Pixels());
  gif.AddFrame(std::move(frame));
  TMemoryStream out;
  gif.SaveToStream(out);
  const auto read = test::ReadWithGiflib(static_cast<const std::uint8_t*>(out.Memory()),
                                         static_cast<std::size_t>(out.Size()));
  EXPECT_TRUE(read.has_value());
  // An unreadable file yields no pixels, so the caller's comparison fails as well instead of
  // reading a missing frame.
  return read ? read->Frames[0].Pixels : TBytes{};
}

TEST(KeepingLZWEncoder, GiflibReadsBackWhatFillsTheTableManyTimes) {
  std::mt19937 random(9);
  const int w = 300, h = 200;
  // An LZW table holds at most 4096 codes, and each picture has 60000 pixels. Noise over 256
  // colours seldom repeats a pair, so nearly every code written adds an entry.
  const struct {
    const char* Name;
    int Colours;
    std::function<std::uint8_t(int, int)> At;
  } cases[] = {
      {"noise", 256, [&](int, int) { return static_cast<std::uint8_t>(random()); }},
      {"a scrolling band", 64, [](int x, int y) { return static_cast<std::uint8_t>((x + y / 40) / 5 % 64); }},
      {"rows that repeat, then change", 16,
       [](int x, int y) { return static_cast<std::uint8_t>(y < 100 ? (x * 7) % 16 : (x * y) % 13); }},
      {"few colours", 2,
       [&](int x, int y) {
         // A checker-like pattern in which about one pixel in three is flipped, so long matches
         // keep breaking off even with two colours.
         return static_cast<std::uint8_t>((x ^ y ^ static_cast<int>(random() % 3 == 0)) & 1);
       }},
  };
  for (const auto& c : cases) {
    TBytes pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * w + x)] = c.At(x, y);
    EXPECT_EQ(RoundTrip(pixels, w, h, c.Colours, true), pixels) << c.Name;
  }
}

TEST(KeepingLZWEncoder, ChosenPixelsShowWhatTheyMayAndReadBack) {
  std::mt19937 random(4);
  const int w = 200, h = 120, colours = 32;
  std::vector<TPaletteEntry> palette;
  for (int c = 0; c < colours; ++c)
    palette.push_back({static_cast<std::uint8_t>(c * 8), static_cast<std::uint8_t>(255 - c * 8), 100, 0});
  // The last entry, 31, is reserved: the modulus below keeps the original pixels within 0 to 30,
  // so any 31 found later was put there by ChoosePixels.
  const auto transparent = static_cast<std::uint8_t>(colours - 1);
  TBytes own(static_cast<std::size_t>(w * h)), still(own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    // Runs of about three equal indexes with a random step of one, giving both repeats to match
    // and near misses to a neighbouring colour.
    own[i] = static_cast<std::uint8_t>((i / 3 + random() % 2) % (colours - 1));
    still[i] = random() % 3 == 0 ? 1 : 0;
  }
  for (const int level : {0, 40, 200}) {
    // The choices are made in place in chosen, so each level starts from a fresh copy and own
    // stays intact for the comparison.
    TBytes chosen = own;
    TPixelChoices choices;
    choices.Pixels = chosen;
    choices.Still = still;
    choices.Transparent = transparent;
    // Five bits address the 32 entries of the palette.
    choices.CodeSize = 5;
    choices.LossyLevel = level;
    choices.KeepFullTables = true;
    ChoosePixels(choices, palette);
    for (std::size_t i = 0; i < own.size(); ++i) {
      // Transparent pixels are judged by the still map alone; the colour of their entry says
      // nothing about what is shown.
      if (chosen[i] == transparent) {
        ASSERT_NE(still[i], 0) << "only still pixels may be left transparent";
        continue;
      }
      const TPaletteEntry& a = palette[own[i]];
      const TPaletteEntry& b = palette[chosen[i]];
      // Straight-line distance in RGB. Neighbouring entries differ by 8 in red and in green, about
      // 11.3 apart; the tiny margin below absorbs floating-point rounding.
      const double d = std::hypot(a.peRed - b.peRed, a.peGreen - b.peGreen, a.peBlue - b.peBlue);
      ASSERT_LE(d, LossyTolerance(level) + 1e-9) << level << " at " << i;
    }
    // The file is written with full tables kept, the same setting the pixels were chosen for.
    EXPECT_EQ(RoundTrip(chosen, w, h, colours, true), chosen) << level;
  }
}

}  // namespace
}  // namespace pixolo
