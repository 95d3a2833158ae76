/*
 * Keeps the zoom factor of a picture view, either chosen by the user or fitted to the view's area.
 * ZoomIn and ZoomOut look up the next step of one ascending table and go through SetFactor, which
 * ends fitting. Fit turns fitting on, and Refit then recomputes the factor for new sizes, doing
 * nothing once a factor was chosen.
 */
#include "viewer/Zoom.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "viewer/Texts.h"

namespace pixolo {

namespace {

// The steps ZoomIn and ZoomOut go through.
constexpr std::array kSteps{1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2,
                            2.0 / 3,  1.0,      1.5,     2.0,     3.0,     4.0,     6.0,
                            8.0,      12.0,     16.0,    24.0,    32.0};
// Factors this close count as equal (a fitted factor next to a step).
constexpr double kTolerance = 1e-9;
// Above zero: a picture of 65535 pixels fits a view of one.
constexpr double kTiniest = 1e-6;

}  // namespace

void TZoom::SetFactor(double factor) {
  factor_ = std::clamp(factor, kTiniest, kLargest);
  fitting_ = false;
}

void TZoom::ZoomIn() {
  const auto next =
      std::find_if(kSteps.begin(), kSteps.end(), [&](double step) { return step > factor_ + kTolerance; });
  // A fitted 0.4 goes to 1/2; past the last step the factor stays at kLargest.
  SetFactor(next != kSteps.end() ? *next : kLargest);
}

void TZoom::ZoomOut(double whole) {
  const auto next =
      std::find_if(kSteps.rbegin(), kSteps.rend(), [&](double step) { return step < factor_ - kTolerance; });
  if (next != kSteps.rend()) {
    SetFactor(*next);
  } else {
    // Below the smallest step, the inner minimum allows going down to whole; the outer one keeps
    // zooming out from ever enlarging.
    SetFactor(std::min(factor_, std::min(whole, kSmallest)));
  }
}

void TZoom::Fit(QSize picture, QSize area) {
  fitting_ = true;
  Refit(picture, area);
}

void TZoom::Refit(QSize picture, QSize area) {
  if (fitting_) factor_ = FitFactor(picture, area);
}

double TZoom::FitFactor(QSize picture, QSize area) {
  if (picture.width() <= 0 || picture.height() <= 0 || area.width() <= 0 || area.height() <= 0) return 1.0;
  const double factor = std::min(static_cast<double>(area.width()) / picture.width(),
                                 static_cast<double>(area.height()) / picture.height());
  // The tighter side decides: 4000 x 3000 in 1000 x 600 gives min(0.25, 0.2) = 0.2. Capped at 1,
  // so small pictures are not enlarged.
  return std::clamp(factor, kTiniest, 1.0);
}

QSize TZoom::Scaled(QSize picture) const {
  if (picture.width() <= 0 || picture.height() <= 0) return {0, 0};
  // Rounded down, so that a fitted picture never needs a scroll bar.
  const auto scale = [this](int length) {
    // The tolerance keeps a product just under a whole number from losing a pixel.
    return std::max(1, static_cast<int>(std::floor(length * factor_ + kTolerance)));
  };
  return {scale(picture.width()), scale(picture.height())};
}

std::string TZoom::Text() const {
  const long percent = std::lround(factor_ * 100);
  if (percent >= 1) return txt::SZoomPrefix + std::to_string(percent) + txt::SPercentSuffix;
  // Only factors below 0.005 get here, so tenths is one digit: 0.004 gives "0,4 %".
  const long tenths = std::max(1L, std::lround(factor_ * 1000));
  return txt::SZoomPrefix + std::string("0") + txt::SDecimalComma + std::to_string(tenths) +
         txt::SPercentSuffix;
}

}  // namespace pixolo
