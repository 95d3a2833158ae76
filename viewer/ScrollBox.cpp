/*
 * Keeps a scroll area's range equal to the extent of its content's child widgets and turns mouse
 * input into signals. Track installs an event filter on a child, so each later move or resize
 * reaches UpdateRange, which sets the content's minimum size, from which the scroll area derives
 * its bars. After moving children, call SettleRange before ScrollTo, or the bars may still clamp
 * to the old range.
 */
#include "viewer/ScrollBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

namespace pixolo {

namespace {

// The scrolled surface: it fills the visible area and grows to the children's
// extent. It turns a click (press and release inside, left button) into the
// scroll box's Clicked.
class TScrollContent : public QWidget {
 public:
  explicit TScrollContent(TScrollBox& owner) : owner_(owner) { setAutoFillBackground(true); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal goes out, so one press yields at most one click.
    pressed_ = false;
    event->accept();
    if (click) emit owner_.Clicked();
  }

 private:
  TScrollBox& owner_;
  bool pressed_ = false;
};

QColor ToQColor(TColor color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

}  // namespace

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), content_(new TScrollContent(*this)) {
  setFrameShape(QFrame::NoFrame);
  // The content is stretched to the viewport but never below its minimum size; UpdateRange relies
  // on this.
  setWidgetResizable(true);
  setWidget(content_);
  viewport()->setAutoFillBackground(true);
  color_ = clBlack;  // so that the first SetColor paints
  SetColor(clWhite);
}

void TScrollBox::Track(QWidget* child) {
  child->installEventFilter(this);
  UpdateRange();
}

void TScrollBox::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  for (QWidget* widget : {static_cast<QWidget*>(content_), viewport()}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
  }
  emit ColorChanged(color);
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) UpdateRange();
  return QScrollArea::eventFilter(watched, event);
}

void TScrollBox::SettleRange() {
  UpdateRange();
  // The new minimum size posts a layout request; a null receiver delivers those waiting for every
  // widget.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TScrollBox::ScrollTo(QPoint contentPoint, QPoint viewPoint) {
  // Content x 500 shown at view x 200 gives 300; the bar clamps values outside its range.
  horizontalScrollBar()->setValue(contentPoint.x() - viewPoint.x());
  verticalScrollBar()->setValue(contentPoint.y() - viewPoint.y());
}

QPoint TScrollBox::ScrollOffset() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TScrollBox::wheelEvent(QWheelEvent* event) {
  if (!event->modifiers().testFlag(Qt::ControlModifier)) {
    QScrollArea::wheelEvent(event);
    return;
  }
  // Notches of 120 eighths of a degree; a fine wheel adds up until it has one.
  wheelRest_ += event->angleDelta().y();
  // Division truncates toward zero, so the rest keeps its sign: -150 gives one step of -1 and
  // leaves -30.
  const int steps = wheelRest_ / kWheelNotch;
  wheelRest_ -= steps * kWheelNotch;
  event->accept();
  if (steps != 0) emit WheelZoom(steps, event->position().toPoint());
}

bool TScrollBox::viewportEvent(QEvent* event) {
  // The base class goes first, so ViewResized listeners find its resize handling done.
  const bool handled = QScrollArea::viewportEvent(event);
  if (event->type() == QEvent::Resize) emit ViewResized();
  return handled;
}

void TScrollBox::UpdateRange() {
  QSize extent(0, 0);
  for (QObject* object : content_->children()) {
    // A child at (10, 10) sized 300 x 200 needs 310 x 210; without children the extent is zero.
    if (auto* child = qobject_cast<QWidget*>(object); child != nullptr && !child->isWindow())
      extent = extent.expandedTo(QSize(child->x() + child->width(), child->y() + child->height()));
  }
  content_->setMinimumSize(extent);
}

}  // namespace pixolo
