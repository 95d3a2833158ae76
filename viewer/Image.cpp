#include "viewer/Image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <typeinfo>

#include "gif/PixoloGIF.h"
#include "toolkit/JPEGImage.h"
#include "viewer/BitmapImage.h"
#include "viewer/Zoom.h"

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

void TImage::SetZoomFactor(double factor) {
  if (zoom_ == factor) return;
  zoom_ = factor;
  PictureChanged();
}

void TImage::SetQuarterTurns(int turns) {
  turns = ((turns % 4) + 4) % 4;
  if (turns_ == turns) return;
  turns_ = turns;
  PictureChanged();
}

QSize TImage::Turned(QSize size) const {
  return turns_ % 2 == 0 ? size : size.transposed();
}

QTransform TImage::Turn() const {
  const QSize size = ScaledSize();
  const qreal w = size.width();
  const qreal h = size.height();
  switch (turns_) {
    case 1:
      return {0, 1, -1, 0, h, 0};
    case 2:
      return {-1, 0, 0, -1, w, h};
    case 3:
      return {0, -1, 1, 0, 0, w};
    default:
      return {};
  }
}

QSize TImage::ScaledSize() const {
  TZoom zoom;
  zoom.SetFactor(zoom_);
  return zoom.Scaled(QSize(picture_.Width(), picture_.Height()));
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

bool TImage::TransparentFor(const TGraphic& graphic) const {
  // A bitmap drawn transparently leaves out every pixel of its bottom-left
  // colour: a one-colour bitmap would vanish, a screenshot lose its greys. A
  // viewer shows the picture it opened, so a bitmap is drawn transparently
  // only where its file says which pixels are (PNG, WebP or TIFF alpha: an
  // explicit mask). A GIF keeps its own transparency; a JPEG is opaque anyway.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
    return transparent_ && bitmap->TransparencyMask() != nullptr;
  return transparent_;
}

void TImage::PictureChanged() {
  // Handing over the transparent setting fires this again for the picture;
  // the second time round there is nothing to hand over.
  if (TGraphic* graphic = picture_.Graphic();
      graphic != nullptr && graphic->Transparent() != TransparentFor(*graphic))
    graphic->SetTransparent(TransparentFor(*graphic));
  // The smooth copy belongs to the picture and the factor it was made for: a
  // new picture of the same size must not show the one before.
  smooth_ = QImage();
  if (picture_.Width() > 0 && picture_.Height() > 0) resize(Turned(ScaledSize()));
  drawFailed_ = false;
  Invalidate();
}

void TImage::Invalidate() {
  stale_ = true;
  update();
}

QRect TImage::WantedArea() const {
  const QRect whole = Whole();
  if (!Zoomed() && static_cast<std::int64_t>(width()) * height() <= kWholeBufferPixels) return whole;
  const QRect seen = Turn().inverted().mapRect(visibleRegion().boundingRect()).intersected(whole);
  if (seen.isEmpty()) return {};
  if (Zoomed()) return seen;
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
    area_ = Whole();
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
    DrawPicture(*graphic, area);
  } catch (...) {
    drawFailed_ = true;
    if (OnPaintFailure) OnPaintFailure(std::current_exception());
  }
}

void TImage::DrawPicture(TGraphic& graphic, const QRect& area) {
  if (!area.contains(Whole())) StartAnimationWhole(graphic);
  if (zoom_ < 1.0 && DrawSmoothly(graphic, area)) return;
  const QSize size = ScaledSize();
  graphic.Draw(canvas_, Bounds(-area.x(), -area.y(), size.width(), size.height()));
}

bool TImage::DrawSmoothly(TGraphic& graphic, const QRect& area) {
  // Photographs only: a GIF's pixels are meant to be seen as pixels, and a
  // picture with a mask keeps its edges where the mask has them.
  const TBitmap* still = nullptr;
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic))
    still = &jpeg->Bitmap();
  else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
           bitmap != nullptr && !(bitmap->Transparent() && bitmap->TransparencyMask() != nullptr))
    still = bitmap;
  if (still == nullptr || still->Empty()) return false;
  const QSize size = ScaledSize();
  if (smooth_.size() != size) smooth_ = SmoothlyScaled(*still, size);
  if (smooth_.isNull()) return false;
  QPainter painter(&view_);
  painter.drawImage(QPoint(0, 0), smooth_, area);
  return true;
}

void TImage::StartAnimationWhole(TGraphic& graphic) {
  auto* gif = dynamic_cast<TGIFImage*>(&graphic);
  if (gif == nullptr || gif->ScreenBitmap() != nullptr || gif->FrameList().ItemCount() < 2) return;
  const TGIFPaintFlags flags = gif->PaintFlags;
  if (!flags.Contains(gpAnimated) || flags.Contains(gpUnbuffered)) return;
  TBitmap whole(gif->Width(), gif->Height(), TPixelFormat::pf32bit);
  whole.Canvas().Brush().Color = background_;
  whole.Canvas().FillRect(Rect(0, 0, whole.Width(), whole.Height()));
  gif->Draw(whole.Canvas(), Rect(0, 0, whole.Width(), whole.Height()));
}

void TImage::paintEvent(QPaintEvent* event) {
  EnsureBackBuffer(WantedArea());
  QPainter painter(this);
  const QRect exposed = event->rect();
  const QTransform turn = Turn();
  if (view_.isNull() || !turn.mapRect(area_).contains(exposed))
    painter.fillRect(exposed, QColor(GetRValue(background_), GetGValue(background_), GetBValue(background_)));
  if (view_.isNull()) return;
  if (turns_ == 0) {
    const QRect shown = exposed.intersected(area_);
    painter.drawImage(shown, view_, shown.translated(-area_.topLeft()));
    return;
  }
  painter.setClipRect(exposed);
  painter.setTransform(turn);
  painter.drawImage(area_.topLeft(), view_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

}  // namespace pixolo
