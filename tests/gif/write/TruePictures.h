// 24-bit pictures for the colour reduction tests, built in code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "toolkit/Bitmap.h"

namespace pixolo::test {

struct TRgb {
  std::uint8_t Red, Green, Blue;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// A 24-bit bitmap whose pixel (x, y) is colourAt(x, y).
template <class ColourAt>
std::unique_ptr<TBitmap> TrueColourBitmap(int width, int height, ColourAt colourAt) {
  auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const TRgb c = colourAt(x, y);
      row[3 * x] = c.Blue;
      row[3 * x + 1] = c.Green;
      row[3 * x + 2] = c.Red;
    }
  }
  return bitmap;
}

// Every pixel a random colour: the most new colours a tree can meet.
inline std::unique_ptr<TBitmap> RandomBitmap(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  return TrueColourBitmap(width, height, [&](int, int) {
    const auto v = random();
    return TRgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v >> 16)};
  });
}

inline std::uint8_t Channel(double v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// A landscape: a sky that fades, a sun, rolling hills with texture, sensor
// noise. Neighbouring pixels have near colours; areas have their own hues.
inline std::unique_ptr<TBitmap> PhotoBitmap(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 3.0);
  const double w = std::max(width, 1), h = std::max(height, 1);
  return TrueColourBitmap(width, height, [&](int x, int y) {
    const double u = x / w, v = y / h;
    const double hill = 0.55 + 0.12 * std::sin(u * 7.0 + 1.0) + 0.05 * std::sin(u * 23.0);
    double r, g, b;
    if (v < hill) {
      r = 90 + 110 * v;
      g = 140 + 80 * v;
      b = 235 - 40 * v;
      const double dx = u - 0.7, dy = v - 0.2, d = std::sqrt(dx * dx + dy * dy);
      if (d < 0.08) r = 255, g = 240, b = 190 - 400 * d;
    } else {
      const double texture = 20 * std::sin(x * 0.31) * std::cos(y * 0.17) + 12 * std::sin((x + y) * 0.05);
      r = 70 + 60 * (v - hill) + texture;
      g = 120 + 50 * u + texture * 0.8;
      b = 40 + 30 * std::sin(u * 5) + texture * 0.5;
    }
    return TRgb{Channel(r + noise(random)), Channel(g + noise(random)), Channel(b + noise(random))};
  });
}

inline TRgb PixelOf(const TBitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

}  // namespace pixolo::test
