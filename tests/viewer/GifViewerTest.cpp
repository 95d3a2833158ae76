// The real window on real GIFs (the GIF unit's picture class, not the tests'
// stand-in): the status panels and the pause button, pausing and resuming the
// painters with the button and the space bar, what loading does to the
// button, a broken GIF, closing while an animation runs, and the binding of
// the threads' hand-over to Qt's event loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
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

#include "gif/PixoloGIF.h"
#include "gif/render/GIFPainter.h"
#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"
#include "viewer/Image.h"
#include "viewer/ScrollBox.h"
#include "viewer/uGifForm.h"

// After the canvas, which these fixtures use without including it.
#include "tests/support/GifFixtures.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/Watchdog.h"
#include "viewer/PictureFacts.h"
#include "viewer/PictureInfoDialog.h"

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
  // The painter of the first paint is gone with the count: the animation
  // starts again with one that counts.
  static std::shared_ptr<std::atomic<int>> CountFramesAfresh(TGifForm& form) {
    GifOf(form)->StopPainters();
    auto shown = CountFrames(form);
    form.theImage->update();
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
    EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause (Leertaste)")));
    EXPECT_TRUE(services_.Errors.empty());
  }
}

// Every panel text is shown whole at the platform's fonts: "Version 89a" and
// "Version 87a" must not both be cut to "Version 8".
TEST_F(GifViewerTest, EveryPanelTextIsShownWhole) {
  WriteGif("a.gif", Animation(12, 10));
  WriteGif("b.gif", Animation(3, 0, false));
  WriteGif("c.gif", TGifLayout{4, 3, test::BasicColors(), 0, {}});
  test::WriteBmp(folder_.File("d.bmp"), 1234, 3, clWhite, clRed);
  test::WriteJpeg(folder_.File("e.jpg"), 16, 12);
  const auto form = Showing("a.gif");
  std::vector<QString> seen;
  for (int step = 0; step < 5; ++step) {
    if (step > 0) form->NextBtnClick(form->NextBtn);
    QCoreApplication::processEvents();
    for (const QLabel* panel : form->Panels) {
      SCOPED_TRACE(panel->text().toStdString());
      const int needed = panel->fontMetrics().horizontalAdvance(panel->text());
      EXPECT_LE(needed, panel->contentsRect().width());
    }
    seen.push_back(form->Panels[2]->text());
  }
  EXPECT_EQ(seen, (std::vector<QString>{"Version 89a", "Version 87a", "Unbekannte Version", "Windows-Bitmap",
                                        "JPEG"}));
  EXPECT_TRUE(services_.Errors.empty());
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

// A picture under the extension of another format is shown as what it is, and
// the status says what that is; bytes of no known format keep the message of
// the extension's reader.
TEST_F(GifViewerTest, APictureUnderAnotherFormatsExtensionIsShownAsWhatItIs) {
  WriteGif("anim.jpg", Animation(3, 10));
  test::WriteJpeg(folder_.File("photo.gif"), 16, 12);
  test::WriteBmp(folder_.File("sheet.gif"), 6, 4, clWhite, clRed);
  folder_.Write("words.jpg", "GIF? no, words");
  const struct {
    const char* Name;
    const char* Frames;
    const char* Kind;
    int Width;
  } cases[] = {
      {"anim.jpg", "3 Frames", "Version 89a", 4},
      {"photo.gif", "Einzelbild", "JPEG", 16},
      {"sheet.gif", "Einzelbild", "Windows-Bitmap", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto form = Showing(c.Name);
    EXPECT_EQ(form->ShownFile(), folder_.File(c.Name));
    EXPECT_EQ(form->Panels[1]->text(), QString::fromUtf8(c.Frames));
    EXPECT_EQ(form->Panels[2]->text(), QString::fromUtf8(c.Kind));
    EXPECT_EQ(form->Panels[3]->text(), QStringLiteral("Breite: %1").arg(c.Width));
    EXPECT_TRUE(services_.Errors.empty());
  }
  const auto form = Showing("words.jpg");
  ASSERT_EQ(services_.Errors.size(), 1u);
  EXPECT_EQ(services_.Errors[0].rfind("JPEG error #", 0), 0u) << services_.Errors[0];
}

// --- pausing and resuming ----------------------------------------------------------------

TEST_F(GifViewerTest, PauseHoldsThePaintersOnTheirFrameAndResumeGoesOn) {
  WriteGif("anim.gif", Animation(5, 2));  // 24 ms a frame
  const auto form = Showing("anim.gif");
  const auto shown = CountFramesAfresh(*form);
  ASSERT_TRUE(SpinUntil([&] { return *shown >= 3; })) << "the animation runs";

  form->GoPauseBtn->click();
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPlayGlyph, QStringLiteral("Weiter (Leertaste)")));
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
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause (Leertaste)")));
  EXPECT_TRUE(SpinUntil([&] { return *shown >= held + 3; })) << "the animation goes on";
}

TEST_F(GifViewerTest, TheSpaceBarPausesAndResumesOnlyAnAnimation) {
  WriteGif("anim.gif", Animation(3, 10));
  WriteGif("still.gif", Animation(1, 10));
  const auto form = Showing("anim.gif");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPlayGlyph, QStringLiteral("Weiter (Leertaste)")));
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause (Leertaste)")));

  form->NextBtnClick(form->NextBtn);  // the still picture: nothing to pause
  ASSERT_FALSE(form->GoPauseBtn->isEnabled());
  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause (Leertaste)")));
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
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPlayGlyph, QStringLiteral("Weiter (Leertaste)")));

  form->NextBtnClick(form->NextBtn);
  EXPECT_EQ(form->ShownFile(), folder_.File("c.gif"));
  EXPECT_EQ(PauseButton(*form), std::make_pair(kPauseGlyph, QStringLiteral("Pause (Leertaste)")));
  const auto shown = CountFramesAfresh(*form);
  EXPECT_TRUE(SpinUntil([&] { return *shown >= 2; })) << "the new picture runs";
  // One click now holds it (not merely sets the button back).
  form->GoPauseBtn->click();
  Spin(60ms);
  const int held = *shown;
  Spin(200ms);
  EXPECT_EQ(*shown, held);
}

// --- the background under a running animation ------------------------------------------

// Frames of 4 x 3 in their own colours whose top-left pixel is transparent.
TGifLayout SeeThrough(int frames, int delay) {
  TGifLayout layout{4, 3, test::BasicColors(), 0, {}};
  for (int i = 0; i < frames; ++i) {
    test::Bytes pixels = test::Solid(4, 3, 1 + i % 6);
    pixels[0] = 7;
    TFrameLayout frame = test::Frame(0, 0, 4, 3, pixels).WithDelay(delay).WithTransparent(7);
    if (i == 0) frame = frame.WithLoop(0);
    layout.Frames.push_back(frame);
  }
  return layout;
}

TEST_F(GifViewerTest, TheNewBackgroundShowsThroughARunningAnimationAtOnce) {
  WriteGif("anim.gif", SeeThrough(6, 5));  // 60 ms a frame
  const auto form = Showing("anim.gif");
  const auto shown = CountFramesAfresh(*form);
  ASSERT_TRUE(SpinUntil([&] { return *shown >= 3; }));
  for (const TColor background : {clBlack, clWhite, clBlack}) {
    SCOPED_TRACE(background);
    const TGIFPainter* before = GifOf(*form)->ViewPainter();
    ASSERT_NE(before, nullptr);
    const int frame = before->ShownFrame();
    form->ScrollBoxClick(form->ScrollBox);
    ASSERT_EQ(form->ScrollBox->Color(), background);
    // The frame on show stays, now over the new colour; no start from frame 0.
    ASSERT_NE(GifOf(*form)->ViewPainter(), nullptr);
    EXPECT_EQ(GifOf(*form)->ViewPainter()->ShownFrame(), frame);
    const TBitmap& buffer = form->theImage->BackBuffer();
    EXPECT_EQ(buffer.PixelColor(0, 0), background);
    EXPECT_EQ(buffer.PixelColor(1, 0),
              test::ColorOf(test::BasicColors()[static_cast<std::size_t>(1 + frame % 6)]));
    // And it goes on playing.
    const int count = *shown;
    ASSERT_TRUE(SpinUntil([&] { return *shown >= count + 2; }));
    EXPECT_EQ(form->theImage->BackBuffer().PixelColor(0, 0), background);
  }
  EXPECT_TRUE(services_.Errors.empty());
}

// --- stepping, speed and facts of an animation ----------------------------------------------

// Six overlapping frames over a 12 x 10 screen using every disposal method,
// each with a transparent pixel in every third place; looping for ever.
TGifLayout Disposals() {
  const TRect places[] = {Bounds(0, 0, 8, 6), Bounds(3, 2, 8, 7),   Bounds(1, 4, 6, 5),
                          Bounds(6, 0, 6, 6), Bounds(0, 0, 12, 10), Bounds(4, 3, 3, 3)};
  const int disposals[] = {fdKeep, fdRestoreBackground, fdRestorePrevious,
                           fdKeep, fdRestoreBackground, fdKeep};
  TGifLayout layout{12, 10, test::BasicColors(), 2, {}};
  for (std::size_t i = 0; i < 6; ++i) {
    const TRect r = places[i];
    test::Bytes pixels(static_cast<std::size_t>(r.Width() * r.Height()));
    for (std::size_t p = 0; p < pixels.size(); ++p)
      pixels[p] = p % 3 == 2 ? 7 : static_cast<std::uint8_t>((i + p / 7) % 6 + 1);
    TFrameLayout frame = test::Frame(r.Left, r.Top, r.Width(), r.Height(), pixels)
                             .WithDisposal(disposals[i])
                             .WithTransparent(7)
                             .WithDelay(5);
    if (i == 0) frame = frame.WithLoop(0);
    layout.Frames.push_back(frame);
  }
  return layout;
}

void ExpectShows(const TBitmap& shown, const TBitmap& expected) {
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      ASSERT_EQ(shown.PixelColor(x, y), expected.PixelColor(x, y)) << "at " << x << ", " << y;
}

// A held animation stepped forwards and backwards shows exactly the frames
// `pixolo-tool render` makes of it over the same background, and goes on
// from the frame stepped to when it is let go.
TEST_F(GifViewerTest, SteppingAHeldAnimationShowsTheFramesTheRenderToolMakes) {
  const std::string file = WriteGif("anim.gif", Disposals());
  const std::string frames = folder_.File("frames");
  const auto run =
      test::RunProgram({PIXOLO_TOOL, "render", file, frames, "--background", "FFFFFF"}, folder_.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<TBitmap> rendered(6);
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%03zu.bmp", i);
    rendered[i].LoadFromFile(frames + name);
  }

  const auto form = Showing("anim.gif");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_Period);  // not held: nothing to step
  EXPECT_EQ(form->Animation().SteppedFrame(), -1);
  QTest::keyClick(form.get(), Qt::Key_Space);
  ASSERT_TRUE(form->Animation().Held());
  int frame = GifOf(*form)->ViewPainter()->ShownFrame();
  ASSERT_GE(frame, 0);
  for (const int key : {Qt::Key_Period, Qt::Key_Period, Qt::Key_Comma, Qt::Key_Comma, Qt::Key_Comma,
                        Qt::Key_Comma, Qt::Key_Comma, Qt::Key_Comma, Qt::Key_Comma, Qt::Key_Period}) {
    QTest::keyClick(form.get(), static_cast<Qt::Key>(key));
    frame = (frame + (key == Qt::Key_Period ? 1 : 5)) % 6;
    SCOPED_TRACE(frame);
    ASSERT_EQ(form->Animation().SteppedFrame(), frame);
    EXPECT_EQ(form->ViewPanel->text(), QStringLiteral("Bild %1/6").arg(frame + 1));
    ExpectShows(form->theImage->BackBuffer(), rendered[static_cast<std::size_t>(frame)]);
  }
  // Held means held: stepping starts no frames of its own.
  Spin(150ms);
  ExpectShows(form->theImage->BackBuffer(), rendered[static_cast<std::size_t>(frame)]);

  QTest::keyClick(form.get(), Qt::Key_Space);
  EXPECT_EQ(form->ViewPanel->text(), QString());
  const int from = frame;
  ASSERT_TRUE(SpinUntil([&] { return GifOf(*form)->ViewPainter()->ShownFrame() != from; }));
  EXPECT_EQ(GifOf(*form)->ViewPainter()->ShownFrame(), (from + 1) % 6) << "goes on from the frame stepped to";
  EXPECT_TRUE(services_.Errors.empty());
}

// Zoomed in, only part of an animation is in view when its painter starts; the
// background it keeps under transparent pixels is the window's everywhere,
// also where the picture comes into view only later.
TEST_F(GifViewerTest, AZoomedAnimationShowsTheBackgroundWhereverItComesIntoView) {
  TGifLayout layout{300, 200, test::BasicColors(), 0, {}};
  for (int i = 0; i < 2; ++i) {
    test::Bytes pixels = test::Solid(300, 200, 1 + i);
    for (int y = 0; y < 200; ++y)
      pixels[static_cast<std::size_t>(y) * 300 + 299] = 7;  // the last column clear
    layout.Frames.push_back(test::Frame(0, 0, 300, 200, pixels).WithDelay(100).WithTransparent(7));
  }
  WriteGif("wide.gif", layout);
  // Zoomed to 400 % before the first paint.
  auto form = std::make_unique<TGifForm>(services_, std::vector<std::string>{folder_.File("wide.gif")});
  form->resize(400, 300);
  for (int i = 0; i < 4; ++i) form->ZoomInClick(form.get());
  ASSERT_EQ(form->theImage->size(), QSize(1200, 800));
  ASSERT_EQ(GifOf(*form)->ScreenBitmap(), nullptr);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->theImage->repaint();
  ASSERT_NE(GifOf(*form)->ScreenBitmap(), nullptr) << "the animation has started";
  EXPECT_LT(form->theImage->BackBufferOrigin().x() + form->theImage->BackBuffer().Width(), 1196);
  form->ScrollBox->ScrollTo(QPoint(1200, 0), QPoint(form->ScrollBox->viewport()->width(), 0));
  form->theImage->repaint();
  const QPoint origin = form->theImage->BackBufferOrigin();
  EXPECT_EQ(form->theImage->BackBuffer().PixelColor(1198 - origin.x(), 10 - origin.y()), clWhite);
  EXPECT_NE(form->theImage->BackBuffer().PixelColor(1190 - origin.x(), 10 - origin.y()), clWhite);
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifViewerTest, SpeedKeysHalveDoubleAndResetThePace) {
  WriteGif("anim.gif", Animation(4, 10));
  WriteGif("still.gif", Animation(1, 10));
  const auto form = Showing("anim.gif");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const struct {
    Qt::Key Key;
    int Speed;
  } presses[] = {{Qt::Key_BracketRight, 200}, {Qt::Key_BracketRight, 400}, {Qt::Key_BracketRight, 400},
                 {Qt::Key_Equal, 100},        {Qt::Key_BracketLeft, 50},   {Qt::Key_BracketLeft, 25},
                 {Qt::Key_BracketLeft, 25}};
  for (const auto& press : presses) {
    QTest::keyClick(form.get(), press.Key);
    SCOPED_TRACE(press.Speed);
    EXPECT_EQ(GifOf(*form)->SpeedPercent, press.Speed);
    ASSERT_NE(GifOf(*form)->ViewPainter(), nullptr);
    EXPECT_EQ(GifOf(*form)->ViewPainter()->SpeedPercent(), press.Speed) << "at once, by a painter of its own";
    const QString expected = press.Speed == 100 ? QString() : QStringLiteral("Tempo %1 %").arg(press.Speed);
    EXPECT_EQ(form->ViewPanel->text(), expected);
  }
  QTest::keyClick(form.get(), Qt::Key_Plus);
  QTest::keyClick(form.get(), Qt::Key_BracketRight);
  EXPECT_EQ(form->ViewPanel->text(), QStringLiteral("Zoom 150 %   Tempo 50 %"));
  QCoreApplication::processEvents();
  const QLabel& view = *form->ViewPanel;
  EXPECT_LE(view.fontMetrics().horizontalAdvance(view.text()), view.contentsRect().width());
  EXPECT_LE(view.geometry().right(), form->StatusBar->contentsRect().right())
      << "the window widens to show it";
  for (const QLabel* panel : form->Panels)
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width());
  form->NextBtnClick(form->NextBtn);  // a new picture at its own pace; a still has none to change
  EXPECT_EQ(form->ViewPanel->text(), QString());
  QTest::keyClick(form.get(), Qt::Key_BracketRight);
  EXPECT_EQ(form->ViewPanel->text(), QString());
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifViewerTest, TheFactsOfAGifNameItsHeaderCommentsAndEveryFrame) {
  test::Bytes bytes = test::EncodeGif(Disposals());
  // A comment extension after the header and the global colour table (6 + 7 + 8 x 3 bytes):
  // introducer 0x21, label 0xFE, one sub-block of 5 bytes, terminator.
  const test::Bytes comment{0x21, 0xFE, 5, 'H', 'a', 'l', 'l', 'o', 0};
  bytes.insert(bytes.begin() + 37, comment.begin(), comment.end());
  folder_.Write("anim.gif", Text(bytes));
  const auto form = Showing("anim.gif");
  form->InfoClick(form.get());
  ASSERT_EQ(services_.Infos.size(), 1u);
  const TPictureFacts& facts = services_.Infos[0];
  const auto size = std::to_string(fs::file_size(folder_.File("anim.gif")));
  EXPECT_EQ(facts.Rows, (std::vector<TPictureFacts::Row>{{"Datei", "anim.gif"},
                                                         {"Dateigröße", size + " Bytes"},
                                                         {"Typ", "GIF"},
                                                         {"Breite", "12"},
                                                         {"Höhe", "10"},
                                                         {"Version", "Version 89a"},
                                                         {"Logischer Bildschirm", "12 x 10"},
                                                         {"Globale Farben", "8"},
                                                         {"Hintergrundindex", "2"},
                                                         {"Wiederholungen", "endlos"},
                                                         {"Kommentar", "Hallo"}}));
  ASSERT_EQ(facts.Frames.size(), 6u);
  EXPECT_EQ(facts.Frames[1],
            (TPictureFacts::FrameRow{"2", "3, 2", "8 x 7", "50 ms", "Hintergrund", "7", "\u2013", "nein"}));
  EXPECT_EQ(facts.Frames[2][4], "vorheriges Bild");
  EXPECT_EQ(facts.Frames[0][4], "behalten");
  const TPictureInfoDialog dialog(facts);
  ASSERT_NE(dialog.FrameTable(), nullptr);
  EXPECT_EQ(dialog.FrameTable()->rowCount(), 6);
  EXPECT_EQ(dialog.FrameTable()->columnCount(), 8);
  EXPECT_EQ(dialog.FrameTable()->item(1, 3)->text(), "50 ms");
  EXPECT_EQ(dialog.FrameTable()->horizontalHeaderItem(4)->text(), "Entsorgung");
}

// --- ending --------------------------------------------------------------------------------

// F5: full screen, each picture for its time (an animation for at least a
// pass), in the order of the list, ending at its last picture; F5 or Esc end
// it at once.
TEST_F(GifViewerTest, TheSlideshowShowsEachPictureInTurnAndEndsAtTheLast) {
  test::WriteBmp(folder_.File("a.bmp"), 8, 6, clWhite, clRed);
  WriteGif("b.gif", Animation(4, 10));  // a pass of 4 frames of 100 ms
  test::WriteBmp(folder_.File("c.bmp"), 8, 6, clWhite, clRed);
  test::WriteBmp(folder_.File("d.bmp"), 8, 6, clWhite, clRed);
  const auto form = Showing("a.bmp");
  form->SlideMs = 60;
  QTest::keyClick(form.get(), Qt::Key_F5);
  ASSERT_TRUE(form->InSlideShow());
  EXPECT_TRUE(form->InFullScreen());
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> shown{
      {form->FileCombo->currentText().toStdString(), std::chrono::steady_clock::now()}};
  ASSERT_TRUE(SpinUntil(
      [&] {
        const std::string name = form->FileCombo->currentText().toStdString();
        if (name != shown.back().first) shown.emplace_back(name, std::chrono::steady_clock::now());
        return !form->InSlideShow();
      },
      10s));
  std::vector<std::string> names;
  for (const auto& [name, when] : shown) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "b.gif", "c.bmp", "d.bmp"}));
  ASSERT_EQ(shown.size(), 4u);
  const auto onShow = [&](std::size_t i) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(shown[i + 1].second - shown[i].second);
  };
  EXPECT_GE(onShow(0), 55ms);
  EXPECT_GE(onShow(1), 380ms) << "the animation played its pass";
  EXPECT_GE(onShow(2), 55ms);
  EXPECT_TRUE(form->InFullScreen()) << "the last picture stays on show";
  EXPECT_EQ(form->ShownFile(), folder_.File("d.bmp"));
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->InFullScreen());

  // F5 and Esc end it before its time.
  form->PrevBtnClick(nullptr);
  form->SlideMs = 60000;
  for (const Qt::Key end : {Qt::Key_F5, Qt::Key_Escape}) {
    QTest::keyClick(form.get(), Qt::Key_F5);
    ASSERT_TRUE(form->InSlideShow());
    QTest::keyClick(form.get(), end);
    EXPECT_FALSE(form->InSlideShow());
    EXPECT_FALSE(form->InFullScreen());
    EXPECT_EQ(form->FileCombo->currentText(), "c.bmp");
  }
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifViewerTest, ClosingWhileAnAnimationRunsEndsPromptly) {
  WriteGif("anim.gif", Animation(12, 2));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto form = Showing("anim.gif");
    const auto shown = CountFramesAfresh(*form);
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
