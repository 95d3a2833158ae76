// The encoders against the step-by-step reference encoders, byte for byte,
// over a table of frames: every code size, both row orders, widths from 1 to
// 4000, frames that fill the string table many times, one colour, noise,
// runs long and short, and photograph-like pixels; and giflib reads every
// output back to the same pixels. A pixel outside the colour table stops
// both at the same byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gif/PixoloGIF.h"
#include "gif/write/LZWEncoder.h"
#include "gif/write/RLEEncoder.h"
#include "tests/gif/write/ReferenceEncoders.h"
#include "tests/support/GIFBytes.h"
#include "tests/support/GiflibFiles.h"

namespace pixolo::test {
namespace {

enum class Content { OneColour, Noise, Runs, ShortRuns, Photo, MostlyOne };

const char* ContentName(Content c) {
  switch (c) {
    case Content::OneColour:
      return "one colour";
    case Content::Noise:
      return "noise";
    case Content::Runs:
      return "runs";
    case Content::ShortRuns:
      return "short runs of few colours";
    case Content::Photo:
      return "photo";
    default:
      return "mostly one colour";
  }
}

Bytes MakePixels(Content content, int width, int height, int codeSize, unsigned seed) {
  const int colours = 1 << codeSize;
  std::mt19937 random(seed);
  Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  switch (content) {
    case Content::OneColour:
      std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(colours - 1));
      break;
    case Content::Noise:
      for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % colours);
      break;
    case Content::Runs:
      for (std::size_t i = 0; i < pixels.size();) {
        const auto value = static_cast<std::uint8_t>(random() % colours);
        for (std::size_t n = 1 + random() % 300; n > 0 && i < pixels.size(); --n) pixels[i++] = value;
      }
      break;
    case Content::ShortRuns:
      // Mostly runs of a few pixels, now and then a long one, of three
      // colours: runs come back to the colour the table holds runs of.
      for (std::size_t i = 0; i < pixels.size();) {
        const auto value = static_cast<std::uint8_t>(random() % std::min(colours, 3));
        const std::size_t n = random() % 8 == 0 ? 1 + random() % 600 : 1 + random() % 6;
        for (std::size_t k = n; k > 0 && i < pixels.size(); --k) pixels[i++] = value;
      }
      break;
    case Content::Photo:
      pixels = PhotoLikePixels(width, height, seed, colours);
      break;
    case Content::MostlyOne:
      pixels = MostlyOneColourPixels(width, height, seed);
      for (auto& p : pixels) p = static_cast<std::uint8_t>(p % colours);
      break;
  }
  return pixels;
}

template <class Encoder>
Bytes EncodeFast(int codeSize, int width, int height, bool interlaced, const Bytes& pixels, int limit,
                 bool* colourFailure = nullptr) {
  TMemoryStream out;
  try {
    Encoder().Encode(out, codeSize, width, height, interlaced, pixels.data(), limit);
  } catch (const GIFException& e) {
    if (colourFailure == nullptr || e.Kind() != FailureKind::GIFColorNotInTable) throw;
    *colourFailure = true;
  }
  return {out.Bytes().begin(), out.Bytes().end()};
}

// A whole GIF around one frame's image data, for giflib to read.
Bytes WrapImageData(int width, int height, bool interlaced, int codeSize, const Bytes& imageData) {
  Bytes file = Header(width, height, 0x80 | (codeSize - 1));
  Append(file, ColorTable(1 << codeSize));
  Append(file, ImageDescriptor(0, 0, width, height, interlaced ? 0x40 : 0));
  Append(file, imageData);
  file.push_back(0x3B);
  return file;
}

struct Shape {
  int Width;
  int Height;
};

TEST(EncoderRoundTrip, SameBytesAsTheReferenceAndGiflibReadsThemBack) {
  // Heights that let noise fill the string table several times at the widest.
  const Shape shapes[] = {{1, 300}, {3, 170}, {64, 60}, {255, 33}, {4000, 12}};
  const Content contents[] = {Content::OneColour, Content::Noise, Content::Runs,
                              Content::ShortRuns, Content::Photo, Content::MostlyOne};
  unsigned seed = 1;
  for (int codeSize = 2; codeSize <= 8; ++codeSize)
    for (const bool interlaced : {false, true})
      for (const Shape shape : shapes)
        for (const Content content : contents) {
          const Bytes pixels = MakePixels(content, shape.Width, shape.Height, codeSize, ++seed);
          const int limit = 1 << codeSize;
          const std::string what = std::string(ContentName(content)) + ", code size " +
                                   std::to_string(codeSize) + (interlaced ? ", interlaced " : ", ") +
                                   std::to_string(shape.Width) + " x " + std::to_string(shape.Height);
          const Bytes lzw =
              EncodeFast<TLZWEncoder>(codeSize, shape.Width, shape.Height, interlaced, pixels, limit);
          const Bytes rle =
              EncodeFast<TRLEEncoder>(codeSize, shape.Width, shape.Height, interlaced, pixels, limit);
          ASSERT_EQ(lzw, ReferenceLZWEncoder()
                             .Encode(codeSize, shape.Width, shape.Height, interlaced, pixels.data(), limit)
                             .Bytes)
              << "LZW, " << what;
          ASSERT_EQ(rle, ReferenceRLEEncoder()
                             .Encode(codeSize, shape.Width, shape.Height, interlaced, pixels.data(), limit)
                             .Bytes)
              << "run-length, " << what;
          for (const Bytes* data : {&lzw, &rle}) {
            const Bytes file = WrapImageData(shape.Width, shape.Height, interlaced, codeSize, *data);
            const auto frames = DecodeWithGiflib(file.data(), file.size());
            ASSERT_TRUE(frames.has_value() && frames->size() == 1) << what;
            ASSERT_EQ(frames->front(), pixels) << (data == &lzw ? "LZW, " : "run-length, ") << what;
          }
        }
}

TEST(EncoderRoundTrip, AColourOutsideTheTableStopsAtTheSameByte) {
  struct Case {
    int Width, Height;
    bool Interlaced;
    std::size_t BadAt;  // index in the frame's rows, top to bottom
  };
  const Case cases[] = {{50, 40, false, 0},     {50, 40, false, 1},    {50, 40, false, 1999},
                        {50, 40, true, 50},     {50, 40, true, 1999},  {4000, 12, false, 47000},
                        {4000, 12, true, 4000}, {7, 900, false, 6000}, {300, 20, true, 5999}};
  for (const Content content : {Content::Noise, Content::OneColour, Content::Runs})
    for (const Case c : cases) {
      Bytes pixels = MakePixels(content, c.Width, c.Height, 6, 7);
      pixels[c.BadAt] = 100;
      const std::string what = std::string(ContentName(content)) + ", pixel " + std::to_string(c.BadAt) +
                               (c.Interlaced ? ", interlaced" : "");
      bool failed = false;
      const Bytes lzw = EncodeFast<TLZWEncoder>(6, c.Width, c.Height, c.Interlaced, pixels, 64, &failed);
      EXPECT_TRUE(failed) << what;
      const ReferenceOutput lzwReference =
          ReferenceLZWEncoder().Encode(6, c.Width, c.Height, c.Interlaced, pixels.data(), 64);
      ASSERT_TRUE(lzwReference.ColourFailure);
      EXPECT_EQ(lzw, lzwReference.Bytes) << "LZW, " << what;
      failed = false;
      const Bytes rle = EncodeFast<TRLEEncoder>(6, c.Width, c.Height, c.Interlaced, pixels, 64, &failed);
      EXPECT_TRUE(failed) << what;
      EXPECT_EQ(rle,
                ReferenceRLEEncoder().Encode(6, c.Width, c.Height, c.Interlaced, pixels.data(), 64).Bytes)
          << "run-length, " << what;
    }
}

// A colour limit that is not a power of two codes as any other. A limit above
// what the code size can carry does not let wider pixels through: a pixel
// from the code size's clear code up is no colour of the table either.
TEST(EncoderRoundTrip, OddColourLimits) {
  for (const auto& [codeSize, limit] :
       {std::pair{4, 11}, std::pair{3, 256}, std::pair{8, 200}, std::pair{2, 3}}) {
    std::mt19937 random(static_cast<unsigned>(codeSize * 1000 + limit));
    Bytes pixels(20000);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % limit : (i / 37) % limit);
    const bool failing = limit > 1 << codeSize;
    for (const bool interlaced : {false, true}) {
      bool lzwFailure = false;
      bool rleFailure = false;
      const ReferenceOutput lzw =
          ReferenceLZWEncoder().Encode(codeSize, 200, 100, interlaced, pixels.data(), limit);
      const ReferenceOutput rle =
          ReferenceRLEEncoder().Encode(codeSize, 200, 100, interlaced, pixels.data(), limit);
      EXPECT_EQ(EncodeFast<TLZWEncoder>(codeSize, 200, 100, interlaced, pixels, limit, &lzwFailure),
                lzw.Bytes)
          << codeSize << "/" << limit;
      EXPECT_EQ(EncodeFast<TRLEEncoder>(codeSize, 200, 100, interlaced, pixels, limit, &rleFailure),
                rle.Bytes)
          << codeSize << "/" << limit;
      EXPECT_EQ(lzw.ColourFailure, failing);
      EXPECT_EQ(rle.ColourFailure, failing);
      EXPECT_EQ(lzwFailure, failing);
      EXPECT_EQ(rleFailure, failing);
    }
  }
}

}  // namespace
}  // namespace pixolo::test
