// Camera pictures are shown upright: every EXIF orientation turns or mirrors
// the picture as EXIF 2.3 defines it, and the status bar names the size shown.
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "toolkit/Bitmap.h"
#include "viewer/ExifOrientation.h"
#include "viewer/Image.h"
#include "viewer/uGifForm.h"

namespace pixolo {
namespace {

// Builds small JPEGs with a chosen EXIF orientation and checks that the viewer shows them upright.
// Each of the four quarters has its own colour, so the colours near the corners tell all eight
// turns and mirrorings apart. The orientation is read once directly from the bytes and once
// through a window that loads the file. The remaining tests cover data without a usable
// orientation and the turning of an 8-bit bitmap.
constexpr int kWidth = 40;
// The sides differ so that a quarter turn also shows in the size: 40 x 20 becomes 20 x 40.
constexpr int kHeight = 20;

// A JPEG of four quarters, red | green over blue | white, with an EXIF block
// (APP1) that holds the orientation, right after the start of image.
std::string JpegWithOrientation(int orientation) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, kWidth / 2, kHeight / 2, Qt::red);
  painter.fillRect(kWidth / 2, 0, kWidth / 2, kHeight / 2, Qt::green);
  painter.fillRect(0, kHeight / 2, kWidth / 2, kHeight / 2, Qt::blue);
  painter.fillRect(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, Qt::white);
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);

  ExifData* exif = exif_data_new();
  // The byte order set here has to match the one given to exif_set_short below, or the value would
  // be read back with its bytes swapped.
  exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
  ExifEntry* entry = exif_entry_new();
  // The entry joins its directory before it is initialized, because initializing takes the byte
  // order from the data the entry belongs to.
  exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
  exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
  exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(orientation));
  // The directory holds its own reference, so this one is given up; releasing exif later frees the
  // entry too.
  exif_entry_unref(entry);
  unsigned char* block = nullptr;
  unsigned int length = 0;
  // libexif allocates the block, which already starts with the "Exif" identifier, so only marker
  // and length are put before it. The caller frees it.
  exif_data_save_data(exif, &block, &length);
  exif_data_unref(exif);
  // Marker 0xFFE1, then the segment's length (itself included), big-endian.
  QByteArray app1("\xFF\xE1", 2);
  // A block of 300 bytes, for example, gives 302 = 0x012E, written as 01 and 2E.
  app1.append(static_cast<char>((length + 2) >> 8)).append(static_cast<char>((length + 2) & 0xFF));
  app1.append(reinterpret_cast<const char*>(block), static_cast<qsizetype>(length));
  std::free(block);
  jpeg.insert(2, app1);
  return jpeg.toStdString();
}

// JPEG is lossy, so each channel may be off by up to 47. The four colours stay distinct, as any
// two of them differ by 255 in at least one channel.
bool Near(TColor actual, QColor expected) {
  return std::abs(GetRValue(actual) - expected.red()) < 48 &&
         std::abs(GetGValue(actual) - expected.green()) < 48 &&
         std::abs(GetBValue(actual) - expected.blue()) < 48;
}

TEST(Exif, EveryOrientationIsShownUpright) {
  test::TTestFolder folder;
  test::TFakeServices services;
  const QColor red = Qt::red, green = Qt::green, blue = Qt::blue, white = Qt::white;
  const struct {
    int Orientation;
    QColor TopLeft, TopRight, BottomLeft, BottomRight;
  } cases[] = {
      {1, red, green, blue, white}, {2, green, red, white, blue}, {3, white, blue, green, red},
      {4, blue, white, red, green}, {5, red, blue, green, white}, {6, blue, red, white, green},
      {7, white, green, blue, red}, {8, green, white, red, blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Orientation);
    const std::string name = "photo" + std::to_string(c.Orientation) + ".jpg";
    const std::string file = JpegWithOrientation(c.Orientation);
    folder.Write(name, file);
    EXPECT_EQ(ExifOrientation({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}),
              c.Orientation);

    TGifForm form(services, {folder.File(name)});
    // Orientations 5 to 8 include a quarter turn and swap the sides. With 6 the stored picture
    // turns clockwise: the blue quarter from the bottom left comes to the top left, and red moves
    // to the top right.
    const bool turned = c.Orientation >= 5;
    const int width = turned ? kHeight : kWidth;
    const int height = turned ? kWidth : kHeight;
    EXPECT_EQ(form.Panels[2]->text(), "JPEG");
    EXPECT_EQ(form.Panels[3]->text(), QStringLiteral("Breite: %1").arg(width));
    EXPECT_EQ(form.Panels[4]->text(), QString::fromUtf8("Höhe: %1").arg(height));
    const TBitmap& shown = form.theImage->BackBuffer();
    // The samples lie three pixels in from each edge, away from the borders between quarters,
    // where JPEG blurs the colours. At width 20 they are columns 3 and 16.
    EXPECT_TRUE(Near(shown.PixelColor(3, 3), c.TopLeft));
    EXPECT_TRUE(Near(shown.PixelColor(width - 4, 3), c.TopRight));
    EXPECT_TRUE(Near(shown.PixelColor(3, height - 4), c.BottomLeft));
    EXPECT_TRUE(Near(shown.PixelColor(width - 4, height - 4), c.BottomRight));
  }
  EXPECT_TRUE(services.Errors.empty());
}

TEST(Exif, NoOrWrongDataMeansUpright) {
  // 9 lies outside the valid 1 to 8, so a well-formed block with a wrong value gives 1, just as
  // text and empty input do.
  const std::string jpeg = JpegWithOrientation(9);
  EXPECT_EQ(ExifOrientation({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()}), 1);
  const std::string words = "no JPEG at all";
  EXPECT_EQ(ExifOrientation({reinterpret_cast<const std::uint8_t*>(words.data()), words.size()}), 1);
  EXPECT_EQ(ExifOrientation({}), 1);
}

// 8-bit pictures (a palette display's JPEG) keep their colours when turned.
TEST(Exif, APaletteBitmapTurnsWithItsColours) {
  TBitmap bitmap(3, 2, TPixelFormat::pf8bit);
  bitmap.Canvas().SetPixel(0, 0, clRed);
  bitmap.Canvas().SetPixel(2, 1, RGB(0, 0, 255));
  // Turning clockwise moves (x, y) to (height - 1 - y, x): with height 2, (0, 0) goes to (1, 0)
  // and (2, 1) goes to (0, 2).
  const auto turned = Upright(bitmap, 6);
  ASSERT_EQ(turned->Width(), 2);
  ASSERT_EQ(turned->Height(), 3);
  EXPECT_EQ(turned->PixelFormat(), TPixelFormat::pf8bit);
  // Compared with what the source reads back, not with the colour set, since an 8-bit pixel holds
  // a palette index.
  EXPECT_EQ(turned->PixelColor(1, 0), bitmap.PixelColor(0, 0));
  EXPECT_EQ(turned->PixelColor(0, 2), bitmap.PixelColor(2, 1));
}

}  // namespace
}  // namespace pixolo
