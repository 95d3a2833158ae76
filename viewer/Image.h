// TImage: the picture control. It holds a TPicture, sizes itself to the
// picture whenever that changes (when width and height are above zero), hands
// its transparent setting to every picture it shows except bitmaps without an
// explicit mask, which are drawn opaque (see TransparentFor), and paints through the
// picture's own Draw: onto a canvas of kind Window over a 32-bit back buffer
// that is first filled with the background (the colour of the scroll box behind
// it), so a transparent picture lets that colour show through. The buffer is
// a TBitmap whose rows a QImage wraps without a copy; a paint blits only the
// exposed part, and the buffer is drawn again only when the picture, the
// background or the part in view changed.
//
// Up to kWholeBufferPixels the buffer covers the whole control and the picture
// is drawn at (0, 0). A larger picture gets a buffer of the part in view (with
// a margin) and is drawn shifted by that part's origin, the way a window
// surface holds only what is on screen: a step to a large photo then costs its
// decoding and a screenful of drawing, not a second full-size copy.
//
// Zoomed (a factor other than 1), the control has the picture's scaled size
// and the buffer holds only the part in view, never more: a GIF is drawn
// through its own scaled drawing (an animation then costs one scaled copy of
// its screen bitmap per repaint), and a still photograph made smaller is
// scaled smoothly once per factor and then only copied.
//
// Turned (a quarter, half or three quarters clockwise), the control has the
// turned size; the buffer is drawn unturned, as always, and the paint turns
// it onto the screen. The picture itself never changes.
//
// Clicks on the picture are taken here and do nothing; they do not reach the
// scroll box behind it. A double-click is reported as DoubleClicked.
#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Picture.h"

namespace pixolo {

class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // The setting graphic is drawn with: the control's, but for a bitmap only
  // when it has an explicit mask.
  bool TransparentFor(const TGraphic& graphic) const;

  TColor BackgroundColor() const { return background_; }
  void SetBackgroundColor(TColor color);

  // The zoom factor the picture is shown at (1: actual size).
  double ZoomFactor() const { return zoom_; }
  void SetZoomFactor(double factor);
  // Quarter turns clockwise the picture is shown with (0 to 3).
  int QuarterTurns() const { return turns_; }
  void SetQuarterTurns(int turns);
  // The picture's size at actual size as shown (turned), and unturned at the
  // zoom factor (the size it is drawn at into the buffer).
  QSize PictureSize() const { return Turned({picture_.Width(), picture_.Height()}); }
  QSize ScaledSize() const;

  // Controls up to this many pixels keep a buffer of their whole size.
  static constexpr std::int64_t kWholeBufferPixels = std::int64_t{4} << 20;
  // What a buffer of the part in view adds around it, so scrolling a little
  // does not draw again.
  static constexpr int kViewMargin = 128;

  // The back buffer as the next paint shows it (drawn now if it is stale),
  // and where its top-left pixel lies in the control.
  const TBitmap& BackBuffer();
  QPoint BackBufferOrigin() const { return area_.topLeft(); }

  // A picture whose Draw failed is not drawn again until it changes; the
  // failure goes here once (the window shows it after the paint).
  std::function<void(std::exception_ptr)> OnPaintFailure;

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PictureChanged();
  void Invalidate();
  bool Zoomed() const { return zoom_ != 1.0; }
  // The picture drawn into the buffer at the zoom factor, shifted by area.
  void DrawPicture(TGraphic& graphic, const QRect& area);
  // A still photograph smaller than actual size: smoothly scaled, once per factor.
  bool DrawSmoothly(TGraphic& graphic, const QRect& area);
  // An animation whose painter would start on a part of the picture only is
  // first drawn whole over the background, which its painter then keeps.
  void StartAnimationWhole(TGraphic& graphic);
  // The part of the (unturned) picture the buffer must hold now.
  QRect WantedArea() const;
  QSize Turned(QSize size) const;
  // From the unturned picture at the zoom factor to the control.
  QTransform Turn() const;
  QRect Whole() const { return {QPoint(0, 0), ScaledSize()}; }
  void EnsureBackBuffer(const QRect& wanted);
  void RenderBackBuffer(const QRect& area);

  TPicture picture_;
  TBitmap buffer_;
  // One canvas for the control's life: an animation keeps painting onto the
  // canvas object it was started on.
  TCanvas canvas_;
  QImage view_;
  QRect area_;  // the part of the unturned picture the buffer holds
  TColor background_ = clWhite;
  double zoom_ = 1.0;
  int turns_ = 0;
  QImage smooth_;  // the smoothly scaled still, while zoomed out
  bool transparent_ = true;
  bool stale_ = true;
  bool drawFailed_ = false;
};

}  // namespace pixolo
