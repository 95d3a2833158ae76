// TZoom: how large the picture is shown. Either a fixed factor, stepped in
// and out through the usual steps of viewers (from 1/16 to 32, and below
// 1/16 down to the factor a larger picture needs to be seen whole), or "fit":
// the largest factor, at most actual size, at which the whole picture fits
// the visible area however large it is, following that area as it changes.
// Actual size (factor 1) is where every picture starts.
#pragma once

#include <QSize>
#include <string>

namespace pixolo {

class TZoom {
 public:
  static constexpr double kSmallest = 1.0 / 16;
  static constexpr double kLargest = 32.0;

  double Factor() const { return factor_; }
  bool Fitting() const { return fitting_; }

  // A fixed factor, above zero and at most the largest step.
  void SetFactor(double factor);
  void ActualSize() { SetFactor(1.0); }
  // The next step larger or smaller than the factor now (from fit too).
  // Below the smallest step, zooming out goes once more, to whole: the
  // factor at which the picture fits (FitFactor), when that is smaller.
  void ZoomIn();
  void ZoomOut(double whole = kSmallest);

  // Fit from now on, for this picture in this area.
  void Fit(QSize picture, QSize area);
  // The area or the picture changed: a fitting zoom follows, a fixed one stays.
  void Refit(QSize picture, QSize area);

  // The picture's size at this factor, at least 1 x 1 for a picture that has pixels.
  QSize Scaled(QSize picture) const;
  // The factor as the status bar shows it: "Zoom 25 %", below 1 % with one
  // decimal ("Zoom 0,4 %").
  std::string Text() const;

  // The factor at which picture fits area, at most 1 and with no lower limit.
  static double FitFactor(QSize picture, QSize area);

 private:
  double factor_ = 1.0;
  bool fitting_ = false;
};

}  // namespace pixolo
