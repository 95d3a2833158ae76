// The real window on real GIFs (the GIF unit's picture class, not the tests'
// stand-in): the status panels and the pause button, pausing and resuming the
// painters with the button and the space bar, what loading does to the
// button, a broken GIF, closing while an animation runs, and the binding of
// the threads' hand-over to Qt's event loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestFolder.h"
#include "ViewerFixtures.h"
#include "gif/GIFImage.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"
#include "viewer/Image.h"
#include "viewer/uGifForm.h"

// After the canvas, which these fixtures use without including it.
#include "tests/painter/GifFixtures.h"
#include "tests/threads/Watchdog.h"

namespace pixolo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Bytes;
using test::TFakeServices;
using test::TFrameLayout;
using test::TGifLayout;
using test::TTestFolder;
using test::Watchdog;

constexpr int kPlayGlyph = 6;
constexpr int kPauseGlyph = 7;

// Frames of 4 x 3 pixels, each a solid colour of its own, at the given delay.
TGifLayout Animation(int frames, int delay, bool withExtensions = true) {
  TGifLayout layout{4, 3, test::BasicColors(), 0, {}};
  for (int i = 0; i < frames; ++i) {
    TFrameLayout frame = test::Frame(0, 0, 4, 3, test::Solid(4, 3, 1 + i % 7)).WithDelay(delay);
    if (!withExtensions) frame = frame.WithoutControl();
    if (withExtensions && i == 0) frame = frame.WithLoop(0);
    layout.Frames.push_back(frame);
  }
  return layout;
}

std::string Text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Runs Qt's events until done() or the time is up; true when done.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void Spin(std::chrono::milliseconds time) {
  SpinUntil([] { return false; }, time);
}

class GifViewerTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::current_path(fs::temp_directory_path()); }

  std::string WriteGif(const std::string& name, const TGifLayout& layout) {
    return folder_.Write(name, Text(test::EncodeGif(layout)));
  }
  std::unique_ptr<TGifForm> Showing(const std::string& name) {
    auto form = std::make_unique<TGifForm>(services_, std::vector<std::string>{folder_.File(name)});
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  static TGIFImage* GifOf(TGifForm& form) {
    return dynamic_cast<TGIFImage*>(form.theImage->Picture().Graphic());
  }
  // Counts the frames the GIF on show paints from its next painter on (the
  // painter takes the picture's events when it is made, at the first paint).
  static std::shared_ptr<std::atomic<int>> CountFrames(TGifForm& form) {
    auto shown = std::make_shared<std::atomic<int>>(0);
    GifOf(form)->OnFrameShown = [shown](TObject*) { ++*shown; };
    return shown;
  }
  static std::pair<int, QString> PauseButton(const TGifForm& form) {
    return {form.GoPauseGlyph(), form.GoPauseBtn->toolTip()};
  }

  TTestFolder folder_;
  TFakeServices services_;
};

// --- status panels and the pause button ----------------------------------------------------

TEST_F(GifViewerTest, FrameCountVersionAndPauseButtonFollowTheGif) {
  const TGifLayout noFrames{4, 3, test::BasicColors(), 0, {}};
  const struct {
    const char* Name;
    TGifLayout Layout;
    const char* Frames;
    const char* Version;
    bool Pausable;
  } cases[] = {
      {"one.gif", Animation(1, 10), "Einzelbild", "Version 89a", false},
      {"twelve.gif", Animation(12, 10), "12 Frames", "Version 89a", true},
      // Signature 89a, but nothing in it needs more than 87a.
      {"plain.gif", Animation(3, 0, false), "3 Frames", "Version 87a", true},
      {"empty.gif", noFrames, "Einzelbild", "Unbekannte Version", false},
  };
  for (const auto& c : cases) WriteGif(c.Name, c.Layout);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto form = Showing(c.Name);
    ASSERT_NE(GifOf(*form), nullptr);
    EXPECT_EQ(form->Panels[1]->text(), QString::fromUtf8(c.Frames));
    EXPECT_EQ(form->Panels[2]->text(), QString::fromUtf8(c.Version));
    EXPECT_EQ(form->Panels[3]->text(), QStringLiteral("Breite: 4"));
    EXPECT_EQ(form->Panels[4]->text(), QString::fromUtf8("Höhe: 3"));
    EXPECT_EQ(form->GoPauseBtn->isEnabled(), c.Pausable);
    EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause")));
    EXPECT_TRUE(services_.Errors.empty());
  }
}

TEST_F(GifViewerTest, AFileNamedGifThatIsNoGifShowsTheReadersMessageAndKeepsThePicture) {
  WriteGif("a.gif", Animation(2, 10));
  folder_.Write("b.gif", "PNG? no, just words in a file");
  const auto form = Showing("a.gif");
  TGIFImage* before = GifOf(*form);
  ASSERT_NE(before, nullptr);
  form->NextBtnClick(form->NextBtn);
  ASSERT_EQ(services_.Errors, std::vector<std::string>{"Invalid GIF signature."});
  EXPECT_EQ(GifOf(*form), before);
  EXPECT_EQ(form->ShownFile(), folder_.File("a.gif"));
  EXPECT_TRUE(form->SaveBtn->isEnabled());
  EXPECT_TRUE(form->GoPauseBtn->isEnabled()) << "the animation on show can still be paused";
  EXPECT_EQ(form->Panels[1]->text(), QStringLiteral("2 Frames"));
}

// --- pausing and resuming ----------------------------------------------------------------

TEST_F(GifViewerTest, PauseHoldsThePaintersOnTheirFrameAndResumeGoesOn) {
  WriteGif("anim.gif", Animation(5, 2));  // 24 ms a frame
  const auto form = Showing("anim.gif");
  // The painter of the first paint is gone with the count; start one that counts.
  GifOf(*form)->StopPainters();
  const auto shown = CountFrames(*form);
  form->theImage->update();
  ASSERT_TRUE(SpinUntil([&] { return *shown >= 3; })) << "the animation runs";

  form->GoPauseBtn->click();
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPlayGlyph, QStringLiteral("Weiter")));
  Spin(60ms);  // a frame already handed over may still land
  const int held = *shown;
  const TBitmap& buffer = form->theImage->BackBuffer();
  const std::uint32_t heldPixel = *reinterpret_cast<const std::uint32_t*>(buffer.ScanLine(1));
  Spin(300ms);
  EXPECT_EQ(*shown, held) << "no frame while held";
  form->theImage->update();  // a repaint shows the same frame
  Spin(20ms);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(form->theImage->BackBuffer().ScanLine(1)), heldPixel);

  form->GoPauseBtn->click();
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause")));
  EXPECT_TRUE(SpinUntil([&] { return *shown >= held + 3; })) << "the animation goes on";
}

TEST_F(GifViewerTest, TheSpaceBarPausesAndResumesOnlyAnAnimation) {
  WriteGif("anim.gif", Animation(3, 10));
  WriteGif("still.gif", Animation(1, 10));
  const auto form = Showing("anim.gif");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPlayGlyph, QStringLiteral("Weiter")));
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause")));

  form->NextBtnClick(form->NextBtn);  // the still picture: nothing to pause
  ASSERT_FALSE(form->GoPauseBtn->isEnabled());
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause")));
}

TEST_F(GifViewerTest, LoadingAFileSetsTheButtonBackToPauseAFailedLoadDoesNot) {
  WriteGif("a.gif", Animation(3, 2));
  folder_.Write("b.gif", "no GIF at all");
  WriteGif("c.gif", Animation(3, 2));
  const auto form = Showing("a.gif");
  form->GoPauseBtn->click();
  ASSERT_EQ(form->GoPauseGlyph(), kPlayGlyph);

  // The held picture stays on show, so the button goes on saying so.
  form->NextBtnClick(form->NextBtn);
  ASSERT_EQ(services_.Errors.size(), 1u);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPlayGlyph, QStringLiteral("Weiter")));

  form->NextBtnClick(form->NextBtn);
  EXPECT_EQ(form->ShownFile(), folder_.File("c.gif"));
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause")));
  GifOf(*form)->StopPainters();
  const auto shown = CountFrames(*form);
  form->theImage->update();
  EXPECT_TRUE(SpinUntil([&] { return *shown >= 2; })) << "the new picture runs";
  // One click now holds it (not merely sets the button back).
  form->GoPauseBtn->click();
  Spin(60ms);
  const int held = *shown;
  Spin(200ms);
  EXPECT_EQ(*shown, held);
}

// --- ending --------------------------------------------------------------------------------

TEST_F(GifViewerTest, ClosingWhileAnAnimationRunsEndsPromptly) {
  WriteGif("anim.gif", Animation(12, 2));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto form = Showing("anim.gif");
    GifOf(*form)->StopPainters();
    const auto shown = CountFrames(*form);
    form->theImage->update();
    ASSERT_TRUE(SpinUntil([&] { return *shown >= 2; }));
    if (round == 1) form->GoPauseBtn->click();  // a held painter ends as well
    const auto start = std::chrono::steady_clock::now();
    {
      const Watchdog watchdog(10s, "closing the window");
      form->close();
      form.reset();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    const int after = *shown;
    Spin(100ms);
    EXPECT_EQ(*shown, after) << "no painter outlives the window";
  }
}

// --- the threads' binding to Qt ----------------------------------------------------------------

TEST(QtThreadBinding, AQuitRequestEndsTheApplicationsEventLoopWithItsExitCode) {
  QTimer::singleShot(0, [] { std::thread([] { PostQuitMessage(7); }).join(); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(-1); });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  int code = 0;
  EXPECT_FALSE(TakeQuitMessage(code)) << "taken by the event loop";
}

TEST(QtThreadBinding, ThePumpAnswersAQuitRequestItselfAndRunsQtEvents) {
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  PostQuitMessage(5);
  int code = 0;
  EXPECT_TRUE(PumpMessages(code));
  EXPECT_EQ(code, 5);
  EXPECT_TRUE(ran);
  // The wake-up the request posted finds nothing left to act on.
  QEventLoop loop;
  QTimer::singleShot(100, &loop, [&loop] { loop.exit(0); });
  EXPECT_EQ(loop.exec(), 0);
}

TEST_F(GifViewerTest, AThreadsFailureIsShownInTheWindowsErrorBox) {
  const TTestFolder empty;
  const TGifForm form(services_, {});
  std::thread([] {
    HandleApplicationException(std::make_unique<EInvalidGraphic>("Maler ausgefallen"));
  }).join();
  EXPECT_TRUE(SpinUntil([this] { return !services_.Errors.empty(); }));
  EXPECT_EQ(services_.Errors, std::vector<std::string>{"Maler ausgefallen."});
}

}  // namespace
}  // namespace pixolo
