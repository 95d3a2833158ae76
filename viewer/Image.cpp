#include "viewer/Image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace pixolo {

TImage::TImage(QWidget* parent)
    : QWidget(parent), buffer_(0, 0, TPixelFormat::pf32bit), canvas_(buffer_, TCanvas::Kind::Window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(0, 0);
  picture_.OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
  // The picture (an animation stops its painters first) goes before the
  // canvas it may still be drawing on.
  picture_.OnChange = nullptr;
  picture_.SetGraphic(nullptr);
}

void TImage::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  PictureChanged();
}

void TImage::SetBackgroundColor(TColor color) {
  if (background_ == color) return;
  background_ = color;
  Invalidate();
}

const TBitmap& TImage::BackBuffer() {
  EnsureBackBuffer(WantedArea());
  return buffer_;
}

void TImage::PictureChanged() {
  // Handing over the transparent setting fires this again for the picture;
  // the second time round there is nothing to hand over.
  if (TGraphic* graphic = picture_.Graphic(); graphic != nullptr && graphic->Transparent() != transparent_)
    graphic->SetTransparent(transparent_);
  if (picture_.Width() > 0 && picture_.Height() > 0) resize(picture_.Width(), picture_.Height());
  drawFailed_ = false;
  Invalidate();
}

void TImage::Invalidate() {
  stale_ = true;
  update();
}

QRect TImage::WantedArea() const {
  const QRect whole = rect();
  if (static_cast<std::int64_t>(width()) * height() <= kWholeBufferPixels) return whole;
  const QRect seen = visibleRegion().boundingRect();
  if (seen.isEmpty()) return {};
  return seen.adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin).intersected(whole);
}

void TImage::EnsureBackBuffer(const QRect& wanted) {
  if (!stale_ && area_.contains(wanted)) return;
  try {
    RenderBackBuffer(wanted);
  } catch (...) {
    // No room for the buffer: show the background, and try again only when
    // something changes, not at every paint.
    view_ = QImage();
    area_ = rect();
    if (OnPaintFailure) OnPaintFailure(std::current_exception());
  }
}

void TImage::RenderBackBuffer(const QRect& area) {
  stale_ = false;
  const int w = area.width();
  const int h = area.height();
  if (buffer_.Width() != w || buffer_.Height() != h) {
    view_ = QImage();
    area_ = QRect();
    buffer_.SetSize(0, 0);  // nothing worth keeping: no copy of old rows
    buffer_.SetSize(w, h);
    if (w > 0 && h > 0) view_ = QImage(buffer_.ScanLine(0), w, h, buffer_.Stride(), QImage::Format_RGB32);
  }
  area_ = area;
  if (w <= 0 || h <= 0) return;
  canvas_.Brush().Color = background_;
  canvas_.FillRect(Rect(0, 0, w, h));
  TGraphic* graphic = picture_.Graphic();
  if (graphic == nullptr || drawFailed_) return;
  try {
    graphic->Draw(canvas_, Bounds(-area.x(), -area.y(), picture_.Width(), picture_.Height()));
  } catch (...) {
    drawFailed_ = true;
    if (OnPaintFailure) OnPaintFailure(std::current_exception());
  }
}

void TImage::paintEvent(QPaintEvent* event) {
  EnsureBackBuffer(WantedArea());
  QPainter painter(this);
  const QRect exposed = event->rect();
  if (view_.isNull() || !area_.contains(exposed))
    painter.fillRect(exposed, QColor(GetRValue(background_), GetGValue(background_), GetBValue(background_)));
  if (!view_.isNull()) {
    const QRect shown = exposed.intersected(area_);
    painter.drawImage(shown, view_, shown.translated(-area_.topLeft()));
  }
}

void TImage::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

}  // namespace pixolo
