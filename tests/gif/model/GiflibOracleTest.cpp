// Pictures written by giflib's encoder decode to the same colour indexes here
// as in giflib's decoder, and a real animated GIF cut at every byte either
// loads or fails with one of the reader's messages.
#include <gtest/gtest.h>

#include <set>

#include "tests/gif/model/TestStreams.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/LoadResult.h"

namespace pixolo::test {
namespace {

// Random but repeatable pictures are encoded by giflib, and the file is then decoded twice, by
// giflib and by the GIF reader, so that the pixels can be compared frame by frame. The layout that
// went into the encoder serves as a second check on bounds, interlacing and transparency. The
// generator is passed by reference and moves on with every draw, so adding or reordering draws
// changes all pictures that follow. A further test cuts one fixed file at each length and checks
// how the load ends.
GiflibPicture RandomPicture(std::mt19937& random) {
  GiflibPicture p;
  p.Width = 1 + static_cast<int>(random() % 120);
  p.Height = 1 + static_cast<int>(random() % 90);
  // Gives the table sizes a GIF can have, from 2 << 0 = 2 to 2 << 7 = 256.
  p.GlobalColors = 2 << (random() % 8);
  if (random() % 3 == 0) p.LoopCount = static_cast<int>(random() % 4);
  const int frames = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < frames; ++i) {
    GiflibFrame f;
    f.Width = 1 + static_cast<int>(random() % static_cast<unsigned>(p.Width));
    f.Height = 1 + static_cast<int>(random() % static_cast<unsigned>(p.Height));
    // The + 1 allows a frame to touch the right edge and keeps the divisor above zero: a frame of
    // 100 in a picture of 120 starts at 0 to 20, one of full width at 0.
    f.Left = static_cast<int>(random() % static_cast<unsigned>(p.Width - f.Width + 1));
    f.Top = static_cast<int>(random() % static_cast<unsigned>(p.Height - f.Height + 1));
    f.Interlaced = random() % 2 == 0;
    f.LocalColors = random() % 3 == 0 ? 2 << (random() % 8) : 0;
    // The table that applies to this frame limits both its transparent index and its pixels.
    const int colors = f.LocalColors > 0 ? f.LocalColors : p.GlobalColors;
    if (random() % 2 == 0) {
      f.Delay = static_cast<int>(random() % 100);
      f.Disposal = static_cast<int>(random() % 4);
      // -1 stands for no transparent colour, so a frame can have a delay and disposal without
      // transparency.
      f.Transparent = random() % 2 == 0 ? static_cast<int>(random() % static_cast<unsigned>(colors)) : -1;
    }
    switch (random() % 3) {
      case 0:
        f.Pixels = PhotoLikePixels(f.Width, f.Height, static_cast<unsigned>(random()), colors);
        break;
      case 1:
        f.Pixels = CartoonPixels(f.Width, f.Height, static_cast<unsigned>(random()), colors);
        break;
      default:
        f.Pixels = MostlyOneColourPixels(f.Width, f.Height, static_cast<unsigned>(random()));
        // This generator is not told the number of colours, so its values are folded into the
        // table: with 4 colours, 7 becomes 3.
        for (auto& px : f.Pixels) px = static_cast<std::uint8_t>(px % colors);
    }
    p.Frames.push_back(std::move(f));
  }
  return p;
}

TEST(GiflibOracle, SameIndexesAsGiflibOnGeneratedPictures) {
  // The fixed seed makes each run the same, so the round number in a message is enough to find the
  // picture again.
  std::mt19937 random(2024);
  for (int round = 0; round < 150; ++round) {
    const GiflibPicture picture = RandomPicture(random);
    const Bytes file = EncodeWithGiflib(picture);
    ASSERT_FALSE(file.empty());
    const auto expected = DecodeWithGiflib(file.data(), file.size());
    ASSERT_TRUE(expected.has_value());
    const Loaded l = Load(file);
    ASSERT_EQ(l.Failure, NoFailure) << "round " << round;
    EXPECT_TRUE(l.Warnings.empty()) << "round " << round;
    // A looping block makes a frame of its own only when it is not followed by an image.
    ASSERT_EQ(l.Frames(), static_cast<int>(expected->size())) << "round " << round;
    for (int i = 0; i < l.Frames(); ++i) {
      const GiflibFrame& layout = picture.Frames[static_cast<std::size_t>(i)];
      const TGIFSubImage& frame = l.Frame(i);
      EXPECT_EQ(Bytes(frame.PixelSpan().begin(), frame.PixelSpan().end()),
                (*expected)[static_cast<std::size_t>(i)])
          << "round " << round << " frame " << i;
      // Comparing with the pixels that were encoded as well rules out that both decoders agree on
      // a wrong picture. They are in display order, for interlaced frames too.
      EXPECT_EQ(Bytes(frame.PixelSpan().begin(), frame.PixelSpan().end()), layout.Pixels);
      EXPECT_EQ(frame.FrameRect(),
                (TRect{layout.Left, layout.Top, layout.Left + layout.Width, layout.Top + layout.Height}));
      EXPECT_EQ(frame.IsInterlaced(), layout.Interlaced);
      EXPECT_EQ(frame.IsTransparent(), layout.Transparent >= 0);
    }
  }
}

TEST(GiflibOracle, LargePicturesToo) {
  GiflibPicture picture{1000, 700, 256, 0, {}};
  picture.Frames.push_back({0, 0, 1000, 700, false, 0, -1, 0, -1, PhotoLikePixels(1000, 700, 3)});
  // With 256 colours each byte is a valid index, so no folding is needed here.
  picture.Frames.push_back({0, 0, 1000, 700, true, 0, 5, 1, 3, MostlyOneColourPixels(1000, 700, 4)});
  const Bytes file = EncodeWithGiflib(picture);
  const auto expected = DecodeWithGiflib(file.data(), file.size());
  ASSERT_TRUE(expected.has_value());
  // Loads through a stream that is not a memory stream, so the reader takes its other path for
  // image data.
  const Loaded l = Load<PlainStream>(file);
  ASSERT_EQ(l.Frames(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Bytes(l.Frame(i).PixelSpan().begin(), l.Frame(i).PixelSpan().end()),
              (*expected)[static_cast<std::size_t>(i)]);
}

TEST(Truncation, EveryPrefixLoadsOrFailsWithAReaderMessage) {
  GiflibPicture picture{40, 30, 16, 0, {}};
  picture.LoopCount = 0;
  picture.Frames.push_back({0, 0, 40, 30, false, 0, 10, 1, -1, CartoonPixels(40, 30, 1, 16)});
  picture.Frames.push_back({5, 4, 20, 17, true, 8, 20, 2, 3, PhotoLikePixels(20, 17, 2, 8)});
  picture.Frames.push_back({10, 10, 30, 20, false, 0, 30, 3, 0, MostlyOneColourPixels(30, 20, 3)});
  // The third frame uses the global table of 16 colours, and its pixels must stay inside it.
  for (auto& px : picture.Frames[2].Pixels) px %= 16;
  Bytes file = EncodeWithGiflib(picture);
  ASSERT_EQ(file.back(), 0x3B);
  // The trailer comes off so that the comment can go before it, and is put back afterwards.
  file.pop_back();
  Append(file, {0x21, 0xFE, 0x03, 'e', 'n', 'd', 0x00});  // a comment after the last image
  file.push_back(0x3B);
  const std::set<FailureKind> failures{FailureKind::GIFPrematureEnd, FailureKind::GIFBadSignature,
                                       FailureKind::GIFUnknownExtension};
  const std::set<std::string> warnings{"Premature end of data", "Decoder bit buffer under-run"};
  // The range includes length 0 and the complete file.
  for (std::size_t size = 0; size <= file.size(); ++size) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const Loaded l = Load(cut);
    if (l.Failure) {
      EXPECT_TRUE(failures.count(*l.Failure)) << size << ": " << testing::PrintToString(*l.Failure);
      // A failed load must put the stream back where it started.
      EXPECT_EQ(l.Position, 0);
    }
    // A cut can also leave a picture that loads; then only these two warnings are allowed.
    for (const auto& w : l.Warnings) EXPECT_TRUE(warnings.count(w)) << size << ": " << w;
  }
  // Three images make three frames, and the closing comment, with no image after it, gets a fourth
  // of its own.
  EXPECT_EQ(Load(file).Frames(), 4);
}

}  // namespace
}  // namespace pixolo::test
