// The parts of the file dialogs the window hands to Qt: the filters and the
// preview pane's picture.
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "ViewerFixtures.h"
#include "viewer/DialogFilter.h"
#include "viewer/PicturePreview.h"

namespace pixolo {
namespace {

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
    const TPreview preview = MakePreview(folder.File(c.Name), QSize(160, 160));
    EXPECT_EQ(preview.Caption, c.Caption) << c.Name;
    EXPECT_EQ(preview.Picture.size(), c.Size.isValid() ? c.Size : QSize(0, 0)) << c.Name;
  }
  const TPreview small = MakePreview(folder.File("small.bmp"), QSize(160, 160));
  EXPECT_EQ(small.Picture.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(small.Picture.pixel(15, 8), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace pixolo
