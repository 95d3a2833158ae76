// The real window, driven offscreen: start-up, browsing, the filter, loading
// and its failures, saving a copy, the home page, the background, keys and
// dropped files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "toolkit/Bitmap.h"
#include "toolkit/PngImage.h"
#include "toolkit/TiffImage.h"
#include "toolkit/WebPImage.h"
#include "viewer/Image.h"
#include "viewer/LinkImage.h"
#include "viewer/ScrollBox.h"
#include "viewer/uGifForm.h"

namespace pixolo {
namespace {

namespace fs = std::filesystem;
constexpr TColor kBlue = RGB(0, 0, 255);
using Names = std::vector<std::string>;
using test::TFakeServices;
using test::TTestFolder;

// The enabled state of the four controls that depend on the selection and on the picture shown.
// The tests fill it by position, so {true, false, true, false} reads Save on, Prev off, Next on,
// GoPause off; reordering the members would silently change what those lists mean.
struct Buttons {
  bool Save, Prev, Next, GoPause;
  friend bool operator==(const Buttons&, const Buttons&) = default;
  // GoogleTest finds this through argument-dependent lookup, so a failed comparison prints the
  // four names with 0 or 1 instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << "Save " << b.Save << " Prev " << b.Prev << " Next " << b.Next << " GoPause " << b.GoPause;
  }
};

// A fresh folder and fresh fake services for each test. The services work both ways: a test queues
// dialog answers in them, and the window leaves its errors, dialog runs, copies and addresses
// there to be checked. The three pictures are listed as A.JPG, b.gif, c.bmp, so the indexes 0, 1
// and 2 in the tests stand for these; d.txt is there to be left out. Forms are locals of the test
// bodies, so they are gone before TearDown and before these members.
class GifFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteJpeg(folder_.File("A.JPG"), 40, 30);
    // Despite its name this is no real GIF but the text of a test picture, 30 x 20 with 12 frames.
    // The panels therefore read "12 Frames" and "Testbild", and it is the one file here that
    // enables the pause button.
    folder_.Write("b.gif", test::TestPictureText(30, 20, 12));
    test::WriteBmp(folder_.File("c.bmp"), 20, 10, clWhite, clRed);
    folder_.Write("d.txt", "text");
  }
  // Showing a folder makes it the current directory; leave before it goes.
  void TearDown() override { fs::current_path(fs::temp_directory_path()); }

  // The form keeps using services_ after construction, so answers queued later in a test still
  // reach it, and several forms started in one test add to the same error list.
  std::unique_ptr<TGifForm> Start(std::vector<std::string> arguments = {}) {
    return std::make_unique<TGifForm>(services_, std::move(arguments));
  }
  std::unique_ptr<TGifForm> Showing(const std::string& name) { return Start({folder_.File(name)}); }

  static Buttons ButtonsOf(const TGifForm& form) {
    return {form.SaveBtn->isEnabled(), form.PrevBtn->isEnabled(), form.NextBtn->isEnabled(),
            form.GoPauseBtn->isEnabled()};
  }
  static std::vector<QString> PanelsOf(const TGifForm& form) {
    std::vector<QString> texts;
    for (const QLabel* panel : form.Panels) texts.push_back(panel->text());
    return texts;
  }
  static Names ComboOf(const TGifForm& form) {
    Names names;
    for (int i = 0; i < form.FileCombo->count(); ++i)
      names.push_back(form.FileCombo->itemText(i).toStdString());
    return names;
  }
  // The five panel texts expected for a loaded picture; Status("Einzelbild", "JPEG", 40, 30) ends
  // in "Breite: 40" and "Höhe: 30". Without a picture the last two are the bare labels, which is
  // why the tests of an empty window spell their texts out.
  static std::vector<QString> Status(const char* frames, const char* kind, int width, int height) {
    return {QString::fromUtf8("\u00A9 1999\u20132025 Zinnowa Verlag"), QString::fromUtf8(frames),
            QString::fromUtf8(kind), QStringLiteral("Breite: %1").arg(width),
            QString::fromUtf8("Höhe: %1").arg(height)};
  }

  // Declared first, so it is constructed before the folder and the services and destroyed after
  // them.
  test::TTestPictureRegistration registration_;
  TTestFolder folder_;
  TFakeServices services_;
};

// --- the window at start --------------------------------------------------------------

TEST_F(GifFormTest, StartsEmptyWithoutAUsableArgument) {
  // A directory whose name ends like a bitmap's: a check of the extension alone would take it for
  // a picture.
  fs::create_directory(folder_.File("folder.bmp"));
  // No argument, an empty one, a file that does not exist and a directory must all lead to the
  // same empty window.
  for (const std::vector<std::string>& arguments :
       {Names{}, Names{""}, Names{folder_.File("missing.bmp")}, Names{folder_.File("folder.bmp")}}) {
    const auto form = Start(arguments);
    EXPECT_EQ(form->windowTitle(), "Pixolo 1.1");
    EXPECT_EQ(form->FileCombo->count(), 0);
    EXPECT_EQ(ButtonsOf(*form), (Buttons{false, false, false, false}));
    for (const QToolButton* check : {form->GifCheck, form->JPGCheck, form->BMPCheck})
      EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(form->OtherCheck->isChecked()) << "the fourth toggle starts up";
    EXPECT_EQ(PanelsOf(*form),
              (std::vector<QString>{QString::fromUtf8("\u00A9 1999\u20132025 Zinnowa Verlag"), "", "",
                                    "Breite:", QString::fromUtf8("Höhe:")}));
    EXPECT_EQ(form->CurrentFile(), "");
    EXPECT_EQ(form->CurrentFolder(), "");
    EXPECT_EQ(form->CurrentMask(), "");
    EXPECT_EQ(form->theImage->Picture().Graphic(), nullptr);
  }
  // The services outlive the four forms, so one check after the loop covers all the starts.
  EXPECT_TRUE(services_.Errors.empty()) << "an unusable argument is ignored without a message";
}

TEST_F(GifFormTest, LayoutOfTheToolBarAndTheStatusBar) {
  const auto form = Start();
  // A child's x() counts from the outer edge of the tool bar, frame included. Taking the frame
  // width off makes the table hold for any frame: with a frame of 2 the first control sits at 2
  // and is compared as 0.
  const int edge = form->ToolBar->frameWidth();
  const struct {
    QWidget* Control;
    int X, Width;
    const char* Hint;
  } controls[] = {
      {form->ToolButton1, 0, 8, ""},
      {form->OpenBtn, 8, 23, "GIF-Datei laden (Strg+O)"},
      {form->SaveBtn, 31, 23, "GIF speichern (Strg+S)"},
      {form->ToolButton2, 54, 8, ""},
      {form->PrevBtn, 62, 23, "Vorheriges GIF (Pfeil links, Bild auf)"},
      {form->NextBtn, 85, 23, "Nächstes GIF (Pfeil rechts, Bild ab)"},
      {form->ToolButton3, 108, 8, ""},
      {form->FileCombo, 116, 145, ""},
      {form->ToolButton4, 261, 8, ""},
      {form->GoPauseBtn, 269, 23, "Pause (Leertaste)"},
      {form->ToolButton5, 292, 8, ""},
      {form->ImgPanel, 300, 78, ""},
      {form->ToolButton8, 378, 8, ""},
      {form->GifCheck, 386, 23, "GIFs anzeigen"},
      {form->JPGCheck, 409, 23, "JPGs anzeigen"},
      {form->BMPCheck, 432, 23, "BMPs anzeigen"},
      {form->OtherCheck, 455, 23, "Weitere Bilder anzeigen"},
  };
  // The controls stand in a row without gaps, each X being the X and Width before it added up: 8 +
  // 23 = 31, 31 + 23 = 54, 116 + 145 = 261. Changing one width therefore moves the rows after it.
  for (const auto& c : controls) {
    EXPECT_EQ(c.Control->x() - edge, c.X) << c.Hint;
    EXPECT_EQ(c.Control->width(), c.Width) << c.Hint;
    EXPECT_EQ(c.Control->toolTip(), QString::fromUtf8(c.Hint));
  }
  EXPECT_EQ(form->ToolBar->height(), 29);
  EXPECT_EQ(form->FileCombo->height(), 21);
  EXPECT_FALSE(form->FileCombo->isEditable());
  EXPECT_EQ(form->ImgPanel->height(), 22);
  EXPECT_EQ(form->ImgHomePage->pos(), QPoint(4, 3));
  EXPECT_EQ(form->ImgHomePage->size(), QSize(74, 16));
  EXPECT_EQ(form->ImgHomePage->toolTip(), "Onlineverbindung zu Zinnowa aufbauen");
  EXPECT_EQ(form->ImgHomePage->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(form->ImageList.Count(), 13);
  EXPECT_NE(form->OtherCheck->icon().cacheKey(), form->BMPCheck->icon().cacheKey());
  EXPECT_EQ(form->StatusBar->height(), 19);
  const int widths[] = {195, 100, 50, 100, 100};
  // Lower bounds, so a panel that needs more room for its text still passes.
  for (int i = 0; i < 5; ++i) EXPECT_GE(form->Panels[static_cast<std::size_t>(i)]->minimumWidth(), widths[i]);
  EXPECT_EQ(form->ScrollBox->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(form->ScrollBox->Color(), clWhite);
  EXPECT_EQ(form->theImage->pos(), QPoint(1, 1));
  EXPECT_TRUE(form->theImage->Transparent());
  EXPECT_EQ(form->OpenDlg.Title, "GIF laden");
  // The label comes before the bar, the patterns after it. This is the filter at start, in lower
  // case and labelled "Alle Bilder"; once a type toggle is clicked it is rebuilt from the mask, in
  // upper case and labelled "Alle Dateien".
  EXPECT_EQ(form->OpenDlg.Filter,
            "Alle Bilder "
            "(*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib)|*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib");
  EXPECT_EQ(form->SaveAs.Title, "Speichern unter");
  EXPECT_EQ(
      form->SaveAs.Filter,
      "Bilder (*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib)|*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib");
  EXPECT_EQ(form->GoToWeb.Url, "https://www.example.org/");
}

TEST_F(GifFormTest, StartsOnTheFileNamedFirstOnTheCommandLine) {
  // The two spellings with sub/.. need this directory, since the system resolves a path part by
  // part and sub has to exist for that.
  fs::create_directory(folder_.File("sub"));
  fs::current_path(folder_.Path());
  // Five spellings of one file, absolute and relative. Each must end as the same absolute path in
  // CurrentFile, and the folder as that path with a closing slash.
  for (const std::string& argument : {folder_.File("c.bmp"), std::string("c.bmp"), std::string("./c.bmp"),
                                      std::string("sub/../c.bmp"), folder_.File("sub/../c.bmp")}) {
    // The second argument must be ignored: A.JPG would give index 0, while index 2 is expected.
    const auto form = Start({argument, folder_.File("A.JPG")});
    EXPECT_EQ(form->CurrentFile(), folder_.File("c.bmp")) << argument;
    EXPECT_EQ(form->CurrentFolder(), folder_.Path() + "/");
    EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "b.gif", "c.bmp"}));
    EXPECT_EQ(form->FileCombo->currentIndex(), 2);
    // c.bmp is the last of three names, so Prev is on and Next off; with a single frame there is
    // nothing to pause.
    EXPECT_EQ(ButtonsOf(*form), (Buttons{true, true, false, false}));
    EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "Windows-Bitmap", 20, 10));
    EXPECT_EQ(form->theImage->size(), QSize(20, 10));
    EXPECT_EQ(form->OpenDlg.InitialDir, folder_.Path() + "/");
    // Opening a file can change the current directory, so it is set again for the relative
    // spellings of the next round.
    fs::current_path(folder_.Path());
  }
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, OpensTheBundledSample) {
  // The macro has to expand to a string literal, because it is joined with the path after it at
  // compile time.
  const auto form = Start({PIXOLO_SOURCE_DIR "/samples/pixolo-demo.bmp"});
  EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "Windows-Bitmap", 360, 240));
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, OpensJpegsAndBitmapsByEveryNameTheyGoBy) {
  test::WriteJpeg(folder_.File("e.jpeg"), 16, 12);
  test::WriteJpeg(folder_.File("f.JPE"), 16, 12);
  test::WriteJpeg(folder_.File("g.jfif"), 16, 12);
  test::WriteBmp(folder_.File("h.dib"), 6, 4, clWhite, clRed);
  // The combo must show the name exactly as it stands on disk, so f.JPE checks that the extension
  // is matched without regard to case and yet kept as written.
  for (const char* name : {"e.jpeg", "f.JPE", "g.jfif", "h.dib"}) {
    const auto form = Showing(name);
    EXPECT_EQ(form->FileCombo->currentText().toStdString(), name);
    const bool bitmap = std::string(name) == "h.dib";
    EXPECT_EQ(PanelsOf(*form),
              bitmap ? Status("Einzelbild", "Windows-Bitmap", 6, 4) : Status("Einzelbild", "JPEG", 16, 12));
  }
  EXPECT_TRUE(services_.Errors.empty());
}

// --- moving through the folder ------------------------------------------------------------

TEST_F(GifFormTest, StepsWithButtonsAndKeysWithinTheList) {
  const auto form = Showing("A.JPG");
  form->show();
  form->activateWindow();
  // The key presses go to the window itself, and shortcuts work only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "JPEG", 40, 30));

  // The steps build on one another, each starting where the last one ended. The selected index
  // runs from 0 through 1, 2, 2, 1, 0, 0, 1, 2; the two repeats are the attempts to go past an
  // end. A row cannot be moved or dropped without changing the expectations after it.
  const struct {
    std::function<void()> Step;
    const char* Shown;
    Buttons States;
    std::vector<QString> Panels;
  } steps[] = {
      {[&] { QTest::mouseClick(form->NextBtn, Qt::LeftButton); },
       "b.gif",
       {true, true, true, true},
       Status("12 Frames", "Testbild", 30, 20)},
      {[&] { QTest::keyClick(form.get(), Qt::Key_Right); },
       "c.bmp",
       {true, true, false, false},
       Status("Einzelbild", "Windows-Bitmap", 20, 10)},
      // At the end the key does what the disabled button does: nothing.
      {[&] { QTest::keyClick(form.get(), Qt::Key_PageDown); },
       "c.bmp",
       {true, true, false, false},
       Status("Einzelbild", "Windows-Bitmap", 20, 10)},
      {[&] { QTest::keyClick(form.get(), Qt::Key_Left); },
       "b.gif",
       {true, true, true, true},
       Status("12 Frames", "Testbild", 30, 20)},
      {[&] { QTest::keyClick(form.get(), Qt::Key_PageUp); },
       "A.JPG",
       {true, false, true, false},
       Status("Einzelbild", "JPEG", 40, 30)},
      {[&] { QTest::mouseClick(form->PrevBtn, Qt::LeftButton); },
       "A.JPG",
       {true, false, true, false},
       Status("Einzelbild", "JPEG", 40, 30)},
      {[&] { QTest::keyClick(form.get(), Qt::Key_PageDown); },
       "b.gif",
       {true, true, true, true},
       Status("12 Frames", "Testbild", 30, 20)},
      {[&] {
         // Setting the index from code does not emit activated, which Qt keeps for a choice made
         // by the user, so the test emits it to stand for a pick from the list.
         form->FileCombo->setCurrentIndex(2);
         emit form->FileCombo->activated(2);
       },
       "c.bmp",
       {true, true, false, false},
       Status("Einzelbild", "Windows-Bitmap", 20, 10)},
  };
  for (const auto& step : steps) {
    step.Step();
    EXPECT_EQ(form->FileCombo->currentText().toStdString(), step.Shown);
    EXPECT_EQ(form->ShownFile(), folder_.File(step.Shown));
    EXPECT_EQ(ButtonsOf(*form), step.States) << step.Shown;
    EXPECT_EQ(PanelsOf(*form), step.Panels) << step.Shown;
  }
  EXPECT_EQ(form->CurrentFile(), folder_.File("A.JPG")) << "moving does not change the file opened";
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, OpenDialogPointsTheWindowAtTheChosenFolder) {
  const auto form = Start();
  TTestFolder other;
  test::WriteBmp(other.File("x.bmp"), 8, 6, clWhite, clBlack);
  // One answer is used up by each run of the dialog, in this order; nullopt stands for a cancelled
  // dialog.
  services_.OpenAnswers = {std::nullopt, folder_.File("c.bmp"), folder_.File("B.GIF"), other.File("x.bmp")};

  QTest::mouseClick(form->OpenBtn, Qt::LeftButton);  // cancelled: nothing changes
  EXPECT_EQ(form->CurrentFile(), "");
  EXPECT_EQ(form->FileCombo->count(), 0);

  form->OpenBtnClick(nullptr);
  EXPECT_EQ(form->FileCombo->currentText(), "c.bmp");
  EXPECT_EQ(form->OpenDlg.InitialDir, folder_.Path() + "/");

  form->OpenBtnClick(nullptr);  // typed in upper case
  // The list entry is found without regard to case and shows the name on disk, while CurrentFile
  // keeps the path as it was typed.
  EXPECT_EQ(form->FileCombo->currentText(), "b.gif");
  EXPECT_EQ(form->CurrentFile(), folder_.File("B.GIF"));

  form->OpenBtnClick(nullptr);
  EXPECT_EQ(ComboOf(*form), Names{"x.bmp"});
  EXPECT_EQ(ButtonsOf(*form), (Buttons{true, false, false, false}));
  EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "Windows-Bitmap", 8, 6));

  ASSERT_EQ(services_.OpenRuns.size(), 4u);
  EXPECT_EQ(services_.OpenRuns[0].Title, "GIF laden");
  // The fourth run still started in the first folder: the dialog's settings are recorded as it
  // opens, before its answer x.bmp leads to the other folder.
  EXPECT_EQ(services_.OpenRuns[3].InitialDir, folder_.Path() + "/");
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, TheSameFolderIsNotReadAgainOnASecondOpen) {
  const auto form = Showing("A.JPG");
  // Written after the window has read the folder, so whether e.bmp is listed tells whether the
  // folder was read again.
  test::WriteBmp(folder_.File("e.bmp"), 4, 4, clWhite, clBlack);
  services_.OpenAnswers = {folder_.File("c.bmp")};
  form->OpenBtnClick(nullptr);
  // c.bmp lies in the same folder and the mask is unchanged, so the list from the first reading is
  // used and e.bmp is missing.
  EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "b.gif", "c.bmp"}));
  QTest::mouseClick(form->GifCheck, Qt::LeftButton);  // a changed mask reads again
  EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "c.bmp", "e.bmp"}));
}

// --- the type filter ----------------------------------------------------------------------

TEST_F(GifFormTest, TypeTogglesNarrowTheListButDoNotShowAFile) {
  const auto form = Showing("A.JPG");
  // Taken before the clicks and compared after each one, because a toggle may change the list and
  // the selection but not the picture.
  const auto shownPanels = PanelsOf(*form);
  // The clicks add up, and the selection is kept where its name is still listed. A.JPG drops out,
  // so b.gif is selected at 0; then b.gif drops out and c.bmp is at 0; with all types back c.bmp
  // is kept, now at 2; with JPEGs alone A.JPG is at 0. GoPause stays off even with b.gif selected,
  // since it follows the picture shown, still the JPEG.
  const struct {
    QToolButton* Toggle;
    Names Items;
    int Index;
    const char* Mask;
    Buttons States;
  } clicks[] = {
      // The JPEG on show is switched off: the list selects its first name.
      {form->JPGCheck, {"b.gif", "c.bmp"}, 0, "*.GIF;*.BMP;*.DIB", {true, false, true, false}},
      {form->GifCheck, {"c.bmp"}, 0, "*.BMP;*.DIB", {true, false, false, false}},
      // All three up: all types again, the toggles stay up.
      {form->BMPCheck,
       {"A.JPG", "b.gif", "c.bmp"},
       2,
       "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB",
       {true, true, false, false}},
      {form->JPGCheck, {"A.JPG"}, 0, "*.JPG;*.JPEG;*.JPE;*.JFIF", {true, false, false, false}},
  };
  for (const auto& click : clicks) {
    QTest::mouseClick(click.Toggle, Qt::LeftButton);
    EXPECT_EQ(ComboOf(*form), click.Items) << click.Mask;
    EXPECT_EQ(form->FileCombo->currentIndex(), click.Index) << click.Mask;
    EXPECT_EQ(form->CurrentMask(), click.Mask);
    EXPECT_EQ(form->OpenDlg.Filter, std::string("Alle Dateien (") + click.Mask + ")|" + click.Mask);
    EXPECT_EQ(ButtonsOf(*form), click.States) << click.Mask;
    EXPECT_EQ(PanelsOf(*form), shownPanels) << "the picture on show stays";
    EXPECT_EQ(form->ShownFile(), folder_.File("A.JPG"));
  }
  EXPECT_FALSE(form->GifCheck->isChecked());
  EXPECT_TRUE(form->JPGCheck->isChecked());
  EXPECT_FALSE(form->BMPCheck->isChecked());
}

TEST_F(GifFormTest, TogglingBeforeAnyFileListsTheCurrentDirectory) {
  // Without a file on show the window has no folder of its own, so the toggle lists the current
  // directory, which must be set before the click.
  fs::current_path(folder_.Path());
  const auto form = Start();
  QTest::mouseClick(form->GifCheck, Qt::LeftButton);
  EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "c.bmp"}));
  // With no picture on show nothing is selected. Index -1 counts as standing before the first
  // name: Prev is off, Next is on, and stepping goes to index 0.
  EXPECT_EQ(form->FileCombo->currentIndex(), -1);
  EXPECT_EQ(ButtonsOf(*form), (Buttons{false, false, true, false}));
  // Next with nothing selected shows the first name.
  form->NextBtnClick(nullptr);
  EXPECT_EQ(form->FileCombo->currentText(), "A.JPG");
  EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "JPEG", 40, 30));
}

// The file the user chooses is shown even where nothing of its folder is
// listed: the list stays empty, and the buttons follow it.
TEST_F(GifFormTest, AChosenFileIsShownWhereNothingMatches) {
  const auto form = Showing("c.bmp");
  QTest::mouseClick(form->GifCheck, Qt::LeftButton);
  QTest::mouseClick(form->BMPCheck, Qt::LeftButton);  // only JPG down
  TTestFolder other;
  other.Write("y.gif", test::TestPictureText(5, 6, 1));
  services_.OpenAnswers = {other.File("y.gif")};
  form->OpenBtnClick(nullptr);
  EXPECT_EQ(form->FileCombo->count(), 0);
  EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "Testbild", 5, 6));
  // Save follows the picture on show and so is on, while Prev and Next follow the empty list.
  EXPECT_EQ(ButtonsOf(*form), (Buttons{true, false, false, false}));
  EXPECT_EQ(form->ShownFile(), other.File("y.gif"));
  EXPECT_TRUE(services_.Errors.empty());
}

// Every picture the toolkit reads is listed once the fourth toggle is down,
// and each is shown with the name of its format.
TEST_F(GifFormTest, TheFourthToggleListsEveryOtherPictureAndEachIsShown) {
  // One red 9 x 7 picture is written in three formats, and the SVG describes the same, so the loop
  // below can expect one size and one colour whatever the format.
  TBitmap drawn(9, 7, TPixelFormat::pf24bit);
  drawn.Canvas().Brush().Color = clRed;
  drawn.Canvas().FillRect(Rect(0, 0, 9, 7));
  TPngImage png;
  png.Assign(&drawn);
  png.SaveToFile(folder_.File("e.png"));
  TWebPImage webp;
  webp.Assign(&drawn);
  webp.SaveToFile(folder_.File("f.webp"));
  TTiffImage tiff;
  tiff.Assign(&drawn);
  tiff.SaveToFile(folder_.File("g.tif"));
  folder_.Write(
      "h.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="7"><rect width="9" height="7" fill="red"/></svg>)");
  const auto form = Showing("A.JPG");
  EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "b.gif", "c.bmp"}));
  QTest::mouseClick(form->OtherCheck, Qt::LeftButton);
  // The new files are named e to h so that they sort behind c.bmp. Stepping on from index 2 then
  // meets PNG, WebP, TIFF and SVG in the order of the loop.
  EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "b.gif", "c.bmp", "e.png", "f.webp", "g.tif", "h.svg"}));
  EXPECT_EQ(form->FileCombo->currentText(), "A.JPG") << "a toggle shows no file";
  form->FileCombo->setCurrentIndex(2);
  emit form->FileCombo->activated(2);  // c.bmp, the last before the others
  for (const char* kind : {"PNG", "WebP", "TIFF", "SVG"}) {
    form->NextBtnClick(nullptr);
    // front() is evaluated only when the assertion fails, and then the list has an entry. Stopping
    // here also keeps a failed load from being judged by the panels of the picture before it.
    ASSERT_TRUE(services_.Errors.empty()) << services_.Errors.front();
    EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", kind, 9, 7)) << kind;
    EXPECT_EQ(form->theImage->BackBuffer().PixelColor(4, 3), clRed) << kind;
  }
  QTest::mouseClick(form->OtherCheck, Qt::LeftButton);
  EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "b.gif", "c.bmp"}));
}

// --- failing loads ------------------------------------------------------------------------

TEST_F(GifFormTest, EveryFailingFileShowsItsErrorBoxAndTheViewerGoesOn) {
  TTestFolder bad;
  // The letters in front fix the order of the list, so each Next in the loop below reaches the
  // next case; a new file needs a name that fits its row.
  test::WriteBmp(bad.File("a-good.bmp"), 12, 8, clWhite, clBlack);
  bad.Write("b-broken.bmp", "BM this is not a bitmap at all, just words");
  bad.Write("c-empty.bmp", "");
  bad.Write("d-unreadable.bmp", "BM");
  bad.Write("e-vanished.bmp", "BM");
  bad.Write("f-notgif.gif", "GIF89a but not a test picture");
  // The last argument makes a picture that loads like any other but fails when it is drawn.
  bad.Write("g-drawn.gif", test::TestPictureText(7, 5, 1, true));
  ::chmod(bad.File("d-unreadable.bmp").c_str(), 0);
  // Root passes the permission check in spite of mode 0. The file then opens and fails in the
  // bitmap reader instead, so the expected message depends on this.
  const bool canRead = ::access(bad.File("d-unreadable.bmp").c_str(), R_OK) == 0;  // root reads anyway

  const auto form = Start({bad.File("a-good.bmp")});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Removed only after the window has read the folder; earlier, the name would not be listed and
  // Next would skip it.
  fs::remove(bad.File("e-vanished.bmp"));  // listed, then gone
  const std::vector<QString> goodPanels = Status("Einzelbild", "Windows-Bitmap", 12, 8);
  ASSERT_EQ(PanelsOf(*form), goodPanels);

  const struct {
    const char* Name;
    std::string Error;  // empty: the reader's own message
  } cases[] = {
      {"b-broken.bmp", ""},
      {"c-empty.bmp", ""},
      // Running as root, the file can be read after all (and fails as a broken bitmap).
      {"d-unreadable.bmp",
       canRead ? "" : "Datei " + bad.File("d-unreadable.bmp") + " kann nicht geöffnet werden."},
      {"e-vanished.bmp", "Datei " + bad.File("e-vanished.bmp") + " kann nicht geöffnet werden."},
      {"f-notgif.gif", "Kein Testbild."},
  };
  for (const auto& c : cases) {
    form->NextBtnClick(nullptr);
    EXPECT_EQ(form->FileCombo->currentText().toStdString(), c.Name) << "the failed name stays selected";
    // Exactly one message for each failed load. The list is cleared further down in every round,
    // so the count starts again at 0, and the assertion guards the access to Errors[0].
    ASSERT_EQ(services_.Errors.size(), 1u) << c.Name;
    if (!c.Error.empty()) {
      EXPECT_EQ(services_.Errors[0], c.Error);
    }
    // Where the reader words the message itself, this is all that is asked of its text: a full
    // sentence with its stop.
    EXPECT_EQ(services_.Errors[0].back(), '.') << c.Name;
    services_.Errors.clear();
    EXPECT_EQ(PanelsOf(*form), goodPanels) << "the previous picture stays: " << c.Name;
    EXPECT_EQ(form->ShownFile(), bad.File("a-good.bmp"));
    EXPECT_EQ(form->theImage->size(), QSize(12, 8));
    // The selection has moved to the failed name, at index 1 to 5 of 7, so Prev and Next are both
    // on. GoPause is off because the picture on show is still the single frame of a-good.bmp.
    EXPECT_EQ(ButtonsOf(*form), (Buttons{true, true, true, false})) << c.Name;
  }
  services_.Errors.clear();

  // A picture that loads but cannot be drawn: one box after the paint, then calm.
  form->NextBtnClick(nullptr);
  EXPECT_EQ(form->FileCombo->currentText(), "g-drawn.gif");
  EXPECT_EQ(ButtonsOf(*form), (Buttons{true, true, false, false}));
  // repaint draws at once, so the picture fails to draw twice before the pending events are
  // handled. A message for each paint would leave two entries instead of one.
  form->theImage->repaint();
  form->theImage->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(services_.Errors, std::vector<std::string>{"Zeichnen misslungen."});

  form->PrevBtnClick(nullptr);  // and the viewer still steps on
  EXPECT_EQ(form->FileCombo->currentText(), "f-notgif.gif");
}

TEST_F(GifFormTest, AFailedFirstLoadLeavesNoPictureAndThePanelsAsTheyStarted) {
  folder_.Write("broken.bmp", "not a bitmap");
  const auto form = Showing("broken.bmp");
  EXPECT_EQ(services_.Errors.size(), 1u);
  EXPECT_EQ(form->theImage->Picture().Graphic(), nullptr);
  // The failed name is selected and has neighbours on both sides, A.JPG before it and c.bmp after
  // it, so stepping away from it stays possible.
  EXPECT_EQ(ButtonsOf(*form), (Buttons{true, true, true, false}));
  EXPECT_EQ(PanelsOf(*form)[1], "");
  EXPECT_EQ(PanelsOf(*form)[2], "");
  EXPECT_EQ(PanelsOf(*form)[3], "Breite:");
  EXPECT_EQ(PanelsOf(*form)[4], QString::fromUtf8("Höhe:"));
}

// A chosen file that is not listed: shown when the picture container opens
// it, else an error that tells the file's real extension or failure; the
// picture on show stays then.
TEST_F(GifFormTest, AChosenFileOutsideTheListIsShownOrToldWhyNot) {
  // The fourth toggle is up, so .png is not among the listed types although the file can be read.
  // The panels must name the format found in its bytes, not the one its extension suggests.
  test::WriteBmp(folder_.File("e.png"), 7, 3, clWhite, clRed);  // a bitmap named .png: read by its bytes
  folder_.Write("f.xyz", "anything");
  const struct {
    const char* Name;
    std::string Error;  // empty: shown
  } cases[] = {
      {"e.png", ""},
      {"gone.bmp", "Datei " + folder_.File("gone.bmp") + " kann nicht geöffnet werden."},
      {"f.xyz", "Unbekannte Bilddateierweiterung (.xyz)"},
      {"d.txt", "Unbekannte Bilddateierweiterung (.txt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto form = Showing("c.bmp");
    // The services are shared by the four rounds, so the message of the round before has to go
    // first.
    services_.Errors.clear();
    services_.OpenAnswers = {folder_.File(c.Name)};
    form->OpenBtnClick(nullptr);
    // CurrentFile takes the chosen path even when loading it fails; ShownFile changes only with
    // the picture, as the two branches below check.
    EXPECT_EQ(form->CurrentFile(), folder_.File(c.Name));
    EXPECT_EQ(form->FileCombo->currentIndex(), -1);
    EXPECT_EQ(ComboOf(*form), (Names{"A.JPG", "b.gif", "c.bmp"}));
    EXPECT_EQ(ButtonsOf(*form), (Buttons{true, false, true, false}));
    if (c.Error.empty()) {
      EXPECT_TRUE(services_.Errors.empty());
      EXPECT_EQ(form->ShownFile(), folder_.File(c.Name));
      EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "Windows-Bitmap", 7, 3));
    } else {
      EXPECT_EQ(services_.Errors, std::vector<std::string>{c.Error});
      EXPECT_EQ(form->ShownFile(), folder_.File("c.bmp"));
      EXPECT_EQ(PanelsOf(*form), Status("Einzelbild", "Windows-Bitmap", 20, 10));
    }
  }
}

// --- saving a copy --------------------------------------------------------------------------

TEST_F(GifFormTest, SaveCopiesThePictureOnShow) {
  const auto form = Showing("A.JPG");
  TTestFolder target;
  // Four runs of the dialog: cancelled, c.bmp to a new file, b.gif declined, b.gif accepted. The
  // last three name one target, so the later ones meet an existing file.
  services_.SaveAnswers = {std::nullopt, target.File("copy.jpg"), target.File("copy.jpg"),
                           target.File("copy.jpg")};

  form->SaveBtnClick(nullptr);  // cancelled: no copy
  EXPECT_TRUE(services_.Copies.empty());

  form->NextBtnClick(nullptr);
  form->NextBtnClick(nullptr);  // c.bmp on show
  QTest::mouseClick(form->SaveBtn, Qt::LeftButton);
  ASSERT_EQ(services_.SaveRuns.size(), 2u);
  EXPECT_EQ(services_.SaveRuns[1].FileName, "c.bmp") << "the dialog proposes the name on show";
  EXPECT_EQ(services_.SaveRuns[1].Title, "Speichern unter");
  ASSERT_EQ(services_.Copies.size(), 1u);
  EXPECT_EQ(services_.Copies[0].FilesFrom, folder_.File("c.bmp"));
  EXPECT_EQ(services_.Copies[0].FilesTo, target.File("copy.jpg"));
  // The copy is compared byte by byte with the bitmap although it is called copy.jpg: saving
  // copies the file and converts nothing to suit the new extension.
  EXPECT_EQ(target.Read("copy.jpg"), folder_.Read("c.bmp"));
  EXPECT_EQ(form->SaveAs.InitialDir, target.Path() + "/");

  // Over the existing copy: the copy asks; declined, the file stays.
  services_.Copier.Overwrite = false;
  // Back to b.gif, so that the source differs from what the target holds. Copying c.bmp again
  // would leave the same bytes whether the question was heeded or not.
  form->PrevBtnClick(nullptr);
  form->SaveBtnClick(nullptr);
  EXPECT_EQ(services_.Copier.Questions, std::vector<std::string>{"overwrite " + target.File("copy.jpg")});
  EXPECT_EQ(target.Read("copy.jpg"), folder_.Read("c.bmp"));
  EXPECT_EQ(services_.SaveRuns[2].InitialDir, target.Path() + "/");

  services_.Copier.Overwrite = true;
  form->SaveBtnClick(nullptr);
  EXPECT_EQ(target.Read("copy.jpg"), folder_.Read("b.gif"));
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, SavingOntoTheFileItselfLeavesItIntact) {
  const auto form = Showing("c.bmp");
  const std::string before = folder_.Read("c.bmp");
  services_.SaveAnswers = {folder_.File("c.bmp")};
  form->SaveBtnClick(nullptr);
  ASSERT_EQ(services_.Copier.Errors.size(), 1u);
  // Only the part that gives the reason is looked for, so the message may carry more text around
  // it.
  EXPECT_NE(services_.Copier.Errors[0].find("Quelle und Ziel sind dieselbe Datei"), std::string::npos);
  EXPECT_EQ(folder_.Read("c.bmp"), before);
  // The listing must be just the four files of SetUp, which also shows that no partial or renamed
  // copy was left behind.
  EXPECT_EQ(folder_.Listing(), "A.JPG b.gif c.bmp d.txt");
}

TEST_F(GifFormTest, KeysOpenAndSaveFollowTheButtons) {
  const auto form = Start();
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(services_.SaveRuns.empty()) << "nothing shown yet: saving is disabled";
  services_.OpenAnswers = {folder_.File("c.bmp")};
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(form->FileCombo->currentText(), "c.bmp");
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  // No answer was queued for this dialog; what counts is that the key opened it at all, now that a
  // picture is on show.
  EXPECT_EQ(services_.SaveRuns.size(), 1u);
}

// --- home page, background, dropped files ----------------------------------------------------

TEST_F(GifFormTest, TheLogoOpensTheHomePage) {
  const auto form = Start();
  QTest::mouseClick(form->ImgHomePage, Qt::LeftButton);
  EXPECT_EQ(services_.Urls, std::vector<std::string>{"https://www.example.org/"});
}

TEST_F(GifFormTest, ClickingTheFreeBackgroundTogglesWhiteAndBlack) {
  const auto form = Showing("c.bmp");  // 20 x 10 at (1, 1): white, with a red block
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The click is delivered to the widget named in the call, so the point has to be free
  // background: the picture covers 1 to 20 across and 1 to 10 down, and (100, 100) lies well
  // outside.
  QWidget* free = form->ScrollBox->Content();
  const QPoint outside(100, 100);
  EXPECT_EQ(form->theImage->BackBuffer().PixelColor(2, 2), clRed);

  QTest::mouseClick(free, Qt::LeftButton, {}, outside);
  EXPECT_EQ(form->ScrollBox->Color(), clBlack);
  EXPECT_EQ(form->theImage->BackgroundColor(), clBlack);

  QTest::mouseClick(form->theImage, Qt::LeftButton, {}, QPoint(5, 5));  // on the picture: nothing
  EXPECT_EQ(form->ScrollBox->Color(), clBlack);

  QTest::mouseClick(free, Qt::LeftButton, {}, outside);
  EXPECT_EQ(form->ScrollBox->Color(), clWhite);
  EXPECT_EQ(form->theImage->BackgroundColor(), clWhite);
}

// A bitmap is shown whole on either background: none of its colours is left
// out, not even that of its bottom-left pixel (a one-colour bitmap, a
// screenshot's grey), while the control itself stays transparent for GIFs.
TEST_F(GifFormTest, BitmapsAreShownWholeOnEitherBackground) {
  constexpr TColor kGrey = RGB(192, 192, 192);
  test::WriteBmp(folder_.File("one.bmp"), 8, 6, kBlue, kBlue);
  test::WriteBmp(folder_.File("shot.bmp"), 8, 6, kGrey, clBlack);
  const auto form = Showing("one.bmp");
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (const TColor background : {clWhite, clBlack}) {
    // The click handler switches between the two colours. The window starts white, so the first
    // round needs no call and the second needs one to reach black.
    if (form->ScrollBox->Color() != background) form->ScrollBoxClick(nullptr);
    form->OpenFile(folder_.File("one.bmp"));
    const TBitmap& one = form->theImage->BackBuffer();
    // The bottom-left pixel, the top-right one and one in the middle. If the bottom-left colour
    // were taken as transparent, this one-colour bitmap would vanish completely.
    for (const auto& [x, y] : {std::pair{0, 5}, {7, 0}, {3, 3}}) EXPECT_EQ(one.PixelColor(x, y), kBlue);
    form->OpenFile(folder_.File("shot.bmp"));
    const TBitmap& shot = form->theImage->BackBuffer();
    EXPECT_EQ(shot.PixelColor(0, 5), kGrey) << "the bottom-left colour stays";
    EXPECT_EQ(shot.PixelColor(7, 0), kGrey);
    EXPECT_EQ(shot.PixelColor(2, 2), clBlack);
  }
  EXPECT_TRUE(form->theImage->Transparent());
  // The control allows transparency, but the loaded bitmap reports none. This pair is what keeps
  // its colours whole.
  EXPECT_FALSE(form->theImage->Picture().Graphic()->Transparent());
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, ALargePictureIsDrawnOnlyWhereItIsSeen) {
  // Just above the size whose buffer covers the whole control.
  constexpr int kSide = 2050;
  // 2050 x 2050 is 4,202,500 pixels. If the limit is ever raised above that, the build stops here;
  // otherwise the picture would get a whole buffer and the checks below would test nothing.
  static_assert(std::int64_t{kSide} * kSide > TImage::kWholeBufferPixels);
  test::WriteBmp(folder_.File("large.bmp"), kSide, kSide, clWhite, clRed);  // red block at (1, 1), 1025 wide
  const auto form = Showing("large.bmp");
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The picture starts at (1, 1), so row 0 and column 0 of the content are the background left
  // free even by a picture larger than the window.
  QTest::mouseClick(form->ScrollBox->Content(), Qt::LeftButton, {},
                    QPoint(0, 0));  // the background goes black
  ASSERT_EQ(form->ScrollBox->Color(), clBlack);
  ASSERT_EQ(form->theImage->BackgroundColor(), clBlack);

  // Takes a point of the picture and reads it from the buffer, which covers just a part: with the
  // origin at (1200, 1400), the point (2049, 2049) is read at (849, 649). The point must lie in
  // the part now covered. Buffer and origin are fetched anew at each call because scrolling moves
  // them.
  const auto shownAt = [&](int x, int y) {
    const TBitmap& buffer = form->theImage->BackBuffer();
    const QPoint origin = form->theImage->BackBufferOrigin();
    return buffer.PixelColor(x - origin.x(), y - origin.y());
  };
  const QSize view = form->ScrollBox->viewport()->size();
  const TBitmap& buffer = form->theImage->BackBuffer();
  EXPECT_LE(buffer.Width(), view.width() + TImage::kViewMargin);
  EXPECT_LE(buffer.Height(), view.height() + TImage::kViewMargin);
  EXPECT_EQ(form->theImage->BackBufferOrigin(), QPoint(0, 0));
  EXPECT_EQ(shownAt(5, 5), clRed);
  EXPECT_EQ(shownAt(0, 0), clWhite) << "the bitmap's white stays white on black";

  form->ScrollBox->horizontalScrollBar()->setValue(form->ScrollBox->horizontalScrollBar()->maximum());
  form->ScrollBox->verticalScrollBar()->setValue(form->ScrollBox->verticalScrollBar()->maximum());
  // Drawn at once, so that the buffer and its origin belong to the new scroll position before they
  // are read.
  form->theImage->repaint();
  EXPECT_GT(form->theImage->BackBufferOrigin().x(), 1000);
  EXPECT_GT(form->theImage->BackBufferOrigin().y(), 1000);
  EXPECT_EQ(shownAt(kSide - 1, kSide - 1), clWhite);
  // Five pixels inside the top-left corner of the view when scrolled to the end: with a view 600
  // wide, x is 2050 - 600 + 5 = 1455. That is beyond the red block, which ends at 1025, so white
  // is expected.
  EXPECT_EQ(shownAt(kSide - view.width() + 5, kSide - view.height() + 5), clWhite);

  form->ScrollBox->horizontalScrollBar()->setValue(0);
  form->ScrollBox->verticalScrollBar()->setValue(800);
  form->theImage->repaint();
  // Scrolled down by 800, row 900 is still inside the red block and row 1030 just below it, so the
  // two points lie on either side of its lower edge.
  EXPECT_EQ(shownAt(500, 900), clRed);
  EXPECT_EQ(shownAt(10, 1030), clWhite);
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(GifFormTest, ADroppedFileOpensAsTheDialogWould) {
  const auto form = Start();
  QMimeData data;
  // A dropped file arrives as a file URL, which the window has to turn back into a plain path. The
  // events only point to this data, so it must outlive both of them.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder_.File("b.gif")))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &enter);
  // In a real drag Qt delivers the drop only if the enter event was accepted. Here both are sent
  // by hand, so the acceptance needs its own check.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &drop);
  EXPECT_EQ(form->CurrentFile(), folder_.File("b.gif"));
  EXPECT_EQ(form->FileCombo->currentText(), "b.gif");
  EXPECT_EQ(PanelsOf(*form), Status("12 Frames", "Testbild", 30, 20));
  EXPECT_EQ(form->OpenDlg.InitialDir, folder_.Path() + "/");
}

}  // namespace
}  // namespace pixolo
