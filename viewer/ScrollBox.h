// TScrollBox: a borderless scrolling area of one colour. Its child controls sit
// on Content() at fixed positions; the scroll range follows their extent, so a
// picture larger than the visible area gets scroll bars. A click on the part of
// the area that no child covers is reported as Clicked, a turn of the mouse
// wheel with Ctrl held as WheelZoom, and a change of the visible area's size
// as ViewResized.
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

  // The scroll range after the children moved or changed size, now rather
  // than at the next turn of the event loop.
  void SettleRange();
  // Scrolls so that the point of Content() lies at the point of the visible area.
  void ScrollTo(QPoint contentPoint, QPoint viewPoint);
  // The top-left corner of the visible area in Content().
  QPoint ScrollOffset() const;

 signals:
  void Clicked();
  void ColorChanged(pixolo::TColor color);
  // steps: wheel notches, positive away from the user; at: in the visible area.
  void WheelZoom(int steps, QPoint at);
  void ViewResized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void UpdateRange();

  static constexpr int kWheelNotch = 120;

  QWidget* content_;
  TColor color_ = clWhite;
  int wheelRest_ = 0;
};

}  // namespace pixolo
