// The parts of the file dialogs the window hands to Qt: the filters, the
// preview pane's picture, and the export dialog's choices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "viewer/DialogFilter.h"
#include "viewer/PicturePreview.h"
#include "viewer/QtServices.h"

namespace pixolo {
namespace {

// Checks three pieces that feed Qt's file dialogs: filter text turned into Qt name filters, a
// preview picture with its caption, and the export dialog itself. The first two are tables of
// input and expected result. The export test runs a real modal dialog, so its steps must be queued
// as timers before the call that opens it; they run while that call waits, and the settings object
// carries the proposals in and the choices out.
TEST(DialogFilter, EachPairBecomesOneEntryWithItsPatternsHidden) {
  const struct {
    const char* Filter;
    QStringList Entries;
  } cases[] = {
      {"Alle Bilder (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp",
       {"Alle Bilder (*.gif;*.jpg;*.bmp) (*.gif *.jpg *.bmp)"}},
      {"Alle Dateien (*.GIF;*.BMP)|*.GIF;*.BMP", {"Alle Dateien (*.GIF;*.BMP) (*.GIF *.BMP)"}},
      {"Alle (*.a;*.b)|*.a;*.b|B (*.b)|*.b", {"Alle (*.a;*.b) (*.a *.b)", "B (*.b) (*.b)"}},
      {"Leer|", {}},
      {"Ohne Muster", {}},
      {"", {}},
      {"Doppelt|*.a;;*.b", {"Doppelt (*.a *.b)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.Filter), c.Entries) << c.Filter;
}

TEST(PicturePreview, ShowsThePictureScaledToFitAndItsSize) {
  test::TTestFolder folder;
  test::WriteBmp(folder.File("small.bmp"), 20, 10, clWhite, clRed);
  test::WriteBmp(folder.File("wide.bmp"), 400, 100, clWhite, clRed);
  folder.Write("broken.bmp", "not a picture");
  const struct {
    const char* Name;
    QSize Size;  // of the preview picture; empty: none
    const char* Caption;
  } cases[] = {
      {"small.bmp", QSize(20, 10), "20 x 10"},
      {"wide.bmp", QSize(160, 40), "400 x 100"},
      {"broken.bmp", QSize(), "(Keine)"},
      {"missing.bmp", QSize(), "(Keine)"},
      {"", QSize(), "(Keine)"},
  };
  for (const auto& c : cases) {
    // The box is 160 x 160. A 400 x 100 picture shrinks by 160/400 = 0.4 to 160 x 40, while the
    // caption keeps the original size; 20 x 10 already fits and is not enlarged.
    const TPreview preview = MakePreview(folder.File(c.Name), QSize(160, 160));
    EXPECT_EQ(preview.Caption, c.Caption) << c.Name;
    // A default QSize is -1 x -1, but a picture that holds nothing reports 0 x 0, so the table's
    // "none" is translated before comparing.
    EXPECT_EQ(preview.Picture.size(), c.Size.isValid() ? c.Size : QSize(0, 0)) << c.Name;
  }
  const TPreview small = MakePreview(folder.File("small.bmp"), QSize(160, 160));
  EXPECT_EQ(small.Picture.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(small.Picture.pixel(15, 8), qRgb(255, 255, 255));
}

// The real export dialog: Qt's file dialog with the two choices below it,
// answered as a person would, hands back the path and both choices.
TEST(ExportDialog, HandsBackThePathAndBothChoices) {
  test::TTestFolder folder;
  TQtServices services;
  TExportSettings settings;
  settings.Title = "Als GIF exportieren";
  settings.Filter = "GIF-Bilder (*.gif)|*.gif";
  settings.InitialDir = folder.Path() + "/";
  settings.FileName = "photo.gif";
  QStringList offered;
  // Should the dialog not be found, it is closed all the same: no test hangs.
  QTimer::singleShot(10000, [] {
    // Captures nothing: the timer is not stopped when the test ends and may fire after the locals
    // are gone.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  // Fires once the dialog's own event loop runs. The captured locals are still alive then, because
  // ExecuteExportDialog has not returned.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this lambda; the dialog then stays open until the ten-second
    // timer closes it.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Als GIF exportieren");
    // Qt's dialog has combo boxes of its own, so the two choices are counted from the end. Another
    // box added after them would shift both.
    const QList<QComboBox*> combos = box->findChildren<QComboBox*>();
    ASSERT_GE(combos.size(), 2);
    QComboBox* method = combos[combos.size() - 2];
    QComboBox* dither = combos[combos.size() - 1];
    for (int i = 0; i < method->count(); ++i) offered.push_back(method->itemText(i));
    EXPECT_EQ(method->currentText(), "Angepasste Palette (beste Qualität)");
    EXPECT_EQ(dither->currentText(), "Nur in Verläufen");
    method->setCurrentIndex(method->findText("Websichere Farben (216)"));
    dither->setCurrentIndex(dither->findText("Burkes"));
    box->selectFile(QString::fromStdString(folder.File("other")));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(box, "accept");
  });
  ASSERT_TRUE(services.ExecuteExportDialog(settings));
  EXPECT_EQ(settings.FileName, folder.File("other.gif")) << "the extension is added";
  EXPECT_EQ(settings.Method, redWebCube);
  EXPECT_EQ(settings.Dither, dkBurkes);
  EXPECT_EQ(offered.size(), 9);
}

}  // namespace
}  // namespace pixolo
