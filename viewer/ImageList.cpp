/*
 * Cuts strip pictures into glyph pixmaps at normal and double size. The constructor cuts both
 * strips the same way and keeps the double glyphs only when their count matches, so an index means
 * the same glyph in both lists. Icon joins the two forms.
 */
#include "viewer/ImageList.h"

#include <QBitmap>
#include <QImage>

namespace pixolo {

namespace {

std::vector<QPixmap> CutStrip(const QString& resource, int width, int height, qreal ratio) {
  std::vector<QPixmap> glyphs;
  const QImage strip(resource);
  if (strip.isNull() || width <= 0 || height <= 0 || strip.height() < height) return glyphs;
  // A remainder narrower than one glyph is dropped: a strip 50 wide cut at 16 gives glyphs at 0,
  // 16 and 32.
  for (int x = 0; x + width <= strip.width(); x += width) {
    QPixmap glyph = QPixmap::fromImage(strip.copy(x, 0, width, height));
    glyph.setMask(glyph.createMaskFromColor(Qt::black));
    glyph.setDevicePixelRatio(ratio);
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

}  // namespace

TImageList::TImageList(const QString& stripResource, int width, int height,
                       const QString& doubleStripResource)
    : width_(width), height_(height), glyphs_(CutStrip(stripResource, width, height, 1.0)) {
  if (!doubleStripResource.isEmpty())
    doubleGlyphs_ = CutStrip(doubleStripResource, 2 * width, 2 * height, 2.0);
  if (doubleGlyphs_.size() != glyphs_.size()) doubleGlyphs_.clear();
}

QPixmap TImageList::Glyph(int index) const {
  if (index < 0 || index >= Count()) return {};
  return glyphs_[static_cast<std::size_t>(index)];
}

QPixmap TImageList::DoubleGlyph(int index) const {
  // Checked against its own list, which may be empty while Count() is not.
  if (index < 0 || index >= static_cast<int>(doubleGlyphs_.size())) return {};
  return doubleGlyphs_[static_cast<std::size_t>(index)];
}

QIcon TImageList::Icon(int index) const {
  QIcon icon(Glyph(index));
  if (const QPixmap sharp = DoubleGlyph(index); !sharp.isNull()) icon.addPixmap(sharp);
  return icon;
}

QPixmap PixmapForScreen(const QString& resource, const QString& doubleResource, qreal devicePixelRatio) {
  // Any ratio above 1, such as 1.25, takes the double picture; it is marked 2.0 for how it was
  // drawn, not for the screen.
  if (devicePixelRatio > 1.0) {
    QPixmap sharp(doubleResource);
    if (!sharp.isNull()) {
      sharp.setDevicePixelRatio(2.0);
      return sharp;
    }
  }
  return QPixmap(resource);
}

}  // namespace pixolo
