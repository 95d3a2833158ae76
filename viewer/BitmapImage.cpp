/*
 * Presents a toolkit bitmap to Qt, handing over its rows directly for 8, 24 and 32 bits and going
 * through a 32-bit copy for other formats; SmoothlyScaled builds on that.
 */
#include "viewer/BitmapImage.h"

#include <QList>

#include "toolkit/Bitmap.h"

namespace pixolo {

QImage ImageOfBitmap(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  switch (bitmap.StorageFormat()) {
    case TPixelFormat::pf32bit:
      return QImage(bitmap.ScanLine(0), width, height, bitmap.Stride(), QImage::Format_RGB32);
    case TPixelFormat::pf24bit:
      return QImage(bitmap.ScanLine(0), width, height, bitmap.Stride(), QImage::Format_BGR888);
    case TPixelFormat::pf8bit: {
      QImage image(bitmap.ScanLine(0), width, height, bitmap.Stride(), QImage::Format_Indexed8);
      // Colour table entries are B | G << 8 | R << 16 | 0xFF << 24, which is how Qt holds a QRgb.
      const auto table = bitmap.ColorTableBGRX();
      image.setColorTable(QList<QRgb>(table.begin(), table.end()));
      return image;
    }
    default: {
      TBitmap direct;
      direct.Assign(&bitmap);
      direct.SetPixelFormat(TPixelFormat::pf32bit);
      // The recursion ends after one level, since direct is now 32-bit. The copy is needed because
      // direct, whose rows the image wraps, dies on return.
      return ImageOfBitmap(direct).copy();
    }
  }
}

QImage SmoothlyScaled(const TBitmap& bitmap, QSize size) {
  const QImage image = ImageOfBitmap(bitmap);
  if (image.isNull() || size.isEmpty()) return {};
  // The aspect ratio is ignored, so the caller has to pass a size in proportion.
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace pixolo
