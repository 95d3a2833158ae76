// Pictures resampled to another size before their colours are reduced.
//
// Shrinking averages areas: each new pixel is the mean of the old pixels it
// covers, each weighted by how much of it it covers, so no detail aliases
// into patterns. Enlarging interpolates linearly between the nearest four
// pixels' centres, so edges stay smooth rather than blocky. A transparent
// picture stays transparent where most of a new pixel's area was; its colours
// are averaged over the opaque part only, so no dark fringe comes in.
#pragma once

#include <memory>

#include "toolkit/Bitmap.h"

namespace pixolo {

// A new 24-bit bitmap of width x height (each at least 1), with a
// transparency mask when the picture is transparent.
std::unique_ptr<TBitmap> Resample(const TBitmap& picture, int width, int height);

// The size a picture of width x height takes for a requested size where a
// side of 0 keeps the aspect, or for a factor; at least 1 x 1.
struct TSize {
  int Width;
  int Height;
};
TSize SizeKeepingAspect(int width, int height, int wantedWidth, int wantedHeight);
TSize ScaledSize(int width, int height, double factor);

}  // namespace pixolo
