/*
 * Resizes a picture in two passes, first along the rows and then down the columns, with the
 * weights for each direction worked out once beforehand. Between the passes the samples are floats
 * with the colour already multiplied by the opacity; the second pass divides the opacity out again
 * and derives the new mask from it. Two helpers at the end work out target sizes from a wanted
 * side or a factor.
 */
#include "gif/write/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gif/render/DIB.h"
#include "toolkit/Exceptions.h"

namespace pixolo {

namespace {

// A pixel while it is resampled: the colour times the opacity, and the opacity.
using TSample = std::array<float, 4>;

// One old position and its share in a new one. The weights in a list add up to 1 apart from
// rounding, so an even area keeps its level.
struct TTap {
  int Source;
  float Weight;
};

// For each new position along a side: the old positions it is made of.
std::vector<std::vector<TTap>> TapsFor(int from, int to) {
  std::vector<std::vector<TTap>> taps(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int j = 0; j < to; ++j) {
    auto& list = taps[static_cast<std::size_t>(j)];
    // Shrinking 5 to 2 gives a step of 2.5: new position 0 takes old 0 and 1 at 0.4 each and old 2
    // at 0.2; position 1 takes old 2 at 0.2 and old 3 and 4 at 0.4 each.
    if (step > 1) {
      // The old pixels the new one covers, each as far as it does.
      const double begin = j * step, end = (j + 1) * step;
      // The test against from keeps i inside the side even if rounding puts end slightly past it.
      for (int i = static_cast<int>(begin); i < from && i < end; ++i) {
        const double covered = std::min<double>(end, i + 1) - std::max<double>(begin, i);
        if (covered > 0) list.push_back({i, static_cast<float>(covered / step)});
      }
    } else {
      // Between the two nearest old pixels' centres.
      const double centre = std::clamp((j + 0.5) * step - 0.5, 0.0, from - 1.0);
      const int i = static_cast<int>(centre);
      const auto t = static_cast<float>(centre - i);
      list.push_back({i, 1 - t});
      if (i + 1 < from && t > 0) list.push_back({i + 1, t});
    }
  }
  return taps;
}

bool MaskedAt(const TBitmap* mask, int x, int y) {
  // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. A set bit
  // means transparent.
  return mask != nullptr && ((mask->ScanLine(y)[x / 8] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

std::unique_ptr<TBitmap> Resample(const TBitmap& picture, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int from = picture.Width(), rows = picture.Height();
  auto result = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
  // Leaves before TapsFor, whose clamp needs at least one old pixel to have a valid range.
  if (from <= 0 || rows <= 0) return result;
  const TBitmap* mask = picture.Transparent() ? &const_cast<TBitmap&>(picture).MaskHandle() : nullptr;
  // The rows resampled across are held whole, four floats a pixel: they
  // count against the limit of one bitmap like the bitmaps around them.
  if (static_cast<double>(width) * rows * sizeof(TSample) > static_cast<double>(TBitmap::MaxPixelBytes()))
    throw EOutOfMemory();
  const auto across = TapsFor(from, width);
  const auto down = TapsFor(rows, height);
  // Along the rows first, into the new width; then down the columns.
  std::vector<TSample> wide(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
  TDIBReader reader(picture, TPixelFormat::pf24bit);
  std::vector<TSample> row(static_cast<std::size_t>(from));
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* bgr = reader.ReadRow(y);
    for (int x = 0; x < from; ++x) {
      const float opacity = MaskedAt(mask, x, y) ? 0.0f : 1.0f;
      // Turns blue, green, red into red, green, blue. A masked pixel becomes four zeros, so its
      // hidden colour adds nothing to its neighbours.
      row[static_cast<std::size_t>(x)] = {bgr[3 * x + 2] * opacity, bgr[3 * x + 1] * opacity,
                                          bgr[3 * x] * opacity, opacity};
    }
    for (int j = 0; j < width; ++j) {
      TSample sum{};
      for (const TTap& tap : across[static_cast<std::size_t>(j)])
        for (int c = 0; c < 4; ++c)
          sum[static_cast<std::size_t>(c)] +=
              tap.Weight * row[static_cast<std::size_t>(tap.Source)][static_cast<std::size_t>(c)];
      wide[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(j)] = sum;
    }
  }
  std::unique_ptr<TBitmap> newMask;
  // Only transparent pixels are written to this mask, by setting bits; the opaque ones rely on the
  // bits starting as 0.
  if (mask != nullptr) newMask = std::make_unique<TBitmap>(width, height, TPixelFormat::pf1bit);
  for (int i = 0; i < height; ++i) {
    std::uint8_t* out = result->ScanLine(i);
    for (int j = 0; j < width; ++j) {
      TSample sum{};
      for (const TTap& tap : down[static_cast<std::size_t>(i)]) {
        const TSample& s = wide[static_cast<std::size_t>(tap.Source) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(j)];
        for (int c = 0; c < 4; ++c)
          sum[static_cast<std::size_t>(c)] += tap.Weight * s[static_cast<std::size_t>(c)];
      }
      const float opacity = sum[3];
      const auto level = [&](float v) {
        // Dividing by the opacity restores the full colour: a red of 200 averaged half and half
        // with a masked pixel sums to 100 at opacity 0.5, which gives 200 again. With no opacity
        // at all the pixel becomes black instead of dividing by 0.
        return static_cast<std::uint8_t>(std::clamp(std::lround(opacity > 0 ? v / opacity : 0.0f), 0L, 255L));
      };
      out[3 * j] = level(sum[2]);
      out[3 * j + 1] = level(sum[1]);
      out[3 * j + 2] = level(sum[0]);
      // Exactly half opaque still counts as opaque.
      if (newMask != nullptr && opacity < 0.5f)
        newMask->ScanLine(i)[j / 8] |= static_cast<std::uint8_t>(0x80 >> (j % 8));
    }
  }
  // Told once, after all rows have been written directly through ScanLine.
  result->PixelsChanged();
  if (newMask != nullptr) result->SetTransparencyMask(std::move(newMask));
  return result;
}

// A 400 x 300 picture wanted at 200 x 0 becomes 200 x 150. The width is settled first, so with
// both sides 0 each works out as 0 and the clamp makes it 1 x 1.
TSize SizeKeepingAspect(int width, int height, int wantedWidth, int wantedHeight) {
  if (width <= 0 || height <= 0) return {std::max(wantedWidth, 1), std::max(wantedHeight, 1)};
  if (wantedWidth <= 0)
    wantedWidth = static_cast<int>(std::lround(static_cast<double>(width) * wantedHeight / height));
  if (wantedHeight <= 0)
    wantedHeight = static_cast<int>(std::lround(static_cast<double>(height) * wantedWidth / width));
  return {std::clamp(wantedWidth, 1, 65535), std::clamp(wantedHeight, 1, 65535)};
}

// Each side is rounded by itself, so the aspect can shift slightly: 15 x 10 at 0.5 becomes 8 x 5.
TSize ScaledSize(int width, int height, double factor) {
  return {std::clamp(static_cast<int>(std::lround(width * factor)), 1, 65535),
          std::clamp(static_cast<int>(std::lround(height * factor)), 1, 65535)};
}

}  // namespace pixolo
