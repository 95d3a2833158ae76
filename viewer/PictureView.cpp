#include "viewer/PictureView.h"

#include <algorithm>

#include "viewer/Image.h"
#include "viewer/ScrollBox.h"

namespace pixolo {

namespace {

// Where the picture stands when it is not centred.
constexpr QPoint kImagePosition(1, 1);

}  // namespace

// The scroll box becomes the QObject parent and deletes this object with itself.
TPictureView::TPictureView(TScrollBox& box, TImage& image) : QObject(&box), box_(box), image_(image) {}

void TPictureView::ZoomIn() {
  zoom_.ZoomIn();
  Apply(ViewCentre());
}

void TPictureView::ZoomOut() {
  zoom_.ZoomOut(WholeFactor());
  Apply(ViewCentre());
}

void TPictureView::WheelZoom(int steps, QPoint at) {
  for (; steps > 0; --steps) zoom_.ZoomIn();
  for (; steps < 0; ++steps) zoom_.ZoomOut(WholeFactor());
  Apply(at);
}

void TPictureView::Fit() {
  zoom_.Fit(image_.PictureSize(), FitArea());
  Apply(ViewCentre());
}

void TPictureView::ActualSize() {
  zoom_.ActualSize();
  Apply(ViewCentre());
}

void TPictureView::Turn(int quarters) {
  image_.SetQuarterTurns(image_.QuarterTurns() + quarters);
  zoom_.Refit(image_.PictureSize(), FitArea());
  Apply(ViewCentre());
}

void TPictureView::SetZoom(const TZoom& zoom) {
  zoom_ = zoom;
  zoom_.Refit(image_.PictureSize(), FitArea());
  Apply(ViewCentre());
}

void TPictureView::SetCentred(bool centred) {
  centred_ = centred;
  Place();
}

void TPictureView::PictureLoaded() {
  image_.SetQuarterTurns(0);
  if (!zoom_.Fitting()) zoom_.ActualSize();
  zoom_.Refit(image_.PictureSize(), FitArea());
  Apply(QPoint(0, 0));
}

void TPictureView::ViewResized() {
  if (zoom_.Fitting()) {
    const double before = zoom_.Factor();
    zoom_.Refit(image_.PictureSize(), FitArea());
    // An unchanged factor needs no rescaling and sends no ZoomChanged.
    if (zoom_.Factor() != before) {
      Apply(ViewCentre());
      return;
    }
  }
  Place();
}

QPoint TPictureView::ViewCentre() const {
  return box_.viewport()->rect().center();
}

double TPictureView::WholeFactor() const {
  return TZoom::FitFactor(image_.PictureSize(), FitArea());
}

QSize TPictureView::FitArea() const {
  const QSize view = box_.viewport()->size();
  // At (1, 1) the picture must end inside the view to need no scroll bar.
  return centred_ ? view : view - QSize(kImagePosition.x(), kImagePosition.y());
}

void TPictureView::Apply(QPoint anchor) {
  // The picture's point under anchor, in pixels of the picture.
  const double before = image_.ZoomFactor();
  // Must be read before the factor changes. Example: offset 0, anchor 100 and image at 1 give 99;
  // going from factor 1 to 2 moves that point to 198 on the image, and the view scrolls to bring 1
  // + 198 = 199 back under 100.
  const QPoint onImage = box_.ScrollOffset() + anchor - image_.pos();
  const double pictureX = onImage.x() / before;
  const double pictureY = onImage.y() / before;
  image_.SetZoomFactor(zoom_.Factor());
  // Placed before scrolling, because the target below uses the image's new position.
  Place();
  box_.SettleRange();
  const QPoint again(static_cast<int>(pictureX * zoom_.Factor()),
                     static_cast<int>(pictureY * zoom_.Factor()));
  box_.ScrollTo(image_.pos() + again, anchor);
  emit ZoomChanged();
}

void TPictureView::Place() {
  // A fitted picture sits in the middle of the view, as in every viewer; one
  // at a factor of its own stays where the window always had it.
  if (!centred_ && !zoom_.Fitting()) {
    image_.move(kImagePosition);
    return;
  }
  const QSize view = box_.viewport()->size();
  image_.move(std::max(0, (view.width() - image_.width()) / 2),
              std::max(0, (view.height() - image_.height()) / 2));
}

}  // namespace pixolo
