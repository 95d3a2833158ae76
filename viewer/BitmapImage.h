// Toolkit bitmaps as Qt images, for the work Qt does better than a viewer
// should by hand: smooth scaling of photographs.
#pragma once

#include <QImage>
#include <QSize>

namespace pixolo {

class TBitmap;

// The bitmap's pixels as a QImage: 32- and 24-bit rows are wrapped without a
// copy (valid while the bitmap lives unchanged), palette formats of 8 bits
// and everything else are converted.
QImage ImageOfBitmap(const TBitmap& bitmap);

// The bitmap smoothly scaled to size, as 32-bit RGB; null for an empty bitmap.
QImage SmoothlyScaled(const TBitmap& bitmap, QSize size);

}  // namespace pixolo
