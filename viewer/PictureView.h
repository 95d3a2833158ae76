// TPictureView: how the picture sits in the scroll box: its zoom (stepped,
// fitted to the visible area, or actual size), where it is placed (at (1, 1)
// as the window always had it, or centred: fitted, and in full screen), and
// where the view is scrolled to while zooming (the point under the mouse or
// the centre of the view stays where it was). Once fitted, every picture
// that follows is fitted too, until a zoom step or actual size.
#pragma once

#include <QObject>
#include <QPoint>

#include "viewer/Zoom.h"

namespace pixolo {

class TImage;
class TScrollBox;

class TPictureView : public QObject {
  Q_OBJECT

 public:
  TPictureView(TScrollBox& box, TImage& image);

  const TZoom& Zoom() const { return zoom_; }
  void ZoomIn();
  void ZoomOut();
  // steps notches of the wheel at a point of the visible area.
  void WheelZoom(int steps, QPoint at);
  void Fit();
  void ActualSize();
  // Turns the view by quarters clockwise (negative: counter-clockwise); a
  // fitted picture is fitted again, a fixed factor stays.
  void Turn(int quarters);
  // Replaces the zoom (leaving full screen puts the earlier one back).
  void SetZoom(const TZoom& zoom);

  // Centred (full screen) or at (1, 1); a fitted picture is centred either way.
  bool Centred() const { return centred_; }
  void SetCentred(bool centred);

  // A new picture: a fixed zoom goes back to actual size, fitting goes on;
  // it is shown unturned.
  void PictureLoaded();
  // The visible area changed size.
  void ViewResized();

 signals:
  void ZoomChanged();

 private:
  // Shows the picture at the zoom, keeping the picture's point at anchor
  // (a point of the visible area) where it was.
  void Apply(QPoint anchor);
  QPoint ViewCentre() const;
  QSize FitArea() const;
  // The factor at which the picture is seen whole (the floor of zooming out).
  double WholeFactor() const;
  void Place();

  TScrollBox& box_;
  TImage& image_;
  TZoom zoom_;
  bool centred_ = false;
};

}  // namespace pixolo
