// The frame cache: bitmaps of the frames shown longest ago go once the kept
// ones pass the budget, and come back from the indexes pixel for pixel; in
// the window, a long animation keeps no more than the budget while it plays.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "gif/PixoloGIF.h"
#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "viewer/FrameCache.h"
#include "viewer/Image.h"
#include "viewer/uGifForm.h"

// After the canvas, which these fixtures use without including it.
#include "tests/support/GifFixtures.h"

namespace pixolo {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// frames frames of width x height, each its own pattern of the eight basic
// colours; every third has a transparent colour, which its pattern uses.
test::TGifLayout Patterned(int frames, int width, int height, int delay = 0) {
  test::TGifLayout layout{width, height, test::BasicColors(), 0, {}};
  for (int i = 0; i < frames; ++i) {
    Bytes pixels(static_cast<std::size_t>(width * height));
    for (int p = 0; p < width * height; ++p)
      pixels[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>((p / (i + 1) + i) % 8);
    auto frame = test::Frame(0, 0, width, height, std::move(pixels)).WithDelay(delay).WithDisposal(1);
    if (i % 3 == 2) frame = frame.WithTransparent(i % 8);
    if (i == 0) frame = frame.WithLoop(0);
    layout.Frames.push_back(std::move(frame));
  }
  return layout;
}

std::vector<TColor> Pixels(const TBitmap* bitmap) {
  std::vector<TColor> colors;
  if (bitmap == nullptr) return colors;
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < bitmap->Width(); ++x) colors.push_back(bitmap->PixelColor(x, y));
  return colors;
}

int FramesWithBitmaps(TGIFImage& gif) {
  const std::unique_lock lock(gif.RenderLock());
  int count = 0;
  for (int i = 0; i < gif.FrameList().ItemCount(); ++i) count += gif.FrameList().FrameAt(i)->HasFrameBitmap();
  return count;
}

TEST(FrameCache, KeepsTheFramesShownLastWithinItsBudgetAndRebuildsTheOthersExactly) {
  constexpr int kFrames = 20;
  const auto gif = test::MakeGif(Patterned(kFrames, 16, 16));
  // An 8-bit 16 x 16 bitmap is 256 bytes, a mask 64: room for five frames.
  TFrameCache cache(5 * 256 + 64);
  cache.Attach(gif.get());
  std::vector<std::vector<TColor>> bitmaps(kFrames);
  std::vector<std::vector<TColor>> masks(kFrames);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kFrames; ++i) {
      TGIFSubImage& frame = *gif->FrameList().FrameAt(i);
      const bool masked = frame.MaskAvailable();
      EXPECT_EQ(masked, i % 3 == 2);
      const auto bitmap = Pixels(frame.RenderedBitmap());
      const auto mask = Pixels(frame.MaskHandle());
      if (round == 0) {
        bitmaps[static_cast<std::size_t>(i)] = bitmap;
        masks[static_cast<std::size_t>(i)] = mask;
      } else {
        // Dropped in the round before and made again from the indexes.
        EXPECT_EQ(bitmap, bitmaps[static_cast<std::size_t>(i)]) << "frame " << i;
        EXPECT_EQ(mask, masks[static_cast<std::size_t>(i)]) << "frame " << i;
      }
      cache.Shown(i);
      EXPECT_LE(cache.KeptBytes(), cache.Budget());
      EXPECT_LE(FramesWithBitmaps(*gif), 5);
      EXPECT_TRUE(frame.HasFrameBitmap()) << "the frame on show keeps its bitmap";
    }
  }
  EXPECT_FALSE(gif->FrameList().FrameAt(0)->HasFrameBitmap());
  // A frame shown again moves to the end: it outlasts the ones shown before it.
  cache.Shown(15);
  cache.Shown(0);
  gif->FrameList().FrameAt(0)->RenderedBitmap();
  EXPECT_TRUE(gif->FrameList().FrameAt(15)->HasFrameBitmap());
  EXPECT_FALSE(gif->FrameList().FrameAt(16)->HasFrameBitmap());
}

TEST(FrameCache, AnAnimationThatFitsKeepsEveryBitmap) {
  const auto gif = test::MakeGif(Patterned(6, 16, 16));
  TFrameCache cache;
  cache.Attach(gif.get());
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 6; ++i) {
      gif->FrameList().FrameAt(i)->RenderedBitmap();
      cache.Shown(i);
    }
  EXPECT_EQ(FramesWithBitmaps(*gif), 6);
  // Frames drawn for another reason (composing a frame to step to) go, but
  // not those kept for being shown.
  const auto other = test::MakeGif(Patterned(6, 16, 16));
  TFrameCache partial;
  partial.Attach(other.get());
  for (int i = 0; i < 6; ++i) other->FrameList().FrameAt(i)->RenderedBitmap();
  partial.Shown(4);
  partial.DropUnlisted();
  EXPECT_EQ(FramesWithBitmaps(*other), 1);
  EXPECT_TRUE(other->FrameList().FrameAt(4)->HasFrameBitmap());
}

// In the window: an animation of 150 frames of 4000 x 30 has 18 MB of frame
// bitmaps, more than the cache keeps; once it has played a budget's worth of
// frames the kept ones stay within the budget.
TEST(FrameCache, TheWindowKeepsALongAnimationWithinTheBudget) {
  constexpr int kFrames = 150;
  test::TTestFolder folder;
  const Bytes bytes = test::EncodeGif(Patterned(kFrames, 4000, 30, 1));
  folder.Write("long.gif", std::string(bytes.begin(), bytes.end()));
  test::TFakeServices services;
  auto form = std::make_unique<TGifForm>(services, std::vector<std::string>{folder.File("long.gif")});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  auto* gif = dynamic_cast<TGIFImage*>(form->theImage->Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  const TFrameCache* cache = form->Animation().FrameCache();
  ASSERT_NE(cache, nullptr);
  const std::int64_t frameBytes = 4000 * 30;
  const auto spinUntil = [](const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(1ms);
    }
    return done();
  };
  // The cache fills as the frames are shown: a budget's worth of them.
  ASSERT_TRUE(spinUntil([&] { return cache->KeptBytes() > cache->Budget() - 2 * frameBytes; }, 60s));
  const int playing = FramesWithBitmaps(*gif);
  // From then on, for more than a loop, it never holds more.
  const auto watchUntil = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < watchUntil) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_LE(cache->KeptBytes(), cache->Budget());
    // The frame the painter made ahead may be there beside the kept ones.
    ASSERT_LE(FramesWithBitmaps(*gif) * frameBytes, cache->Budget() + 2 * frameBytes);
  }
  EXPECT_LE(FramesWithBitmaps(*gif), playing + 2);
  EXPECT_TRUE(services.Errors.empty());
  form.reset();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

}  // namespace
}  // namespace pixolo
