// TImageList: glyphs of one size cut from a strip picture, left to right.
// Black is the transparent colour of the glyphs. A second strip drawn at
// twice the size, when there is one, gives each glyph its sharp form for
// screens that scale by 2.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <vector>

namespace pixolo {

class TImageList {
 public:
  // An unreadable strip gives an empty list; an unreadable double strip only
  // no sharp forms.
  TImageList(const QString& stripResource, int width, int height, const QString& doubleStripResource = {});

  int Count() const { return static_cast<int>(glyphs_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // An index outside the list gives a null pixmap.
  QPixmap Glyph(int index) const;
  // The glyph at twice the size (device pixel ratio 2), null when there is none.
  QPixmap DoubleGlyph(int index) const;
  QIcon Icon(int index) const;

 private:
  int width_;
  int height_;
  std::vector<QPixmap> glyphs_;
  std::vector<QPixmap> doubleGlyphs_;
};

// A picture and its form drawn at twice the size, as a pixmap for a screen
// of the given device pixel ratio.
QPixmap PixmapForScreen(const QString& resource, const QString& doubleResource, qreal devicePixelRatio);

}  // namespace pixolo
