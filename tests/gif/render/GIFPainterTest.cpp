// The animation painter: the timing arithmetic, passes and loop counts, the
// five events, stopping, holding, failures and the quit request, in both modes.
// A clock the tests control makes the waits exact and instant; the few tests on
// real time allow generous margins.
#include <gtest/gtest.h>

#include "gif/render/PainterClock.h"
#include "tests/gif/render/PainterSupport.h"
#include "toolkit/Messages.h"

namespace pixolo::test {
namespace {

// Plays small generated GIFs and checks what the painter did by comparing lines of text. Event
// handlers write lines such as "shown 1" into a TLog, and a fake clock given the same log adds its
// waits and sleeps, so one list shows the order of both. Handlers are installed before the run,
// and a test that needs its own handler assigns it after LogEvents, replacing the logging one.
// Threaded runs are followed by pumping on the test's thread, and the caller's painter pointer
// turning null marks the painter's end. The tests on real time measure only upper bounds.
const auto* const kUnit = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

// --- timing arithmetic ------------------------------------------------------------------

TEST(PainterTiming, NextFrameWait) {
  // The expected waits follow delay * 1200 / speed, less half of (elapsed - lastWait). For delay
  // 10, speed 100, elapsed 140 and lastWait 120 that is 120 - 20 / 2 = 110. The result, correction
  // included, becomes the next lastWait, so a deficit is carried on. At speed 0 or below the
  // formula is not used and lastWait keeps its old value.
  struct Case {
    int delay, speed;
    bool threaded;
    int elapsed, lastWait;  // since the previous wait started; its planned length
    int expectedWait, expectedLastWait;
  };
  const Case cases[] = {
      {25, 100, true, 120, 120, 300, 300},  // on time: 25 units of 12 ms
      {10, 100, true, 300, 300, 120, 120},
      {3, 100, true, 0, 0, 36, 36},
      {10, 200, true, 0, 0, 60, 60},
      {10, 50, true, 0, 0, 240, 240},
      {10, 70, true, 0, 0, 171, 171},             // 12000 / 70 = 171.4, rounded
      {3, 80, false, 0, 0, 45, 45},               // 3600 / 80
      {10, 100, true, 140, 120, 110, 110},        // 20 ms late: half of it comes off
      {10, 100, true, 117, 120, 121, 121},        // -3 / 2 truncates to -1
      {10, 100, true, 10120, 120, -4880, -4880},  // after a pause of 10 s
      {10, 0, true, 50, 120, -1, 120},            // speed 0, threaded: no time-out
      {10, -5, true, 50, 120, -1, 120},           // negative: the same value, not waited on
      {10, 0, false, 50, 120, 12000, 120},        // synchronous: DelayCeiling x 12 ms
      {5000, 100, true, 0, 0, 60000, 60000},      // no ceiling in threaded mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay << " " << c.speed << " " << c.elapsed);
    // The mark lies 256 ms before the 32-bit clock's wrap. An elapsed time of 300 gives a now of
    // 44, so the elapsed time comes out right only when it is taken as an unsigned 32-bit
    // difference.
    TFrameTiming timing{0xFFFFFF00u, c.lastWait};  // the clock wraps during some cases
    const std::uint32_t now = timing.WaitMark + static_cast<std::uint32_t>(c.elapsed);
    EXPECT_EQ(NextFrameWait(timing, c.delay, c.speed, c.threaded, now), c.expectedWait);
    EXPECT_EQ(timing.LastWait, c.expectedLastWait);
    // The mark moves to now in every case, also when no timed wait results, so the next call
    // measures from here.
    EXPECT_EQ(timing.WaitMark, now);
  }
}

// Delays are in units of 12 ms. A delay of 0, or a frame without a control block, counts as 10
// units, and 1 and 2 are raised to 3. The ceiling of 1000 units holds for synchronous painting
// only, where 65535 also becomes 1000.
TEST(PainterTiming, EffectiveFrameDelay) {
  struct Case {
    int delay;
    bool control, threaded;
    int expected;
  };
  const Case cases[] = {{0, true, true, 10},       {7, false, true, 10},      {1, true, true, 3},
                        {2, true, false, 3},       {3, true, true, 3},        {25, true, true, 25},
                        {5000, true, true, 5000},  {5000, true, false, 1000}, {1000, true, false, 1000},
                        {65535, true, false, 1000}};
  for (const Case& c : cases)
    EXPECT_EQ(EffectiveFrameDelay(c.delay, c.control, c.threaded), c.expected) << c.delay;
}

// --- passes, loops and events -------------------------------------------------------------

// frameCount frames of 2 x 2, each a solid colour, delays as given; a looping
// extension with loopCount in front of frame loopFrame when loopCount >= 0.
std::unique_ptr<TGIFImage> Animation(std::vector<int> delays, int loopCount = -1, int loopFrame = 0) {
  TGifLayout layout{2, 2, BasicColors(), 0, {}};
  for (std::size_t i = 0; i < delays.size(); ++i) {
    // Colours run through indexes 1 to 7 and then start again, so neighbouring frames always
    // differ and frame 0 is index 1, red.
    TFrameLayout frame = Frame(0, 0, 2, 2, Solid(2, 2, static_cast<int>(i % 7) + 1)).WithDelay(delays[i]);
    // A count of 0 still writes the extension, and the painter takes it as looping for ever. Only
    // a negative count leaves it out.
    if (loopCount >= 0 && static_cast<int>(i) == loopFrame) frame = frame.WithLoop(loopCount);
    layout.Frames.push_back(frame);
  }
  return MakeGif(layout);
}

// Drops the "start" and "due" lines, so expectations on passes stay short. Tests that care about
// those lines read log.Lines() themselves.
std::vector<std::string> Shown(TLog& log) {
  return Filtered(log.Lines(), {"shown", "repeat", "end"});
}

// Stops the painter once it has shown `frames` frames.
void StopAfter(TGIFImage& image, TLog& log, std::size_t frames) {
  // Replaces the handler LogEvents installed, so it has to be set after LogEvents and must write
  // the "shown" line itself. The line is added before counting, so the current frame is included:
  // with 9, the stop comes from within the ninth frame's handler. The log is held by reference and
  // must outlive the run.
  image.OnFrameShown = [&log, frames](TObject* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    log.Add("shown " + std::to_string(painter->FrameIndex()));
    if (log.Count("shown") >= frames) painter->StopPainting();
  };
}

// A loop count is the total number of passes, so 3 gives three passes with two "repeat" lines
// between them. The number after "repeat" is the frame the next pass starts with: with the
// extension on frame 2 and a count of 2, the second pass shows frame 2 alone.
TEST(PainterPasses, LoopCountsAndRepeatFlags) {
  struct Case {
    const char* name;
    int loopCount, loopFrame;
    bool forever, threaded;
    std::vector<std::string> expected;  // shown / repeat / end lines
  };
  const std::vector<std::string> onePass{"shown 0", "shown 1", "shown 2", "end -1"};
  const Case cases[] = {
      {"no looping extension", -1, 0, false, true, onePass},
      {"no looping extension, synchronous", -1, 0, false, false, onePass},
      {"three passes",
       3,
       0,
       false,
       true,
       {"shown 0", "shown 1", "shown 2", "repeat 0", "shown 0", "shown 1", "shown 2", "repeat 0", "shown 0",
        "shown 1", "shown 2", "end -1"}},
      {"three passes, synchronous",
       3,
       0,
       false,
       false,
       {"shown 0", "shown 1", "shown 2", "repeat 0", "shown 0", "shown 1", "shown 2", "repeat 0", "shown 0",
        "shown 1", "shown 2", "end -1"}},
      {"loop for ever, synchronous: once", 0, 0, false, false, onePass},
      {"later passes start at the looping frame",
       2,
       2,
       false,
       true,
       {"shown 0", "shown 1", "shown 2", "repeat 2", "shown 2", "end -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPainterClock clock(std::make_shared<TFakeClock>());
    auto gif = Animation({10, 10, 10}, c.loopCount, c.loopFrame);
    TLog log;
    LogEvents(*gif, log);
    auto canvas = FilledBitmap(2, 2, clWhite);
    // gpRepeat is set in every case, so only the loop count and the threading mode decide how many
    // passes there are.
    TGIFPaintFlags flags = Flags({gpAnimated, gpRepeat, gpTransparency});
    if (c.threaded) flags.Include(gpThreaded);
    if (c.forever) flags.Include(gpRepeatForever);
    ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), flags));
    EXPECT_EQ(Shown(log), c.expected);
    const auto lines = log.Lines();
    // Shown filters the start line out, so its place ahead of everything else is checked here on
    // the unfiltered log.
    EXPECT_EQ(lines.front(), "start 0");
  }
  ASSERT_TRUE(DrainPainters());
}

// The four cases are the ways to an endless run: a loop count of 0 in threaded mode, or
// gpRepeatForever, which overrides a finite count, works without a looping extension and also
// holds for synchronous painting.
TEST(PainterPasses, EndlessLoopsRunUntilStopped) {
  struct Case {
    int loopCount;
    bool forever, threaded;
  };
  for (const Case c :
       {Case{0, false, true}, Case{2, true, true}, Case{0, true, false}, Case{-1, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.loopCount << c.forever << c.threaded);
    ScopedPainterClock clock(std::make_shared<TFakeClock>());
    auto gif = Animation({10, 10}, c.loopCount);
    TLog log;
    LogEvents(*gif, log);
    // Without this handler no case would end. It must follow LogEvents, whose "shown" handler it
    // replaces.
    StopAfter(*gif, log, 9);
    auto canvas = FilledBitmap(2, 2, clWhite);
    TGIFPaintFlags flags = Flags({gpAnimated, gpRepeat});
    if (c.threaded) flags.Include(gpThreaded);
    if (c.forever) flags.Include(gpRepeatForever);
    ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), flags));
    EXPECT_EQ(log.Count("shown"), 9u);
    // Nine frames of a two-frame picture are four full passes and one frame more, so four repeats
    // have fired when the stop comes.
    EXPECT_EQ(log.Count("repeat"), 4u);
    EXPECT_EQ(log.Count("end"), 0u);  // a stopped painter fires nothing more
  }
  ASSERT_TRUE(DrainPainters());
}

TEST(PainterPasses, WithoutAnimationOnlyTheFirstFrameOnce) {
  for (bool threaded : {true, false}) {
    ScopedPainterClock clock(std::make_shared<TFakeClock>());
    auto gif = Animation({10, 10, 10}, 0);
    TLog log;
    LogEvents(*gif, log);
    auto canvas = FilledBitmap(2, 2, clWhite);
    // gpAnimated is left out on purpose, while both repeat flags and a loop count of 0 ask for
    // endless play. The missing flag wins, and one frame is followed by the normal end event.
    TGIFPaintFlags flags = Flags({gpRepeat, gpRepeatForever});
    if (threaded) flags.Include(gpThreaded);
    ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), flags));
    EXPECT_EQ(Filtered(log.Lines(), {"shown", "end"}), (std::vector<std::string>{"shown 0", "end -1"}));
    EXPECT_EQ(canvas->PixelColor(0, 0), clRed);
  }
  ASSERT_TRUE(DrainPainters());
}

// A frame index set by a handler is used as it stands for the next frame and is not advanced
// first. The run goes 1, 2, then back to 0, then 1, where index 4, the number of frames, lies just
// past the end.
TEST(PainterPasses, HandlersChooseTheNextFrame) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  auto gif = Animation({10, 10, 10, 10});
  TLog log;
  LogEvents(*gif, log);
  // Frame 2 once sends the pass back to frame 0 (no pass is counted), then
  // frame 1 jumps past the end, which ends the pass.
  int jumps = 0;
  // jumps is raised only while frame 2 is showing, so the first visit to frame 1 sees 0 and goes
  // on to frame 2. The second visit sees 1 and leaves the pass. Without the counter the pass would
  // either circle for ever or end at once.
  gif->OnFrameShown = [&](TObject* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    log.Add("shown " + std::to_string(painter->FrameIndex()));
    if (painter->FrameIndex() == 2 && jumps++ == 0) painter->SetFrameIndex(0);
    if (painter->FrameIndex() == 1 && jumps == 1) painter->SetFrameIndex(4);
  };
  // The start handler chooses the first frame.
  gif->OnAnimationStart = [&](TObject* sender) { static_cast<TGIFPainter*>(sender)->SetFrameIndex(1); };
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated, gpRepeat})));
  EXPECT_EQ(Shown(log), (std::vector<std::string>{"shown 1", "shown 2", "shown 0", "shown 1", "end -1"}));
  ASSERT_TRUE(DrainPainters());
}

// An empty frame is not skipped but ends the pass, so frame 3 behind it is never reached. A
// further pass goes back to frame 0 as usual, and the run still closes with its end event.
TEST(PainterPasses, AnEmptyFrameEndsEveryPass) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  auto gif = Animation({10, 10}, 2);
  gif->AddFrame(std::make_unique<TGIFSubImage>(gif.get()));  // no pixels
  auto last = std::make_unique<TGIFSubImage>(gif.get());
  // With a size of its own, the last frame would show up as "shown 3" if painting went on past the
  // empty one. Left empty too, it could not tell the two behaviours apart.
  last->ApplyBounds(0, 0, 2, 2);
  gif->AddFrame(std::move(last));
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated, gpRepeat})));
  EXPECT_EQ(Shown(log),
            (std::vector<std::string>{"shown 0", "shown 1", "repeat 0", "shown 0", "shown 1", "end -1"}));
  ASSERT_TRUE(DrainPainters());
}

// "start" comes once for the run, not once for each pass. "repeat" falls between the last frame of
// one pass and the "due" of the next, and already carries the new frame's index. "end" reports
// index -1.
TEST(PainterEvents, OrderAroundEachFrame) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  auto gif = Animation({10, 10}, 2);
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated, gpRepeat})));
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"start 0", "due 0", "shown 0", "due 1", "shown 1", "repeat 0", "due 0",
                                      "shown 0", "due 1", "shown 1", "end -1"}));
  ASSERT_TRUE(DrainPainters());
}

// --- waits -----------------------------------------------------------------------------------

std::vector<std::string> Waits(TLog& log) {
  return Filtered(log.Lines(), {"wait", "sleep", "shown"});
}

// A frame's delay is waited out before the next frame is painted. At speed 100, delay 25 gives 300
// ms, 2 is raised to 3 and gives 36, 0 counts as 10 and gives 120, and 5000 gives 60000. The last
// frame's delay never appears, because no frame follows it. A negative speed drops the waits
// altogether.
TEST(PainterWaits, ThreadedWaitsFollowTheDelays) {
  struct Case {
    int speed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // The first frame of a run is painted without waiting.
      {100,
       {"shown 0", "wait 300", "shown 1", "wait 36", "shown 2", "wait 120", "shown 3", "wait 60000",
        "shown 4"}},
      {200,
       {"shown 0", "wait 150", "shown 1", "wait 18", "shown 2", "wait 60", "shown 3", "wait 30000",
        "shown 4"}},
      {50,
       {"shown 0", "wait 600", "shown 1", "wait 72", "shown 2", "wait 240", "shown 3", "wait 120000",
        "shown 4"}},
      {-1, {"shown 0", "shown 1", "shown 2", "shown 3", "shown 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // Declared before the clock, which keeps a pointer to it, so that it is destroyed after the
    // clock.
    TLog log;
    ScopedPainterClock clock(std::make_shared<TFakeClock>(&log));
    auto gif = Animation({25, 2, 0, 5000, 10});
    gif->SpeedPercent = c.speed;
    LogEvents(*gif, log);
    auto canvas = FilledBitmap(2, 2, clWhite);
    ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated})));
    EXPECT_EQ(Waits(log), c.expected);
  }
  ASSERT_TRUE(DrainPainters());
}

// Synchronous painting has no wake event to wait on, so it sleeps in slices of at most 100 ms and
// can notice a stop or quit request between them. It also waits before the first frame, which
// threaded painting does not.
TEST(PainterWaits, SynchronousWaitsSleepInSlices) {
  TLog log;
  ScopedPainterClock clock(std::make_shared<TFakeClock>(&log));
  auto gif = Animation({25, 5000});
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpAnimated})));
  // About 12 ms before the first frame; 300 ms in slices of 100 before the second.
  EXPECT_EQ(Waits(log), (std::vector<std::string>{"sleep 12", "shown 0", "sleep 100", "sleep 100",
                                                  "sleep 100", "shown 1"}));

  // Speed 0: 12 s before every frame, the first included; 5000 units become 1000.
  TLog slow;
  auto shared = std::make_shared<TFakeClock>(&slow);
  ScopedPainterClock slowClock(shared);
  gif->SpeedPercent = 0;
  // Points the picture's handlers at the second log. Until then they still write to the first one.
  LogEvents(*gif, slow);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpAnimated})));
  // Two frames wait 1000 units of 12 ms each, whatever their own delays, and 24000 ms in slices of
  // 100 makes the 240 sleeps checked below.
  EXPECT_EQ(shared->SleptMs(), 2 * 12000);
  EXPECT_EQ(slow.Count("sleep 100"), 240u);
}

// After the pause the next wait is 120 - 10000 / 2 = -4880. Nothing is waited then and the fake
// clock stands still, so each later wait is 120 plus half the previous negative one: -2320, -1040,
// -400, -80, and then 120 - 40 = 80. That wait is kept exactly, which brings the following ones
// back to 120.
TEST(PainterWaits, APauseIsMadeUpByHalvingTheDeficit) {
  TLog log;
  // ExtraDuringWait receives the number of the wait counted from 0, so 2 stands for the third.
  auto fake = std::make_shared<TFakeClock>(&log);
  // Ten seconds pass during the third wait, as if the painter had been held.
  fake->ExtraDuringWait = [](int n) { return n == 2 ? 10000 : 0; };
  ScopedPainterClock clock(fake);
  auto gif = Animation(std::vector<int>(14, 10));
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated})));
  std::vector<std::string> expected{"shown 0", "wait 120", "shown 1", "wait 120",
                                    "shown 2", "wait 120", "shown 3"};
  // Waits of -4880, -2320, -1040, -400 and -80 ms are not waited...
  for (int frame = 4; frame <= 8; ++frame) expected.push_back("shown " + std::to_string(frame));
  // ... then one shorter wait, then the usual ones again.
  for (const char* line : {"wait 80", "shown 9", "wait 120", "shown 10", "wait 120", "shown 11", "wait 120",
                           "shown 12", "wait 120", "shown 13"})
    expected.push_back(line);
  EXPECT_EQ(Waits(log), expected);
  ASSERT_TRUE(DrainPainters());
}

// At speed 0 a threaded painter waits with -1, which means no time-out, so only the wake event can
// end the wait. A negative speed computes the same -1 but does not wait.
TEST(PainterWaits, SpeedZeroPaintsTheFirstFrameThenWaitsForStop) {
  TLog log;
  ScopedPainterClock clock(std::make_shared<TFakeClock>(&log));
  auto gif = Animation({10, 10});
  gif->SpeedPercent = 0;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(2, 2, clWhite);
  TGIFPainter* painter = nullptr;
  gif->CreatePainter(&painter, canvas->Canvas(), Flags({gpThreaded, gpAnimated}), Rect(0, 0, 2, 2));
  ASSERT_NE(painter, nullptr);
  EXPECT_TRUE(painter->HasWakeEvent());
  painter->ResumePainting();
  // Stopping only after the wait has been logged makes sure that the stop meets a painter past its
  // first frame and not one still starting.
  ASSERT_TRUE(PumpUntil([&] { return log.Count("wait -1") == 1; }));
  EXPECT_EQ(log.Count("shown"), 1u);
  painter->StopPainting();
  // The painter clears the caller's pointer when it is cleaned up. That pointer is a local
  // variable, so the painter has to be gone before the test returns.
  ASSERT_TRUE(PumpUntil([&] { return painter == nullptr; }));
  EXPECT_EQ(log.Count("shown"), 1u);
  EXPECT_EQ(log.Count("end"), 0u);
  ASSERT_TRUE(DrainPainters());
}

// An event is needed only where a thread will wait between frames, and speed 0 counts because its
// wait has no end. A negative speed never waits, a run without gpAnimated has one frame, and
// synchronous painting sleeps instead.
TEST(PainterWaits, WakeEventOnlyWhereAThreadedAnimationWaits) {
  struct Case {
    TGIFPaintFlags flags;
    int frames, speed;
    bool expected;
  };
  const Case cases[] = {{Flags({gpThreaded, gpAnimated}), 2, 100, true},
                        {Flags({gpThreaded, gpAnimated}), 2, 0, true},
                        {Flags({gpThreaded, gpAnimated}), 2, -1, false},
                        {Flags({gpThreaded}), 2, 100, false},
                        {Flags({gpAnimated}), 2, 100, false}};
  auto canvas = FilledBitmap(2, 2, clWhite);
  for (const Case& c : cases) {
    auto gif = Animation(std::vector<int>(static_cast<std::size_t>(c.frames), 10));
    gif->SpeedPercent = c.speed;
    // Built directly and never started, so it shows the initial state: index -1 and nothing
    // painted. It is destroyed at the end of each round, which the live count after the loop
    // relies on.
    TGIFPainter painter(gif.get(), canvas->Canvas(), Rect(0, 0, 2, 2), c.flags);
    EXPECT_EQ(painter.HasWakeEvent(), c.expected);
    EXPECT_EQ(painter.FrameIndex(), -1);
    EXPECT_FALSE(painter.HasPainted());
  }
  EXPECT_EQ(TGIFPainter::LivePainters(), 0);
}

// Uses the real clock, since a fake one would finish the wait at once. The limit of 2 s is far
// below the 6 s of the delay, so running out the wait cannot pass for being woken.
TEST(PainterWaits, StopEndsAThreadedWaitAtOnce) {
  auto gif = Animation({500, 10});  // six seconds on the first frame
  TLog log;
  LogEvents(*gif, log);
  auto canvas = FilledBitmap(2, 2, clWhite);
  TGIFPainter* painter = nullptr;
  gif->CreatePainter(&painter, canvas->Canvas(), Flags({gpThreaded, gpAnimated}), Rect(0, 0, 2, 2));
  painter->ResumePainting();
  ASSERT_TRUE(PumpUntil([&] { return log.Count("shown") == 1; }));
  std::this_thread::sleep_for(20ms);  // let it enter the wait
  const auto stopped = std::chrono::steady_clock::now();
  painter->StopPainting();
  ASSERT_TRUE(PumpUntil([&] { return painter == nullptr; }));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2s);
  EXPECT_EQ(log.Count("end"), 0u);
  ASSERT_TRUE(DrainPainters());
}

// A message pump for synchronous waits that acts on the nth call.
class ScopedPump {
 public:
  explicit ScopedPump(std::function<bool(int call, int& exitCode)> pump) {
    // The first call has number 0. CheckSynchronize runs ahead of the test's function, so work
    // handed to this thread is still done while the pump is replaced. Returning true reports a
    // quit request with the exit code that was filled in.
    SetMessagePump([this, pump = std::move(pump)](int& exitCode) {
      CheckSynchronize();
      return pump(calls_++, exitCode);
    });
  }
  ~ScopedPump() { SetMessagePump(nullptr); }
  // The installed pump holds a pointer to this object, so a copy would share the registration and
  // its destructor would remove the pump too early.
  ScopedPump(const ScopedPump&) = delete;
  ScopedPump& operator=(const ScopedPump&) = delete;
  int Calls() const { return calls_; }

 private:
  int calls_ = 0;
};

TEST(PainterWaits, SynchronousWaitsPumpAndEndSoonAfterStop) {
  auto gif = Animation({100, 10});  // 1.2 s on the first frame
  TLog log;
  LogEvents(*gif, log);
  TGIFPainter* running = nullptr;
  // The painter is made and destroyed within PlayToEnd, so its start event is where the test gets
  // hold of it. The pointer is of no use once the run has ended.
  gif->OnAnimationStart = [&](TObject* sender) { running = static_cast<TGIFPainter*>(sender); };
  std::chrono::steady_clock::time_point stopped;
  ScopedPump pump([&](int call, int&) {
    if (call == 2 && running != nullptr) {
      stopped = std::chrono::steady_clock::now();
      running->StopPainting();
    }
    return false;
  });
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpAnimated})));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);  // one slice of at most 100 ms
  EXPECT_EQ(log.Count("shown"), 1u);
  EXPECT_EQ(log.Count("end"), 0u);
  // Shows that call number 2, the one that stops the painter, really took place.
  EXPECT_GE(pump.Calls(), 3);
}

// gpRepeatForever leaves the quit request as the only way out of the run. The pump has already
// consumed the request when it returns true, so finding 42 in the queue afterwards means that the
// painter posted it again for the application's own loop.
TEST(PainterWaits, AQuitRequestDuringASynchronousWaitEndsThePainterAndStaysQueued) {
  auto gif = Animation({10, 10, 10});
  TLog log;
  LogEvents(*gif, log);
  ScopedPump pump([](int call, int& exitCode) {
    if (call != 1) return false;
    exitCode = 42;
    return true;
  });
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpAnimated, gpRepeat, gpRepeatForever})));
  EXPECT_EQ(log.Count("end"), 0u);
  int exitCode = 0;
  ASSERT_TRUE(TakeQuitMessage(exitCode));
  EXPECT_EQ(exitCode, 42);
}

// --- failures --------------------------------------------------------------------------------

class ScopedExceptionHandler {
 public:
  ScopedExceptionHandler() {
    SetApplicationExceptionHandler([this](const Exception& failure) {
      std::lock_guard lock(mutex_);
      messages_.push_back(failure.Message());
      // The check on the dynamic type tells whether the failure arrived as the class that was
      // thrown or only as a plain Exception with the same text. Each failure overwrites the result
      // of the one before.
      invalidGraphic_ = dynamic_cast<const EInvalidGraphic*>(&failure) != nullptr;
    });
  }
  ~ScopedExceptionHandler() { SetApplicationExceptionHandler(nullptr); }
  ScopedExceptionHandler(const ScopedExceptionHandler&) = delete;
  ScopedExceptionHandler& operator=(const ScopedExceptionHandler&) = delete;
  std::vector<std::string> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  bool LastWasInvalidGraphic() const { return invalidGraphic_; }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
  bool invalidGraphic_ = false;
};

TEST(PainterFailures, AThreadedRunsFailureReachesTheApplicationOnce) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  ScopedExceptionHandler handler;
  auto gif = Animation({10, 10, 10});
  TLog log;
  LogEvents(*gif, log);
  // Throws before frame 1 is painted, so frame 0 is the only one shown. The handler replaces the
  // logging one, and no "due" lines appear in the log.
  gif->OnFrameDue = [](TObject* sender) {
    if (static_cast<TGIFPainter*>(sender)->FrameIndex() == 1) throw EInvalidGraphic("frame went wrong");
  };
  auto canvas = FilledBitmap(2, 2, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated})));
  ASSERT_TRUE(DrainPainters());
  // The report is delivered through this thread and may still be on its way when the painter is
  // gone, so the test pumps until it has arrived before comparing.
  ASSERT_TRUE(PumpUntil([&] { return !handler.Messages().empty(); }));
  EXPECT_EQ(handler.Messages(), std::vector<std::string>{"frame went wrong"});
  EXPECT_TRUE(handler.LastWasInvalidGraphic());
  EXPECT_EQ(Shown(log), std::vector<std::string>{"shown 0"});  // no end event after a failure
  EXPECT_TRUE(gif->PainterList().Count() == 0);
}

// The two modes differ in what becomes of the error. A threaded run passes it to the application's
// handler, while a synchronous run ends quietly and its caller gets neither an exception nor a
// report. In both the run stops after one frame without an end event.
TEST(PainterFailures, AListIndexErrorFromAHandlerEndsTheRun) {
  for (bool threaded : {true, false}) {
    ScopedPainterClock clock(std::make_shared<TFakeClock>());
    ScopedExceptionHandler handler;
    auto gif = Animation({10, 10, 10});
    TLog log;
    LogEvents(*gif, log);
    gif->OnFrameShown = [&](TObject* sender) {
      log.Add("shown");
      static_cast<TGIFPainter*>(sender)->SetFrameIndex(-5);
    };
    auto canvas = FilledBitmap(2, 2, clWhite);
    TGIFPaintFlags flags = Flags({gpAnimated});
    if (threaded) flags.Include(gpThreaded);
    ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), flags));  // synchronous: returns normally
    ASSERT_TRUE(DrainPainters());
    if (threaded) {
      ASSERT_TRUE(PumpUntil([&] { return !handler.Messages().empty(); }));
      EXPECT_EQ(handler.Messages().front(), Format(msg::SListIndexError, -5));
    } else {
      // Runs whatever may be queued for this thread, so that an empty list means that nothing was
      // reported and not that a report is still waiting.
      CheckSynchronize();
      EXPECT_TRUE(handler.Messages().empty());
    }
    EXPECT_EQ(log.Count("shown"), 1u);
    EXPECT_EQ(log.Count("end"), 0u);
  }
}

// --- the canvas check -----------------------------------------------------------------------

TEST(PainterCanvasCheck, OnlyAWindowSurfaceIsPaintedThroughTheBuffers) {
  struct Case {
    bool windowSurface;
    int disposal;  // 2 needs buffers, 1 does not
    std::size_t expectedShown;
  };
  for (const Case c : {Case{true, 2, 2}, Case{false, 2, 0}, Case{false, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.windowSurface << " " << c.disposal);
    ScopedPainterClock clock(std::make_shared<TFakeClock>());
    auto gif = MakeGif({2,
                        2,
                        BasicColors(),
                        0,
                        {Frame(0, 0, 2, 2, Solid(2, 2, 1)).WithDisposal(c.disposal),
                         Frame(0, 0, 1, 1, Solid(1, 1, 2)).WithDisposal(c.disposal)}});
    TLog log;
    LogEvents(*gif, log);
    auto surface = FilledBitmap(2, 2, clWhite);
    TCanvas canvas(*surface, c.windowSurface ? TCanvas::Kind::Window : TCanvas::Kind::Bitmap);
    TGIFPainter* painter = nullptr;
    gif->CreatePainter(&painter, canvas, Flags({gpThreaded, gpAnimated, gpCheckCanvas}), Rect(0, 0, 2, 2));
    const bool painted = [&] {
      bool hasPainted = false;
      // Set on the painter itself and before it is resumed, because afterwards it may run and be
      // destroyed at any moment. HasPainted is read inside the handler for the same reason: once
      // the wait below is over, the pointer is null.
      painter->OnFrameShown = [&](TObject* sender) {
        log.Add("shown");
        hasPainted = static_cast<TGIFPainter*>(sender)->HasPainted();
      };
      painter->ResumePainting();
      // EXPECT and not ASSERT, since a failing ASSERT returns without a value and the lambda has
      // to return a bool.
      EXPECT_TRUE(PumpUntil([&] { return painter == nullptr; }));
      return hasPainted;
    }();
    EXPECT_EQ(log.Count("shown"), c.expectedShown);
    EXPECT_EQ(painted, c.expectedShown > 0);
    // The second frame covers just this pixel in green, so green proves that the run reached its
    // last frame, and white that the surface was left untouched.
    EXPECT_EQ(surface->PixelColor(0, 0), c.expectedShown > 0 ? kGreen : clWhite);
    EXPECT_EQ(log.Count("end"), c.expectedShown > 0 ? 1u : 0u);
  }
  ASSERT_TRUE(DrainPainters());
}

}  // namespace
}  // namespace pixolo::test
