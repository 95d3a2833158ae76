#include "viewer/ImageList.h"

#include <QBitmap>
#include <QImage>

namespace pixolo {

TImageList::TImageList(const QString& stripResource, int width, int height) : width_(width), height_(height) {
  const QImage strip(stripResource);
  if (strip.isNull() || width <= 0 || height <= 0 || strip.height() < height) return;
  for (int x = 0; x + width <= strip.width(); x += width) {
    QPixmap glyph = QPixmap::fromImage(strip.copy(x, 0, width, height));
    glyph.setMask(glyph.createMaskFromColor(Qt::black));
    glyphs_.push_back(std::move(glyph));
  }
}

QPixmap TImageList::Glyph(int index) const {
  if (index < 0 || index >= Count()) return {};
  return glyphs_[static_cast<std::size_t>(index)];
}

QIcon TImageList::Icon(int index) const {
  return QIcon(Glyph(index));
}

}  // namespace pixolo
