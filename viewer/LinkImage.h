// TLinkImage: a small picture that acts as a link: it sizes itself to its
// pixmap, shows the hand cursor and reports a click (press and release on it
// with the left button).
#pragma once

#include <QLabel>

namespace pixolo {

class TLinkImage : public QLabel {
  Q_OBJECT

 public:
  explicit TLinkImage(QWidget* parent = nullptr);
  void SetPicture(const QPixmap& pixmap);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace pixolo
