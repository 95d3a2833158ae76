// Stepping through an animation in any order shows each frame exactly as the
// painter shows it, without playing the pass from its start for every step;
// and a painter that goes on from a composed frame shows what an
// uninterrupted run shows from there.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "gif/render/GIFComposition.h"
#include "gif/render/GIFFrameSeeker.h"
#include "tests/gif/render/PainterSupport.h"

namespace pixolo::test {
namespace {

const auto* const kUnit = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

constexpr int kScreen = 6;
constexpr int kClear = 7;

using Frames = std::vector<std::unique_ptr<TBitmap>>;

std::unique_ptr<TBitmap> CopyOf(const TBitmap& bitmap) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(&bitmap);
  return copy;
}

// n overlapping frames with a transparent pixel in every third place, each
// with its disposal method from disposals (repeated).
TGifLayout Overlapping(int n, const std::vector<int>& disposals, int loop = -1) {
  const TRect places[] = {Bounds(0, 0, 4, 4), Bounds(2, 2, 4, 4), Bounds(1, 3, 3, 2), Bounds(3, 0, 3, 3),
                          Bounds(0, 0, 6, 6)};
  TGifLayout layout{kScreen, kScreen, BasicColors(), 5, {}};
  for (int i = 0; i < n; ++i) {
    const TRect r = places[i % 5];
    Bytes pixels(static_cast<std::size_t>(r.Width() * r.Height()));
    for (std::size_t p = 0; p < pixels.size(); ++p)
      pixels[p] = p % 3 == 1 ? kClear : static_cast<std::uint8_t>(i % 6 + 1);
    TFrameLayout frame = Frame(r.Left, r.Top, r.Width(), r.Height(), pixels)
                             .WithDisposal(disposals[static_cast<std::size_t>(i) % disposals.size()])
                             .WithTransparent(kClear)
                             .WithDelay(1);
    if (i == 0 && loop >= 0) frame = frame.WithLoop(loop);
    layout.Frames.push_back(frame);
  }
  return layout;
}

// What the painter shows after each frame, over a canvas of colour
// background, with the picture's own paint flags: one pass, or all passes.
Frames PainterFrames(TGIFImage& gif, TColor background, bool allPasses = false) {
  Frames shown;
  gif.OnFrameShown = [&](TObject* sender) {
    shown.push_back(CopyOf(static_cast<TGIFPainter*>(sender)->Target().Target()));
  };
  auto canvas = FilledBitmap(gif.Width(), gif.Height(), background);
  TGIFPaintFlags flags = gif.PaintFlags;
  if (!allPasses) flags.Exclude(gpRepeat);
  EXPECT_TRUE(PlayToEnd(gif, canvas->Canvas(), flags));
  gif.OnFrameShown = nullptr;
  return shown;
}

void ExpectSamePixels(const TBitmap& actual, const TBitmap& expected) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      ASSERT_EQ(actual.PixelColor(x, y), expected.PixelColor(x, y)) << "at " << x << ", " << y;
}

TEST(GIFFrameSeeker, EveryFrameInAnyOrderIsThePaintersFrame) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  const std::vector<int> order{3, 1, 0, 2, 3, 2, 0, 1};
  for (bool transparent : {true, false}) {
    for (int code = 0; code < 4 * 4 * 4; ++code) {
      const std::vector<int> disposals{code % 4, code / 4 % 4, code / 16, fdKeep};
      SCOPED_TRACE(testing::Message() << "transparency " << transparent << ", disposals " << disposals[0]
                                      << disposals[1] << disposals[2]);
      auto gif = MakeGif(Overlapping(4, disposals));
      gif->PaintFlags = Flags({gpThreaded, gpAnimated});
      if (transparent) gif->PaintFlags.Include(gpTransparency);
      const Frames expected = PainterFrames(*gif, clBlack);
      ASSERT_EQ(expected.size(), 4u);
      TGIFFrameSeeker seeker(*gif, clBlack);
      for (const int index : order) {
        SCOPED_TRACE(index);
        ExpectSamePixels(seeker.Show(index), *expected[static_cast<std::size_t>(index)]);
        EXPECT_EQ(seeker.Index(), index);
      }
    }
  }
  ASSERT_TRUE(DrainPainters());
}

TEST(GIFFrameSeeker, GoingBackComposesFromTheLastCheckpointNotFromTheStart) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  auto gif = MakeGif(Overlapping(40, {fdKeep, fdRestoreBackground, fdRestorePrevious, fdKeep, fdKeep}));
  const Frames expected = PainterFrames(*gif, clWhite);
  TGIFFrameSeeker seeker(*gif, clWhite);
  ASSERT_EQ(seeker.FrameCount(), 40);
  ASSERT_EQ(seeker.Interval(), TGIFFrameSeeker::kMinInterval);
  seeker.Show(39);
  EXPECT_EQ(seeker.FramesComposed(), 40);
  for (int index = 38; index >= 0; --index) {
    const int before = seeker.FramesComposed();
    ExpectSamePixels(seeker.Show(index), *expected[static_cast<std::size_t>(index)]);
    EXPECT_LE(seeker.FramesComposed() - before, seeker.Interval()) << index;
  }
  // Forwards again, one at a time: one frame each.
  for (int index = 1; index < 40; ++index) {
    const int before = seeker.FramesComposed();
    ExpectSamePixels(seeker.Show(index), *expected[static_cast<std::size_t>(index)]);
    EXPECT_EQ(seeker.FramesComposed() - before, 1);
  }
  ASSERT_TRUE(DrainPainters());
}

TEST(GIFFrameSeeker, TheCheckpointsStayWithinTheirBudget) {
  auto gif = MakeGif(Overlapping(100, {fdKeep, fdRestoreBackground}));
  // Room for three checkpoints of display and composition: 100 frames need
  // an interval of 34.
  const std::int64_t oneCheckpoint = 2 * std::int64_t{kScreen} * 4 * kScreen;
  TGIFFrameSeeker seeker(*gif, clWhite, 3 * oneCheckpoint);
  EXPECT_EQ(seeker.Interval(), 34);
}

TEST(GIFFrameSeeker, AnEmptyFrameEndsThePass) {
  auto gif = MakeGif(Overlapping(4, {fdKeep}));
  gif->FrameList().FrameAt(2)->SetFrameWidth(0);  // a frame without pixels
  ASSERT_TRUE(gif->FrameList().FrameAt(2)->IsEmpty());
  TGIFFrameSeeker seeker(*gif, clWhite);
  EXPECT_EQ(seeker.FrameCount(), 2);
  seeker.Show(3);
  EXPECT_EQ(seeker.Index(), -1) << "nothing to show past the pass";
}

// The painter goes on from frame k of a seeker: what it shows then is what a
// run from the start shows from frame k + 1 on, and its next pass starts at
// the first frame again.
TEST(GIFFrameSeeker, APainterGoesOnFromAComposedFrame) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  for (int k : {0, 3, 5}) {
    SCOPED_TRACE(k);
    auto gif = MakeGif(Overlapping(6, {fdKeep, fdRestorePrevious, fdRestoreBackground}, 2));
    gif->PaintFlags = Flags({gpThreaded, gpAnimated, gpTransparency, gpRepeat});
    // An uninterrupted run: the loop's two passes, twelve frames.
    const Frames run = PainterFrames(*gif, clWhite, true);
    ASSERT_EQ(run.size(), 12u);

    TGIFFrameSeeker seeker(*gif, clWhite);
    seeker.Show(k);
    Frames shown;
    bool ended = false;
    gif->OnFrameShown = [&](TObject* sender) {
      shown.push_back(CopyOf(static_cast<TGIFPainter*>(sender)->Target().Target()));
    };
    gif->OnAnimationEnd = [&](TObject*) { ended = true; };
    gif->ContinueAnimation(k, seeker.Shown(), seeker.Composition(), false);
    ASSERT_NE(gif->ViewPainter(), nullptr);
    EXPECT_EQ(gif->ViewPainter()->ShownFrame(), k);
    ExpectSamePixels(*gif->ScreenBitmap(), *run[static_cast<std::size_t>(k)]);
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    // The rest of this pass, then the second pass whole.
    ASSERT_EQ(shown.size(), run.size() - static_cast<std::size_t>(k) - 1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSamePixels(*shown[i], *run[static_cast<std::size_t>(k) + 1 + i]);
    }
    gif->OnFrameShown = nullptr;
    gif->OnAnimationEnd = nullptr;
    ASSERT_TRUE(DrainPainters());
  }
}

TEST(GIFFrameSeeker, AHeldPainterWaitsForResume) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  auto gif = MakeGif(Overlapping(4, {fdKeep}));
  gif->PaintFlags = Flags({gpThreaded, gpAnimated, gpTransparency});
  TGIFFrameSeeker seeker(*gif, clWhite);
  seeker.Show(1);
  int frames = 0;
  gif->OnFrameShown = [&](TObject*) { ++frames; };
  gif->ContinueAnimation(1, seeker.Shown(), seeker.Composition(), true);
  ASSERT_NE(gif->ViewPainter(), nullptr);
  PumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(frames, 0);
  gif->ResumePainters();
  EXPECT_TRUE(PumpUntil([&] { return gif->ViewPainter() == nullptr; }));
  EXPECT_EQ(frames, 2);
  gif->OnFrameShown = nullptr;
  ASSERT_TRUE(DrainPainters());
}

}  // namespace
}  // namespace pixolo::test
