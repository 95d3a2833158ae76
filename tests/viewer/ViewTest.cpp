// The window as people use it beyond the tool bar, driven by its keys: zoom
// (and the zoom steps themselves), smooth scaling of photographs, full screen,
// the picture's facts, help, quitting, and the window's place kept between runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTransform>
#include <filesystem>
#include <memory>

#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "toolkit/Bitmap.h"
#include "viewer/Image.h"
#include "viewer/ImageList.h"
#include "viewer/KeyNames.h"
#include "viewer/PictureInfoDialog.h"
#include "viewer/ScrollBox.h"
#include "viewer/Zoom.h"
#include "viewer/uGifForm.h"

namespace pixolo {
namespace {

namespace fs = std::filesystem;
constexpr TColor kBlue = RGB(0, 0, 255);
using test::TFakeServices;
using test::TTestFolder;

// Walks the steps up from 100 %, then down from it, comparing the text after each one. ActualSize
// in between puts the factor back to 100 %, so the downward list does not depend on where the
// upward one ended.
TEST(Zoom, StepsInAndOutWithinTheirLimits) {
  TZoom zoom;
  EXPECT_EQ(zoom.Text(), "Zoom 100 %");
  const char* in[] = {"Zoom 150 %", "Zoom 200 %", "Zoom 300 %", "Zoom 400 %"};
  for (const char* text : in) {
    zoom.ZoomIn();
    EXPECT_EQ(zoom.Text(), text);
  }
  // Far more steps than there are: at the limit a further step must leave the factor where it is.
  for (int i = 0; i < 20; ++i) zoom.ZoomIn();
  EXPECT_EQ(zoom.Factor(), TZoom::kLargest);
  zoom.ActualSize();
  const char* out[] = {"Zoom 67 %", "Zoom 50 %", "Zoom 33 %", "Zoom 25 %"};
  for (const char* text : out) {
    zoom.ZoomOut();
    EXPECT_EQ(zoom.Text(), text);
  }
  for (int i = 0; i < 20; ++i) zoom.ZoomOut();
  EXPECT_EQ(zoom.Factor(), TZoom::kSmallest);
  EXPECT_EQ(zoom.Text(), "Zoom 6 %");
}

TEST(Zoom, FitsWithoutEnlargingAndFollowsTheArea) {
  const struct {
    QSize Picture, Area;
    double Factor;
    QSize Scaled;
  } cases[] = {
      {{6000, 4000}, {600, 600}, 0.1, {600, 400}},
      {{4000, 6000}, {600, 600}, 0.1, {400, 600}},
      {{300, 200}, {600, 600}, 1.0, {300, 200}},  // a small picture stays at actual size
      {{1000, 10}, {333, 500}, 0.333, {333, 3}},
  };
  // The side that has less room decides: 6000 x 4000 in 600 x 600 allows 0.1 across and 0.15 down,
  // so 0.1 wins and gives 600 x 400. In the last case 10 * 0.333 is 3.33, which becomes 3 pixels.
  for (const auto& c : cases) {
    TZoom zoom;
    zoom.Fit(c.Picture, c.Area);
    EXPECT_TRUE(zoom.Fitting());
    EXPECT_NEAR(zoom.Factor(), c.Factor, 1e-9);
    EXPECT_EQ(zoom.Scaled(c.Picture), c.Scaled);
    EXPECT_LE(zoom.Scaled(c.Picture).width(), c.Area.width());
    EXPECT_LE(zoom.Scaled(c.Picture).height(), c.Area.height());
  }
  TZoom zoom;
  zoom.Fit({2000, 1000}, {1000, 1000});
  // Still fitting, so the new area counts: 500 / 2000 is 0.25, less than the 1.0 the height would
  // allow.
  zoom.Refit({2000, 1000}, {500, 1000});
  EXPECT_DOUBLE_EQ(zoom.Factor(), 0.25);
  zoom.ZoomIn();  // a step from fit fixes the factor
  EXPECT_FALSE(zoom.Fitting());
  // Fitting again would give 100 / 2000 = 0.05. Since the step ended the fit, Refit must leave the
  // factor at 1/3, the next step above 0.25.
  zoom.Refit({2000, 1000}, {100, 100});
  EXPECT_DOUBLE_EQ(zoom.Factor(), 1.0 / 3);
}

// Fit has no lower limit, and zooming out goes below the smallest step once,
// to the factor at which the picture is seen whole, when it needs that.
TEST(Zoom, FitsAnySizeAndZoomsOutToWholeBelowTheSmallestStep) {
  const struct {
    QSize Picture, Area;
    const char* Text;
  } fits[] = {
      {{12000, 9000}, {600, 400}, "Zoom 4 %"},
      {{20000, 100}, {500, 500}, "Zoom 3 %"},
      {{65535, 10}, {200, 200}, "Zoom 0,3 %"},
  };
  for (const auto& c : fits) {
    TZoom zoom;
    zoom.Fit(c.Picture, c.Area);
    EXPECT_LT(zoom.Factor(), TZoom::kSmallest) << c.Text;
    EXPECT_EQ(zoom.Text(), c.Text);
    EXPECT_LE(zoom.Scaled(c.Picture).width(), c.Area.width()) << c.Text;
    EXPECT_LE(zoom.Scaled(c.Picture).height(), c.Area.height()) << c.Text;
    // Stepping out from actual size reaches the same factor, and stops there.
    TZoom stepped;
    const double whole = TZoom::FitFactor(c.Picture, c.Area);
    for (int i = 0; i < 30; ++i) stepped.ZoomOut(whole);
    EXPECT_DOUBLE_EQ(stepped.Factor(), zoom.Factor()) << c.Text;
    EXPECT_FALSE(stepped.Fitting());
  }
  // A picture that is whole at the smallest step goes no further.
  TZoom small;
  for (int i = 0; i < 30; ++i) small.ZoomOut(TZoom::FitFactor({800, 600}, {600, 400}));
  EXPECT_DOUBLE_EQ(small.Factor(), TZoom::kSmallest);
}

TEST(KeyNames, AreGermanAndNameEveryKeyOfACommand) {
  EXPECT_EQ(KeyName(QKeySequence(Qt::CTRL | Qt::Key_O)), "Strg+O");
  EXPECT_EQ(KeyName(QKeySequence(Qt::Key_Space)), "Leertaste");
  // The first plus joins the two names, the second is the name of the key itself.
  EXPECT_EQ(KeyName(QKeySequence(Qt::CTRL | Qt::Key_Plus)), "Strg++");
  EXPECT_EQ(KeyNames({Qt::Key_Left, Qt::Key_PageUp}), "Pfeil links, Bild auf");
  EXPECT_EQ(HintWithKeys("Pause", {Qt::Key_Space}), "Pause (Leertaste)");
  // Without keys the hint stays bare, with no empty brackets after it.
  EXPECT_EQ(HintWithKeys("Ohne", {}), "Ohne");
}

// The glyphs and the logo come drawn at twice the size as well, not enlarged:
// on a screen that scales by 2 their edges stay sharp.
TEST(Resources, GlyphsAndLogoAreDrawnAtTwiceTheSizeToo) {
  const TImageList list(QStringLiteral(":/pixolo/glyphs.bmp"), 16, 16,
                        QStringLiteral(":/pixolo/glyphs@2x.bmp"));
  ASSERT_EQ(list.Count(), 13);
  for (int i = 0; i < list.Count(); ++i) {
    const QPixmap sharp = list.DoubleGlyph(i);
    ASSERT_FALSE(sharp.isNull()) << i;
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(list.Icon(i).availableSizes().size(), 2) << i;
  }
  const QImage logo(QStringLiteral(":/pixolo/logo.bmp"));
  const QPixmap sharpLogo =
      PixmapForScreen(QStringLiteral(":/pixolo/logo.bmp"), QStringLiteral(":/pixolo/logo@2x.bmp"), 2.0);
  EXPECT_EQ(sharpLogo.deviceIndependentSize().toSize(), QSize(74, 16));
  const QImage enlarged = logo.scaled(148, 32).convertToFormat(QImage::Format_RGB32);
  EXPECT_NE(sharpLogo.toImage().convertToFormat(QImage::Format_RGB32), enlarged);
  EXPECT_EQ(PixmapForScreen(QStringLiteral(":/pixolo/logo.bmp"), QStringLiteral(":/pixolo/logo@2x.bmp"), 1.0)
                .size(),
            QSize(74, 16));
}

// Each test gets a fresh folder and fresh services, so recorded calls and kept geometry do not
// leak from one test to the next. Tests write their pictures into folder_ first, then open the
// window with Showing and drive it with Press.
class ViewTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the process is no longer standing in folder_ when
  // that is removed.
  void TearDown() override { fs::current_path(fs::temp_directory_path()); }

  std::unique_ptr<TGifForm> Showing(const std::string& name) {
    return test::ShowActive(services_, folder_.File(name));
  }
  // Events the key leaves in the queue, such as layout and painting, are handled before Press
  // returns, so a test may check sizes and pixels at once.
  static void Press(TGifForm& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&form, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
  }

  TTestFolder folder_;
  TFakeServices services_;
};

TEST_F(ViewTest, ZoomKeysScaleThePictureAndTheStatusSaysHowMuch) {
  test::WriteBmp(folder_.File("a.bmp"), 40, 30, clWhite, clRed);
  const auto form = Showing("a.bmp");
  EXPECT_FALSE(form->ViewPanel->isVisible()) << "at actual size the status bar has its five panels";
  const struct {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
    QSize Size;
  } steps[] = {
      {Qt::Key_Plus, Qt::NoModifier, "Zoom 150 %", {60, 45}},
      {Qt::Key_Plus, Qt::ControlModifier, "Zoom 200 %", {80, 60}},
      {Qt::Key_1, Qt::NoModifier, "", {40, 30}},
      {Qt::Key_Minus, Qt::NoModifier, "Zoom 67 %", {26, 20}},
      {Qt::Key_Minus, Qt::ControlModifier, "Zoom 50 %", {20, 15}},
      {Qt::Key_1, Qt::ControlModifier, "", {40, 30}},
  };
  // The steps build on each other, so their order matters: 100, 150, 200 %, back to 100 %, then 67
  // and 50 %. Sizes are cut to whole pixels: 40 * 2/3 is 26.67 and gives 26. An empty text stands
  // for actual size, where the panel is hidden.
  for (const auto& step : steps) {
    Press(*form, step.Key, step.Modifiers);
    EXPECT_EQ(form->ViewPanel->text(), step.Text);
    EXPECT_EQ(form->ViewPanel->isVisible(), *step.Text != 0);
    EXPECT_EQ(form->theImage->size(), step.Size) << step.Text;
  }
  // Zoomed 200 %, the red block at (1, 1) of 20 x 15 covers (2, 2) to (41, 31).
  Press(*form, Qt::Key_Plus);
  Press(*form, Qt::Key_Plus);
  const TBitmap& buffer = form->theImage->BackBuffer();
  // The buffer may hold just a part of the zoomed picture, so picture coordinates become buffer
  // coordinates by taking off its origin.
  const QPoint origin = form->theImage->BackBufferOrigin();
  // The block's last pixel is at 2 + 20 * 2 - 1 = 41 across and 2 + 15 * 2 - 1 = 31 down. The two
  // checks after it look just outside, to the right and at the upper left.
  EXPECT_EQ(buffer.PixelColor(41 - origin.x(), 31 - origin.y()), clRed);
  EXPECT_EQ(buffer.PixelColor(42 - origin.x(), 31 - origin.y()), clWhite);
  EXPECT_EQ(buffer.PixelColor(1 - origin.x(), 1 - origin.y()), clWhite);
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(ViewTest, TheWheelWithCtrlZoomsAndFitShowsALargePictureWhole) {
  test::WriteBmp(folder_.File("large.bmp"), 3000, 2000, clWhite, kBlue);
  const auto form = Showing("large.bmp");
  QWidget* view = form->ScrollBox->viewport();
  QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  // An angle of 120 is one notch of a usual wheel, so exactly one zoom step is due: 3000 x 2000
  // becomes 4500 x 3000. The event goes to the viewport, the widget that lies under the pointer.
  QCoreApplication::sendEvent(view, &wheel);
  EXPECT_EQ(form->ViewPanel->text(), "Zoom 150 %");
  EXPECT_EQ(form->theImage->size(), QSize(4500, 3000));
  // Zoomed, the buffer holds no more than what is in view.
  const TBitmap& buffer = form->theImage->BackBuffer();
  EXPECT_LE(buffer.Width(), view->width());
  EXPECT_LE(buffer.Height(), view->height());

  Press(*form, Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(form->Zoom().Fitting());
  const QSize shown = form->theImage->size();
  // In the window the picture sits at (1, 1), so its size plus that one pixel has to fit, or
  // scroll bars would come up.
  EXPECT_LE(shown.width() + 1, view->width());
  EXPECT_LE(shown.height() + 1, view->height());
  EXPECT_FALSE(form->ScrollBox->horizontalScrollBar()->isVisible());
  // The window grows: the fitted picture follows, still at most actual size.
  form->resize(form->width() + 200, form->height() + 100);
  QCoreApplication::processEvents();
  // Both sides of the window grew, so the picture must get wider whichever side limited it before.
  EXPECT_GT(form->theImage->width(), shown.width());
  EXPECT_TRUE(services_.Errors.empty());
}

// Fit shows a picture whole however large, centred; the pictures after it are
// fitted too until a zoom step or actual size. Minus and the wheel go below
// the smallest step when the picture needs that.
TEST_F(ViewTest, FitShowsAnyPictureWholeCentredAndStaysForTheNextPictures) {
  test::WriteBmp(folder_.File("a-wide.bmp"), 24000, 60, clWhite, kBlue);  // needs about 3 %
  test::WriteBmp(folder_.File("b-large.bmp"), 1800, 1600, clWhite, clRed);
  test::WriteBmp(folder_.File("c-small.bmp"), 30, 20, clWhite, clRed);
  const auto form = Showing("a-wide.bmp");
  QWidget* view = form->ScrollBox->viewport();
  const auto expectWholeAndCentred = [&](const char* what) {
    const QRect picture = form->theImage->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), view->size()).contains(picture)) << what;
    EXPECT_LE(std::abs(picture.center().x() - view->width() / 2), 1) << what;
    EXPECT_LE(std::abs(picture.center().y() - view->height() / 2), 1) << what;
    EXPECT_FALSE(form->ScrollBox->horizontalScrollBar()->isVisible()) << what;
    EXPECT_FALSE(form->ScrollBox->verticalScrollBar()->isVisible()) << what;
  };
  Press(*form, Qt::Key_0, Qt::ControlModifier);
  ASSERT_TRUE(form->Zoom().Fitting());
  EXPECT_LT(form->Zoom().Factor(), TZoom::kSmallest);
  expectWholeAndCentred("fitted below the smallest step");
  Press(*form, Qt::Key_Right);
  ASSERT_TRUE(form->Zoom().Fitting()) << "the next picture is fitted too";
  expectWholeAndCentred("the next picture");
  Press(*form, Qt::Key_Right);
  EXPECT_EQ(form->theImage->size(), QSize(30, 20)) << "fit never enlarges";
  expectWholeAndCentred("a small picture");
  // A zoom step ends fitting: the next picture opens at actual size, top left.
  Press(*form, Qt::Key_Plus);
  Press(*form, Qt::Key_Left);
  EXPECT_FALSE(form->Zoom().Fitting());
  EXPECT_EQ(form->theImage->size(), QSize(1800, 1600));
  EXPECT_EQ(form->theImage->pos(), QPoint(1, 1));
  // So does actual size.
  Press(*form, Qt::Key_0, Qt::ControlModifier);
  Press(*form, Qt::Key_1, Qt::ControlModifier);
  Press(*form, Qt::Key_Left);
  EXPECT_EQ(form->theImage->size(), QSize(24000, 60));
  EXPECT_EQ(form->theImage->pos(), QPoint(1, 1));

  // Minus steps below 6 % to whole, and no further; so does the wheel.
  for (int i = 0; i < 20; ++i) Press(*form, Qt::Key_Minus);
  EXPECT_LT(form->Zoom().Factor(), TZoom::kSmallest);
  EXPECT_LE(form->theImage->width(), view->width());
  const double whole = form->Zoom().Factor();
  Press(*form, Qt::Key_1);
  QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120 * 20),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view, &wheel);
  EXPECT_DOUBLE_EQ(form->Zoom().Factor(), whole);
  EXPECT_TRUE(services_.Errors.empty());
}

// The picture as the control shows it on screen.
QImage OnScreen(TImage& image) {
  return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Turning shows the picture as Qt turns it, changes only the view (the file
// stays as it was), says so in the status and ends with the next picture.
TEST_F(ViewTest, TurningTheViewShowsThePictureTurnedAndTheNextOneUnturned) {
  test::WriteBmp(folder_.File("a.bmp"), 40, 20, clWhite, clRed);
  test::WriteBmp(folder_.File("b.bmp"), 10, 30, clWhite, kBlue);
  const std::string before = folder_.Read("a.bmp");
  const QImage original =
      QImage(QString::fromStdString(folder_.File("a.bmp"))).convertToFormat(QImage::Format_RGB32);
  const auto form = Showing("a.bmp");
  const struct {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    int Degrees;
    const char* Status;
  } turns[] = {
      {Qt::Key_R, Qt::ControlModifier, 90, "Gedreht 90°"},
      {Qt::Key_R, Qt::ControlModifier, 180, "Gedreht 180°"},
      {Qt::Key_R, Qt::ControlModifier, 270, "Gedreht 270°"},
      {Qt::Key_R, Qt::ControlModifier, 0, ""},
      {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, 270, "Gedreht 270°"},
      {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, 180, "Gedreht 180°"},
  };
  for (const auto& turn : turns) {
    Press(*form, turn.Key, turn.Modifiers);
    SCOPED_TRACE(turn.Degrees);
    EXPECT_EQ(form->QuarterTurns() * 90, turn.Degrees);
    EXPECT_EQ(form->ViewPanel->text().toStdString(), turn.Status);
    const QImage want = original.transformed(QTransform().rotate(turn.Degrees));
    EXPECT_EQ(form->theImage->size(), want.size());
    EXPECT_EQ(OnScreen(*form->theImage), want);
  }
  // Zoomed and turned: still Qt's turn of the picture, at the factor.
  Press(*form, Qt::Key_Plus, Qt::ControlModifier);  // 150 %
  Press(*form, Qt::Key_Plus, Qt::ControlModifier);  // 200 %
  EXPECT_EQ(OnScreen(*form->theImage), original.transformed(QTransform().scale(2, 2).rotate(180)));
  EXPECT_EQ(folder_.Read("a.bmp"), before) << "the file is never turned";
  Press(*form, Qt::Key_Right);
  EXPECT_EQ(form->QuarterTurns(), 0);
  EXPECT_EQ(form->theImage->size(), QSize(10, 30));
  EXPECT_EQ(form->ViewPanel->text(), "");
  EXPECT_TRUE(services_.Errors.empty());
}

// A large picture keeps a buffer of the part in view only: turned, that part
// is still the right one.
TEST_F(ViewTest, ALargeTurnedPictureShowsTheRightPartWhereverItIsScrolled) {
  test::WriteBmp(folder_.File("large.bmp"), 3000, 2000, clWhite, clRed);
  const QImage turned = QImage(QString::fromStdString(folder_.File("large.bmp")))
                            .convertToFormat(QImage::Format_RGB32)
                            .transformed(QTransform().rotate(90));
  const auto form = Showing("large.bmp");
  Press(*form, Qt::Key_R, Qt::ControlModifier);
  ASSERT_EQ(form->theImage->size(), QSize(2000, 3000));
  QWidget* view = form->ScrollBox->viewport();
  // The red block's turned edges (x 1000, y 1500) lie in view at this scroll.
  for (const QPoint scroll : {QPoint(800, 1300), QPoint(1200, 100)}) {
    form->ScrollBox->ScrollTo(scroll, QPoint(0, 0));
    QCoreApplication::processEvents();
    const QPoint onImage = form->ScrollBox->ScrollOffset() - form->theImage->pos();
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, turned.copy(QRect(onImage, view->size()))) << scroll.x() << ", " << scroll.y();
  }
  EXPECT_LT(
      static_cast<std::int64_t>(form->theImage->BackBuffer().Width()) * form->theImage->BackBuffer().Height(),
      std::int64_t{2000} * 3000 / 4);
  EXPECT_TRUE(services_.Errors.empty());
}

// A fitted picture is fitted again when turned: a wide one becomes tall and
// still shows whole, centred.
TEST_F(ViewTest, ATurnedFittedPictureIsFittedAgain) {
  test::WriteBmp(folder_.File("wide.bmp"), 3000, 1000, clWhite, clRed);
  const auto form = Showing("wide.bmp");
  QWidget* view = form->ScrollBox->viewport();
  Press(*form, Qt::Key_0, Qt::ControlModifier);
  const double wide = form->Zoom().Factor();
  Press(*form, Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(form->Zoom().Fitting());
  EXPECT_LT(form->Zoom().Factor(), wide) << "tall, it needs a smaller factor";
  const QRect picture = form->theImage->geometry();
  EXPECT_GT(picture.height(), picture.width());
  EXPECT_TRUE(QRect(QPoint(0, 0), view->size()).contains(picture));
  EXPECT_LE(std::abs(picture.center().x() - view->width() / 2), 1);
  EXPECT_TRUE(services_.Errors.empty());
}

// Made smaller, a photograph is scaled smoothly: lines of one pixel, black and
// white, become grey at half size instead of one of the two.
TEST_F(ViewTest, APhotographMadeSmallerIsScaledSmoothly) {
  TBitmap lines(64, 64, TPixelFormat::pf24bit);
  // Even columns are black and odd ones white, so at half size each pixel covers one of each.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) lines.Canvas().SetPixel(x, y, x % 2 == 0 ? clBlack : clWhite);
  lines.SaveToFile(folder_.File("lines.bmp"));
  const auto form = Showing("lines.bmp");
  Press(*form, Qt::Key_Minus);
  Press(*form, Qt::Key_Minus);  // 50 %
  ASSERT_EQ(form->theImage->size(), QSize(32, 32));
  const TColor grey = form->theImage->BackBuffer().PixelColor(10, 10);
  // The mean of 0 and 255 is about 128. The margin leaves room for the filter and rounding, yet 0
  // and 255, which picking single pixels would give, lie far outside it.
  EXPECT_NEAR(GetRValue(grey), 128, 24);
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
}

// Fitted, the next photograph of the same size gets the same factor: it must
// still show itself, not the smooth copy of the one before.
TEST_F(ViewTest, AFittedPhotographIsFollowedByTheNextOfTheSameSize) {
  // Background and block share one colour, so a single pixel tells which picture is shown.
  test::WriteBmp(folder_.File("a.bmp"), 2000, 1500, clRed, clRed);
  test::WriteBmp(folder_.File("b.bmp"), 2000, 1500, kBlue, kBlue);
  const auto form = Showing("a.bmp");
  Press(*form, Qt::Key_0, Qt::ControlModifier);
  // At full size nothing would be scaled and the rest of the test would prove nothing.
  ASSERT_LT(form->theImage->width(), 2000);
  // Reading the buffer here also makes sure that the first picture has been drawn before the
  // window steps on.
  EXPECT_EQ(form->theImage->BackBuffer().PixelColor(10, 10), clRed);
  form->NextBtnClick(nullptr);
  QCoreApplication::processEvents();
  ASSERT_TRUE(form->Zoom().Fitting());
  EXPECT_EQ(form->theImage->BackBuffer().PixelColor(10, 10), kBlue);
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(ViewTest, FullScreenShowsThePictureAloneAndEscBringsTheWindowBack) {
  test::WriteBmp(folder_.File("a.bmp"), 3000, 2000, clWhite, clRed);
  test::WriteBmp(folder_.File("b.bmp"), 20, 10, clWhite, kBlue);
  const auto form = Showing("a.bmp");
  Press(*form, Qt::Key_Plus);
  // 150 %, that is 4500 x 3000; kept to show at the end that this zoom does not come back with the
  // picture.
  const QSize zoomed = form->theImage->size();

  Press(*form, Qt::Key_F11);
  ASSERT_TRUE(form->InFullScreen());
  EXPECT_FALSE(form->ToolBar->isVisible());
  EXPECT_FALSE(form->StatusBar->isVisible());
  EXPECT_EQ(form->ScrollBox->Color(), clBlack);
  EXPECT_TRUE(form->Zoom().Fitting());
  QWidget* view = form->ScrollBox->viewport();
  const QRect picture = form->theImage->geometry();
  EXPECT_TRUE(QRect(QPoint(0, 0), view->size()).contains(picture)) << "fitted";
  // One pixel of play, since the space left over may be odd and cannot be halved evenly.
  EXPECT_LE(std::abs(picture.center().x() - view->width() / 2), 1) << "centred";

  // The stepping keys go on working; a small picture stays at actual size, centred.
  Press(*form, Qt::Key_Right);
  EXPECT_EQ(form->FileCombo->currentText(), "b.bmp");
  EXPECT_EQ(form->theImage->size(), QSize(20, 10));
  // Fitting does not enlarge, so 20 x 10 stays as it is and the spare width is shared by both
  // sides.
  EXPECT_EQ(form->theImage->x(), (view->width() - 20) / 2);

  Press(*form, Qt::Key_Escape);
  EXPECT_FALSE(form->InFullScreen());
  EXPECT_TRUE(form->ToolBar->isVisible());
  EXPECT_TRUE(form->StatusBar->isVisible());
  EXPECT_EQ(form->ScrollBox->Color(), clWhite);
  // Back in the window the picture leaves the centre for its usual place, and the fit that full
  // screen brought ends with it.
  EXPECT_EQ(form->theImage->pos(), QPoint(1, 1));
  EXPECT_FALSE(form->Zoom().Fitting());
  Press(*form, Qt::Key_Left);
  Press(*form, Qt::Key_Escape);  // not in full screen: nothing
  EXPECT_FALSE(form->InFullScreen());
  EXPECT_EQ(form->theImage->size(), QSize(3000, 2000)) << "a new picture at actual size";
  EXPECT_NE(zoomed, form->theImage->size());

  // A double-click on the picture goes there and back too.
  QTest::mouseDClick(form->theImage, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(form->InFullScreen());
  QTest::mouseDClick(form->theImage, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form->InFullScreen());
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(ViewTest, PictureFactsOfABitmapAndTheDialogThatShowsThem) {
  test::WriteBmp(folder_.File("a.bmp"), 40, 30, clWhite, clRed);
  const auto form = Showing("a.bmp");
  Press(*form, Qt::Key_I, Qt::ControlModifier);
  ASSERT_EQ(services_.Infos.size(), 1u);
  const TPictureFacts& facts = services_.Infos[0];
  // Taken from the disk, so the expected row holds whatever the bitmap writer puts into the file.
  const auto bytes = std::to_string(fs::file_size(folder_.File("a.bmp")));
  EXPECT_EQ(facts.Rows, (std::vector<TPictureFacts::Row>{{"Datei", "a.bmp"},
                                                         {"Dateigröße", bytes + " Bytes"},
                                                         {"Typ", "Windows-Bitmap"},
                                                         {"Breite", "40"},
                                                         {"Höhe", "30"}}));
  EXPECT_TRUE(facts.Frames.empty());
  const TPictureInfoDialog dialog(facts);
  EXPECT_EQ(dialog.windowTitle(), "Bildinformationen");
  EXPECT_EQ(dialog.Rows()->rowCount(), 5);
  // No frames in the facts means that the dialog makes no frame table at all.
  EXPECT_EQ(dialog.FrameTable(), nullptr);
}

TEST_F(ViewTest, HelpNamesEveryCommandWithItsKeysAndTheAboutLine) {
  test::WriteBmp(folder_.File("a.bmp"), 4, 3, clWhite, clRed);
  const auto form = Showing("a.bmp");
  Press(*form, Qt::Key_F1);
  ASSERT_EQ(services_.Helps.size(), 1u);
  const std::string& help = services_.Helps[0];
  // Without this an empty list would let the loop below pass unnoticed.
  ASSERT_GE(form->Commands().size(), 18u);
  // The commands are asked for their own keys and texts, so one added later is checked here
  // without a change to the test.
  for (const QAction* command : form->Commands()) {
    ASSERT_FALSE(command->shortcuts().isEmpty()) << command->text().toStdString();
    for (const QKeySequence& key : command->shortcuts())
      EXPECT_NE(help.find(KeyName(key)), std::string::npos) << KeyName(key);
    EXPECT_NE(help.find(command->text().toStdString()), std::string::npos);
  }
  // The mouse gestures and the about line are no command's shortcut, so the loop above cannot
  // cover them.
  for (const char* part : {"Strg+O", "Leertaste", "F11", "Esc", "Strg+I", "Strg+Q", "Doppelklick",
                           "Strg+Mausrad", "Über Pixolo 1.1"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST_F(ViewTest, CtrlQQuitsAndTheWindowKeepsItsPlaceForTheNextRun) {
  test::WriteBmp(folder_.File("a.bmp"), 4, 3, clWhite, clRed);
  QSize size;
  {
    // The first run: as the window was made.
    const auto form = Showing("a.bmp");
    EXPECT_EQ(services_.Geometry, "");
    form->resize(900, 500);
    QCoreApplication::processEvents();
    // Taken before quitting, while the window is still shown, and outside the block because the
    // second run is compared with it.
    size = form->size();
    Press(*form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
  }
  ASSERT_FALSE(services_.Geometry.empty());
  // The second window shares nothing with the first but services_, so its size can come from the
  // geometry kept there.
  const auto again = std::make_unique<TGifForm>(services_, std::vector<std::string>{});
  again->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
  EXPECT_EQ(again->size(), size);
  // Shows that the resize took effect; otherwise two windows of the same default size would pass
  // as well.
  EXPECT_EQ(size, QSize(900, 500));
}

}  // namespace
}  // namespace pixolo
