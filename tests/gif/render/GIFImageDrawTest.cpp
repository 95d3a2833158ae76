// TGIFImage's drawing and its control of painters: still pictures, the screen
// bitmap, one painter per view, holding and releasing, stopping with and
// without the application's quit request, destruction while painters run,
// and handing the picture to a bitmap.
#include <gtest/gtest.h>

#include "tests/gif/render/PainterSupport.h"
#include "toolkit/Canvas.h"

namespace pixolo::test {
namespace {

const auto* const kUnit = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

// Two or more 4 x 4 frames; frame i is solid colour i + 1, except that its
// top-left pixel is transparent (index 7).
std::unique_ptr<TGIFImage> Animation(int frames, int delay, int loopCount = -1) {
  TGifLayout layout{4, 4, BasicColors(), 0, {}};
  for (int i = 0; i < frames; ++i) {
    Bytes pixels = Solid(4, 4, i % 6 + 1);
    pixels[0] = 7;
    TFrameLayout frame = Frame(0, 0, 4, 4, pixels).WithDelay(delay).WithTransparent(7);
    if (i == 0 && loopCount >= 0) frame = frame.WithLoop(loopCount);
    layout.Frames.push_back(frame);
  }
  return MakeGif(layout);
}

TEST(Draw, StillPicturesAreDrawnStraightFromTheFirstFrame) {
  struct Case {
    int frames;
    bool animated;
  };
  for (const Case c : {Case{1, true}, Case{3, false}}) {
    auto gif = Animation(c.frames, 10);
    if (!c.animated) gif->PaintFlags.Exclude(gpAnimated);
    for (TColor background : {clWhite, clBlack}) {
      auto canvas = FilledBitmap(8, 8, background);
      gif->Draw(canvas->Canvas(), Rect(0, 0, 8, 8));
      EXPECT_EQ(canvas->PixelColor(0, 0), background);  // transparent, scaled 2x
      EXPECT_EQ(canvas->PixelColor(1, 1), background);
      EXPECT_EQ(canvas->PixelColor(2, 2), clRed);
      EXPECT_EQ(canvas->PixelColor(7, 7), clRed);
    }
    EXPECT_EQ(gif->PainterList().Count(), 0u);
    EXPECT_EQ(gif->ScreenBitmap(), nullptr);
    EXPECT_EQ(TGIFPainter::LivePainters(), 0);
  }
}

TEST(Draw, AnAnimationStartsOnePainterAndRepaintsCopyTheScreenBitmap) {
  auto gif = Animation(3, 500);
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(4, 4, clWhite);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  ASSERT_NE(gif->ViewPainter(), nullptr);
  ASSERT_NE(gif->ScreenBitmap(), nullptr);
  EXPECT_TRUE(gif->ViewPainter()->HasPainted());
  EXPECT_EQ(canvas->PixelColor(1, 1), clRed);  // the first frame is on screen when Draw returns
  EXPECT_EQ(canvas->PixelColor(0, 0), clWhite);

  auto other = FilledBitmap(4, 4, clBlack);
  gif->Draw(other->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(gif->PainterList().Count(), 1u);
  EXPECT_EQ(log.Count("start"), 1u);
  // The background under transparent pixels is the one captured at the start.
  EXPECT_EQ(other->PixelColor(0, 0), clWhite);
  EXPECT_EQ(other->PixelColor(3, 3), clRed);
  gif.reset();
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, TiledScreenBitmapRepeatsPastTheRectangle) {
  // A 10 x 10 picture whose pixel (x, y) is colour (x + y) % 6 + 1, in two frames.
  Bytes pixels(100);
  for (int i = 0; i < 100; ++i)
    pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i % 10 + i / 10) % 6 + 1);
  auto gif = MakeGif({10,
                      10,
                      BasicColors(),
                      0,
                      {Frame(0, 0, 10, 10, pixels).WithDelay(500), Frame(0, 0, 1, 1, Solid(1, 1, 1))}});
  gif->PaintFlags.Include(gpTiled);
  auto canvas = FilledBitmap(40, 30, clBlack);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 25, 15));
  gif->Draw(canvas->Canvas(), Rect(0, 0, 25, 15));  // the repaint shows the screen bitmap
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Three columns and two rows of copies, the last ones reaching past 25 x 15.
      const bool covered = x < 30 && y < 20;
      const TColor expected =
          covered ? ColorOf(BasicColors()[static_cast<std::size_t>((x % 10 + y % 10) % 6 + 1)]) : clBlack;
      ASSERT_EQ(canvas->PixelColor(x, y), expected) << x << "," << y;
    }
  gif.reset();
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, HoldingPaintersFreezesThePictureAndReleasingContinues) {
  auto gif = Animation(6, 5, 0);  // 60 ms a frame, for ever
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(4, 4, clWhite);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  ASSERT_TRUE(PumpUntil([&] { return log.Count("shown") >= 2; }));
  gif->SuspendPainters();
  // A step already handed over may still run; after that nothing moves.
  PumpUntil([] { return false; }, 100ms);
  const std::size_t held = log.Count("shown");
  const int frame = gif->ViewPainter()->FrameIndex();
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  const TColor frozen = canvas->PixelColor(2, 2);
  PumpUntil([] { return false; }, 400ms);
  EXPECT_EQ(log.Count("shown"), held);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(canvas->PixelColor(2, 2), frozen);

  gif->ResumePainters();
  ASSERT_TRUE(PumpUntil([&] { return log.Count("shown") >= held + 2; }));
  const auto shown = Filtered(log.Lines(), {"shown"});
  EXPECT_EQ(shown[held], "shown " + std::to_string(frame));  // it goes on from where it stopped
  gif.reset();
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, StoppingAHeldPainterReleasesIt) {
  auto gif = Animation(3, 5, 0);
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(4, 4, clWhite);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  gif->SuspendPainters();
  const auto start = std::chrono::steady_clock::now();
  gif->StopPainters();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(gif->PainterList().Count(), 0u);
  EXPECT_EQ(gif->ViewPainter(), nullptr);
  EXPECT_EQ(gif->ScreenBitmap(), nullptr);
  EXPECT_EQ(log.Count("end"), 0u);
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, DestroyingThePictureWhileItsPainterWaitsEndsPromptly) {
  for (bool held : {false, true}) {
    auto gif = Animation(3, 500);  // six seconds a frame
    auto canvas = FilledBitmap(4, 4, clWhite);
    gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
    TGIFPainter* other = nullptr;  // a second painter of another caller
    auto second = FilledBitmap(4, 4, clWhite);
    gif->CreatePainter(&other, second->Canvas(), gif->PaintFlags, Rect(0, 0, 4, 4));
    other->ResumePainting();
    std::this_thread::sleep_for(20ms);
    if (held) gif->SuspendPainters();
    const auto start = std::chrono::steady_clock::now();
    gif.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(other, nullptr);  // its slot was cleared by its clean-up
    EXPECT_TRUE(DrainPainters());
  }
}

TEST(Draw, ANewBackgroundShowsInStillPicturesOnly) {
  auto animated = Animation(2, 500);
  auto still = Animation(1, 0);
  auto canvas = FilledBitmap(4, 4, clWhite);
  animated->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  canvas->Canvas().Brush().Color = clBlack;
  canvas->Canvas().FillRect(Rect(0, 0, 4, 4));
  animated->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(canvas->PixelColor(0, 0), clWhite);
  canvas->Canvas().FillRect(Rect(0, 0, 4, 4));
  still->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(canvas->PixelColor(0, 0), clBlack);
  animated.reset();
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, WithoutThreadsDrawReturnsWhenTheAnimationHasPlayed) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  auto gif = Animation(3, 10, 0);  // loops for ever: played once synchronously
  gif->PaintFlags.Exclude(gpThreaded);
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(4, 4, clWhite);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(Filtered(log.Lines(), {"shown", "end"}),
            (std::vector<std::string>{"shown 0", "shown 1", "shown 2", "end -1"}));
  EXPECT_EQ(gif->ViewPainter(), nullptr);
  EXPECT_EQ(gif->PainterList().Count(), 0u);
  ASSERT_NE(gif->ScreenBitmap(), nullptr);  // it keeps the last frame and is shown from now on
  EXPECT_EQ(gif->ScreenBitmap()->PixelColor(2, 2), kBlue);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(canvas->PixelColor(2, 2), kBlue);
  EXPECT_EQ(log.Count("start"), 1u);
}

TEST(Draw, UnbufferedPaintersPaintOnTheCanvasAndMoveWithIt) {
  auto gif = Animation(3, 500);
  gif->PaintFlags.Include(gpUnbuffered);
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(8, 8, clWhite);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  ASSERT_TRUE(PumpUntil([&] { return log.Count("shown") == 1; }));
  EXPECT_EQ(canvas->PixelColor(2, 2), clRed);
  EXPECT_EQ(gif->ScreenBitmap(), nullptr);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));  // same place: left alone
  EXPECT_EQ(log.Count("start"), 1u);
  TGIFPainter* first = gif->ViewPainter();
  gif->Draw(canvas->Canvas(), Rect(4, 4, 8, 8));  // elsewhere: stopped, and a new one
  ASSERT_TRUE(PumpUntil([&] { return log.Count("start") == 2; }));
  EXPECT_NE(gif->ViewPainter(), nullptr);
  EXPECT_EQ(gif->PainterList().Count(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return log.Count("shown") == 2; }));
  EXPECT_EQ(canvas->PixelColor(6, 6), clRed);
  (void)first;
  gif.reset();
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, AQuitRequestDuringTheFirstFrameWaitIsPostedAgain) {
  auto gif = Animation(3, 500);
  auto canvas = FilledBitmap(4, 4, clWhite);
  PostQuitMessage(5);
  gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  int exitCode = 0;
  ASSERT_TRUE(TakeQuitMessage(exitCode));
  EXPECT_EQ(exitCode, 5);
  EXPECT_EQ(gif->PainterList().Count(), 1u);  // the painter goes on
  gif.reset();
  EXPECT_FALSE(TakeQuitMessage(exitCode));
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, StopPaintersLetsPaintersGoAtOnceOnAQuitRequestAndPostsItAgain) {
  for (bool viaViewPainter : {false, true}) {
    auto gif = Animation(3, 500);
    auto canvas = FilledBitmap(4, 4, clWhite);
    gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
    ASSERT_EQ(gif->PainterList().Count(), 1u);
    PostQuitMessage(9);
    if (viaViewPainter) {
      gif->StopViewPainter();  // returns at once; the quit request stays with the application
      int exitCode = 0;
      ASSERT_TRUE(TakeQuitMessage(exitCode));
      EXPECT_EQ(exitCode, 9);
      PostQuitMessage(9);
    }
    gif.reset();  // StopPainters takes the request: the painter is detached, the picture goes
    int exitCode = 0;
    ASSERT_TRUE(TakeQuitMessage(exitCode));
    EXPECT_EQ(exitCode, 9);
    EXPECT_TRUE(DrainPainters());
  }
}

TEST(Draw, KilledPaintersNeverTouchTheirPictureAgain) {
  // Large frames, no waits: the painter's thread is busy building frame
  // bitmaps when the picture lets it go and is destroyed.
  TGifLayout layout{300, 300, BasicColors(), 0, {}};
  for (int i = 0; i < 6; ++i)
    layout.Frames.push_back(Frame(0, 0, 300, 300, Solid(300, 300, i + 1)).WithDisposal(2));
  const Bytes bytes = EncodeGif(layout);
  for (int round = 0; round < 20; ++round) {
    auto gif = LoadGif(bytes);
    gif->SpeedPercent = -1;
    gif->PaintFlags.Include(gpRepeatForever);
    auto canvas = FilledBitmap(300, 300, clWhite);
    gif->Draw(canvas->Canvas(), Rect(0, 0, 300, 300));
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
    gif->KillThreadedPainters();
    EXPECT_EQ(gif->PainterList().Count(), 0u);
    EXPECT_EQ(gif->ViewPainter(), nullptr);
    gif.reset();
  }
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, APainterNeverStartedIsStartedToEndWhenStopped) {
  auto gif = Animation(3, 10);
  auto canvas = FilledBitmap(4, 4, clWhite);
  TGIFPainter* painter = nullptr;
  gif->CreatePainter(&painter, canvas->Canvas(), gif->PaintFlags, Rect(0, 0, 4, 4));
  ASSERT_NE(painter, nullptr);
  ASSERT_FALSE(painter->Started());
  gif.reset();
  EXPECT_EQ(painter, nullptr);
  EXPECT_TRUE(DrainPainters());
}

TEST(Draw, EmptyPicturesAndRectanglesStartNothing) {
  TGIFImage empty;
  auto canvas = FilledBitmap(4, 4, clWhite);
  empty.Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  auto gif = Animation(2, 10);
  TGIFPainter* painter = reinterpret_cast<TGIFPainter*>(&canvas);  // cleared by the call
  EXPECT_EQ(gif->CreatePainter(&painter, canvas->Canvas(), gif->PaintFlags, Rect(2, 2, 2, 4)), nullptr);
  EXPECT_EQ(painter, nullptr);
  EXPECT_EQ(empty.RenderScreenBitmap(), nullptr);
  EXPECT_EQ(gif->PainterList().Count(), 0u);
}

// --- the screen bitmap and assignment --------------------------------------------------

class TPlainPersistent : public TPersistent {};

TEST(ScreenBitmap, RenderedFromTheFirstFrameAndAssignedToBitmaps) {
  // A full-size first frame: a copy of its bitmap (8 bits, its colour table).
  auto full = Animation(2, 10);
  TBitmap* screen = full->RenderScreenBitmap();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->StorageFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(screen->PixelColor(0, 0), ColorOf(BasicColors()[7]));  // without transparency: index 7
  EXPECT_EQ(screen->PixelColor(1, 0), clRed);
  EXPECT_EQ(full->RenderScreenBitmap(), screen);

  // A smaller first frame is drawn into a picture of the logical screen's size.
  auto small = MakeGif({4, 3, BasicColors(), 0, {Frame(1, 1, 2, 1, Solid(2, 1, 2))}});
  TBitmap copy;
  copy.Assign(small.get());
  ASSERT_EQ(copy.Width(), 4);
  ASSERT_EQ(copy.Height(), 3);
  EXPECT_EQ(copy.PixelColor(1, 1), kGreen);
  EXPECT_EQ(copy.PixelColor(0, 0), clBlack);
  EXPECT_NE(small->ScreenBitmap(), &copy);

  TPlainPersistent plain;
  try {
    plain.Assign(small.get());
    FAIL() << "assigned";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), "TGIFImage kann nicht zu  TPlainPersistent zugewiesen werden");
  }
}

}  // namespace
}  // namespace pixolo::test
