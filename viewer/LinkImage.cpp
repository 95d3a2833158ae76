/*
 * Makes a label clickable: a press records whether it was the left button, and the release emits
 * Clicked if that button comes up inside the label.
 */
#include "viewer/LinkImage.h"

#include <QMouseEvent>

namespace pixolo {

TLinkImage::TLinkImage(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
}

void TLinkImage::SetPicture(const QPixmap& pixmap) {
  setPixmap(pixmap);
  // Logical size: 200x100 pixels at a device pixel ratio of 2 give a 100x50 label.
  resize(pixmap.deviceIndependentSize().toSize());
}

void TLinkImage::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void TLinkImage::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the signal, so each click needs a new press.
  pressed_ = false;
  event->accept();
  if (click) emit Clicked();
}

}  // namespace pixolo
