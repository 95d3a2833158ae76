// TImageList: glyphs of one size cut from a strip picture, left to right.
// Black is the transparent colour of the glyphs.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <vector>

namespace pixolo {

class TImageList {
 public:
  // An unreadable strip gives an empty list.
  TImageList(const QString& stripResource, int width, int height);

  int Count() const { return static_cast<int>(glyphs_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // An index outside the list gives a null pixmap.
  QPixmap Glyph(int index) const;
  QIcon Icon(int index) const;

 private:
  int width_;
  int height_;
  std::vector<QPixmap> glyphs_;
};

}  // namespace pixolo
