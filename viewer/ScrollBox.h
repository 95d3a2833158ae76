// TScrollBox: a borderless scrolling area of one colour. Its child controls sit
// on Content() at fixed positions; the scroll range follows their extent, so a
// picture larger than the visible area gets scroll bars. A click on the part of
// the area that no child covers is reported as Clicked.
#pragma once

#include <QScrollArea>

#include "toolkit/Types.h"

namespace pixolo {

class TScrollBox : public QScrollArea {
  Q_OBJECT

 public:
  explicit TScrollBox(QWidget* parent = nullptr);

  // The parent for child controls.
  QWidget* Content() const { return content_; }
  // Makes the scroll range follow child's position and size.
  void Track(QWidget* child);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

 signals:
  void Clicked();
  void ColorChanged(pixolo::TColor color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateRange();

  QWidget* content_;
  TColor color_ = clWhite;
};

}  // namespace pixolo
