// The pictures the benchmarks measure, each built in code, so that every run
// measures the same bytes: GIF pictures as giflib writes them, and the 24-bit
// pictures colour reduction starts from.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/LibjpegCompress.h"
#include "tests/support/GiflibFiles.h"
#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Streams.h"

namespace pixolo::bench {

using test::GiflibFrame;
using test::GiflibPicture;

// A 1280 x 960 photograph: many colours, short LZW strings.
inline GiflibPicture Photograph() {
  GiflibPicture p{1280, 960, 256, -1, {}};
  p.Frames.push_back({0, 0, 1280, 960, false, 0, -1, 0, -1, test::PhotoLikePixels(1280, 960, 11)});
  return p;
}

// 300 frames of flat areas and edges, of changing sizes and places, with
// delays, disposal and some transparency, looping.
inline GiflibPicture LongAnimation() {
  GiflibPicture p{320, 240, 64, 0, {}};
  for (int i = 0; i < 300; ++i) {
    const int w = 120 + (i * 7) % 200, h = 80 + (i * 5) % 160;
    GiflibFrame f{
        (i * 13) % (320 - w + 1), (i * 11) % (240 - h + 1), w, h, false, 0, 4, 1, i % 3 == 0 ? 7 : -1, {}};
    f.Pixels = test::CartoonPixels(w, h, static_cast<unsigned>(i), 64);
    p.Frames.push_back(std::move(f));
  }
  return p;
}

inline GiflibPicture Interlaced() {
  GiflibPicture p{1024, 768, 256, -1, {}};
  p.Frames.push_back({0, 0, 1024, 768, true, 0, -1, 0, -1, test::PhotoLikePixels(1024, 768, 5)});
  return p;
}

inline GiflibPicture MostlyOneColour() {
  GiflibPicture p{1600, 1200, 256, -1, {}};
  p.Frames.push_back({0, 0, 1600, 1200, false, 0, -1, 0, -1, test::MostlyOneColourPixels(1600, 1200, 9)});
  return p;
}

// Small pictures, where the fixed cost of a load counts: an icon, a
// thumbnail, and a short animation whose frames bring their own colours.
inline GiflibPicture Icon() {
  GiflibPicture p{64, 64, 16, -1, {}};
  p.Frames.push_back({0, 0, 64, 64, false, 0, 0, 0, 0, test::CartoonPixels(64, 64, 2, 16)});
  return p;
}

inline GiflibPicture Thumbnail() {
  GiflibPicture p{100, 100, 256, -1, {}};
  p.Frames.push_back({0, 0, 100, 100, false, 0, -1, 0, -1, test::PhotoLikePixels(100, 100, 4)});
  return p;
}

inline GiflibPicture ShortAnimation() {
  GiflibPicture p{100, 100, 0, 0, {}};
  for (int i = 0; i < 15; ++i) {
    GiflibFrame f{0, 0, 100, 100, false, 64, 8, 1, i % 2 == 0 ? 3 : -1, {}};
    f.Pixels = test::CartoonPixels(100, 100, static_cast<unsigned>(i), 64);
    p.Frames.push_back(std::move(f));
  }
  return p;
}

// By the names the benchmarks carry.
inline GiflibPicture PictureNamed(const std::string& name) {
  if (name == "photograph") return Photograph();
  if (name == "animation") return LongAnimation();
  if (name == "interlaced") return Interlaced();
  if (name == "one-colour") return MostlyOneColour();
  if (name == "icon-64") return Icon();
  if (name == "thumb-100") return Thumbnail();
  return ShortAnimation();
}

// --- 24-bit pictures, as colour reduction starts from them ----------------------

namespace detail {

inline std::uint8_t Channel(double v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A landscape: a fading sky with a sun and soft clouds, hills with foliage
// texture in several greens and browns, a lake that mirrors the sky, fine
// sensor noise. Smooth areas and detail, many hues, as a photograph has.
inline void PaintLandscape(TBitmap& bitmap) {
  std::uint32_t noise = 2024;
  const double w = bitmap.Width(), h = bitmap.Height();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    const double v = y / h;
    for (int x = 0; x < bitmap.Width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double grain = static_cast<double>(noise >> 28) - 7.5;
      const double u = x / w;
      const double ridge = 0.5 + 0.08 * std::sin(u * 9.0) + 0.04 * std::sin(u * 31.0 + 2.0);
      double r, g, b;
      if (v < ridge) {
        const double cloud = 40 * std::pow(std::sin(u * 5.0 + v * 3.0) * std::sin(u * 13.0 - v * 7.0), 2);
        r = 110 + 100 * v + cloud;
        g = 150 + 70 * v + cloud;
        b = 240 - 30 * v + cloud * 0.5;
        const double dx = u - 0.72, dy = v - 0.18, d = std::sqrt(dx * dx + dy * dy);
        if (d < 0.06) r = 255, g = 245, b = 200 + 500 * d;
      } else if (v < 0.8) {
        const double leaf = 25 * std::sin(x * 0.37 + std::sin(y * 0.11) * 3) * std::cos(y * 0.23);
        const double patch = std::sin(u * 6.0) * std::cos(v * 11.0);
        r = 60 + 70 * patch + leaf + 80 * (v - ridge);
        g = 110 + 40 * patch + leaf;
        b = 40 + 20 * patch + leaf * 0.4;
      } else {
        const double ripple = 12 * std::sin(y * 0.9 + std::sin(x * 0.02) * 4);
        r = 70 + 60 * (1 - v) + ripple;
        g = 110 + 60 * (1 - v) + ripple;
        b = 170 + 40 * (1 - v) + ripple;
      }
      row[3 * x] = Channel(b + grain);
      row[3 * x + 1] = Channel(g + grain);
      row[3 * x + 2] = Channel(r + grain);
    }
  }
}

struct TRgb {
  int Red;
  int Green;
  int Blue;
};

struct TPoint2 {
  double X;
  double Y;
};

// Letters drawn as strokes, in units of the x-height, y up from the baseline:
// enough shapes that lines of them read as text at a glance.
struct TGlyph {
  char Letter;
  double Advance;
  std::vector<std::vector<TPoint2>> Strokes;
};

// Part of an ellipse, from angle `from` to `to` (degrees, counter-clockwise from +x).
inline std::vector<TPoint2> Arc(double cx, double cy, double rx, double ry, double from, double to) {
  constexpr int kSteps = 12;
  constexpr double kRadians = std::numbers::pi / 180;
  std::vector<TPoint2> points;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = (from + (to - from) * i / kSteps) * kRadians;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return points;
}

inline const std::vector<TGlyph>& Glyphs() {
  static const std::vector<TGlyph> glyphs = [] {
    const auto bowl = Arc(0.3, 0.5, 0.28, 0.5, 0, 360);
    std::vector<TPoint2> e = Arc(0.3, 0.5, 0.28, 0.5, 0, 320);
    e.insert(e.begin(), TPoint2{0.02, 0.5});
    return std::vector<TGlyph>{
        {'a', 0.72, {bowl, {{0.6, 0}, {0.6, 1}}}},
        {'b', 0.72, {Arc(0.36, 0.5, 0.28, 0.5, 0, 360), {{0.05, 0}, {0.05, 1.45}}}},
        {'d', 0.72, {bowl, {{0.6, 0}, {0.6, 1.45}}}},
        {'e', 0.68, {e}},
        {'h', 0.7, {{{0.05, 0}, {0.05, 1.45}}, Arc(0.3, 0.6, 0.25, 0.4, 180, 0), {{0.55, 0.6}, {0.55, 0}}}},
        {'i', 0.3, {{{0.1, 0}, {0.1, 1}}, {{0.1, 1.35}, {0.1, 1.36}}}},
        {'l', 0.3, {{{0.1, 0}, {0.1, 1.45}}}},
        {'m',
         1.05,
         {{{0.05, 0}, {0.05, 1}},
          Arc(0.25, 0.65, 0.2, 0.35, 180, 0),
          {{0.45, 0.65}, {0.45, 0}},
          Arc(0.65, 0.65, 0.2, 0.35, 180, 0),
          {{0.85, 0.65}, {0.85, 0}}}},
        {'n', 0.7, {{{0.05, 0}, {0.05, 1}}, Arc(0.3, 0.6, 0.25, 0.4, 180, 0), {{0.55, 0.6}, {0.55, 0}}}},
        {'o', 0.68, {bowl}},
        {'p', 0.72, {Arc(0.36, 0.5, 0.28, 0.5, 0, 360), {{0.05, -0.45}, {0.05, 1}}}},
        {'r', 0.45, {{{0.05, 0}, {0.05, 1}}, Arc(0.3, 0.6, 0.25, 0.4, 180, 60)}},
        {'s',
         0.6,
         {{{0.05, 0.1},
           {0.2, 0},
           {0.45, 0.02},
           {0.55, 0.2},
           {0.45, 0.42},
           {0.15, 0.58},
           {0.06, 0.78},
           {0.2, 0.98},
           {0.42, 1},
           {0.55, 0.9}}}},
        {'t', 0.45, {{{0.18, 1.3}, {0.18, 0.1}, {0.3, 0}, {0.42, 0.02}}, {{0.0, 1}, {0.4, 1}}}},
        {'u', 0.7, {{{0.05, 1}, {0.05, 0.4}}, Arc(0.3, 0.4, 0.25, 0.4, 180, 360), {{0.55, 1}, {0.55, 0}}}},
        {'v', 0.62, {{{0.0, 1}, {0.3, 0}, {0.6, 1}}}},
        {'k', 0.62, {{{0.05, 0}, {0.05, 1.45}}, {{0.55, 1}, {0.08, 0.45}, {0.58, 0}}}},
        {'c', 0.62, {Arc(0.3, 0.5, 0.28, 0.5, 40, 320)}},
        {'f', 0.45, {Arc(0.4, 1.2, 0.22, 0.25, 30, 180), {{0.18, 1.2}, {0.18, 0}}, {{0.0, 1}, {0.4, 1}}}},
        {'g', 0.72, {bowl, {{0.6, 1}, {0.6, -0.2}}, Arc(0.32, -0.2, 0.28, 0.25, 0, -160)}},
        {'w', 0.95, {{{0.0, 1}, {0.22, 0}, {0.45, 0.8}, {0.68, 0}, {0.9, 1}}}},
        {'x', 0.6, {{{0.02, 1}, {0.58, 0}}, {{0.02, 0}, {0.58, 1}}}},
        {'z', 0.58, {{{0.04, 1}, {0.54, 1}, {0.04, 0}, {0.56, 0}}}},
    };
  }();
  return glyphs;
}

inline double DistanceToSegment(TPoint2 p, TPoint2 a, TPoint2 b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0.0;
  const double ex = p.X - (a.X + t * dx), ey = p.Y - (a.Y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Paints a user interface onto a 24-bit bitmap. Edges of text and rounded
// shapes are blended over what is beneath by their coverage, in steps of
// 1/kCoverageLevels, as a font renderer's grey levels are.
class TScreenPainter {
 public:
  static constexpr int kCoverageLevels = 32;

  explicit TScreenPainter(TBitmap& bitmap) : bitmap_(bitmap) {}

  void Fill(int left, int top, int right, int bottom, TRgb colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, bitmap_.Height()); ++y)
      for (int x = std::max(left, 0); x < std::min(right, bitmap_.Width()); ++x) Blend(x, y, 1.0, colour);
  }

  // A rectangle with corners of the given radius (half its height: a pill or a disc).
  void RoundRect(double left, double top, double right, double bottom, double radius, TRgb colour) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    for (int y = static_cast<int>(top) - 1; y <= static_cast<int>(bottom) + 1; ++y)
      for (int x = static_cast<int>(left) - 1; x <= static_cast<int>(right) + 1; ++x) {
        const double qx = std::abs(x + 0.5 - cx) - hx, qy = std::abs(y + 0.5 - cy) - hy;
        const double outside =
            std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
        Blend(x, y, 0.5 + radius - outside, colour);
      }
  }

  // A framed box: a border of one pixel around a fill, both rounded.
  void Box(double left, double top, double right, double bottom, double radius, TRgb border, TRgb fill) {
    RoundRect(left, top, right, bottom, radius, border);
    RoundRect(left + 1, top + 1, right - 1, bottom - 1, std::max(radius - 1, 0.0), fill);
  }

  // Text from x at the baseline, x-height in pixels, strokes of weight
  // pixels; letters without a shape are spaces. Answers where it ends.
  double Text(double x, double baseline, std::string_view text, double xHeight, double weight, TRgb colour) {
    for (const char letter : text) {
      const auto glyph =
          std::find_if(Glyphs().begin(), Glyphs().end(), [&](const TGlyph& g) { return g.Letter == letter; });
      if (glyph == Glyphs().end()) {
        x += 0.45 * xHeight;
        continue;
      }
      DrawGlyph(*glyph, x, baseline, xHeight, weight / 2, colour);
      x += (glyph->Advance + 0.2) * xHeight;
    }
    return x;
  }

 private:
  void DrawGlyph(const TGlyph& glyph, double x0, double baseline, double size, double half, TRgb colour) {
    const int left = static_cast<int>(x0) - 2, right = static_cast<int>(x0 + glyph.Advance * size) + 2;
    const int top = static_cast<int>(baseline - 1.5 * size) - 2,
              bottom = static_cast<int>(baseline + 0.5 * size) + 2;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        // The pixel's centre in the glyph's units.
        const TPoint2 p{(x + 0.5 - x0) / size, (baseline - (y + 0.5)) / size};
        double nearest = 1e9;
        for (const auto& stroke : glyph.Strokes)
          for (std::size_t i = 0; i + 1 < stroke.size(); ++i)
            nearest = std::min(nearest, DistanceToSegment(p, stroke[i], stroke[i + 1]));
        Blend(x, y, half + 0.5 - nearest * size, colour);
      }
  }

  void Blend(int x, int y, double coverage, TRgb colour) {
    if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return;
    const double alpha = std::round(std::clamp(coverage, 0.0, 1.0) * kCoverageLevels) / kCoverageLevels;
    if (alpha <= 0) return;
    std::uint8_t* pixel = bitmap_.ScanLine(y) + 3 * x;
    const auto mix = [&](std::uint8_t& under, int over) {
      under = static_cast<std::uint8_t>(std::lround(under + (over - under) * alpha));
    };
    mix(pixel[0], colour.Blue);
    mix(pixel[1], colour.Green);
    mix(pixel[2], colour.Red);
  }

  TBitmap& bitmap_;
};

// Words of the letters that have shapes, the same for a seed.
inline std::string Words(unsigned seed, int letters) {
  static constexpr std::string_view kLetters = "aabcdeeefghiiklmnnooprssttuvwz";
  std::mt19937 random(seed);
  std::string text;
  int word = 0;
  while (static_cast<int>(text.size()) < letters) {
    if (word > 1 && random() % 6 == 0) {
      text += ' ';
      word = 0;
    } else {
      text += kLetters[random() % kLetters.size()];
      ++word;
    }
  }
  return text;
}

// A window of a desktop application: a title bar with its buttons, a
// toolbar, a list beside a page of text with a heading and links, a field,
// a row of colour swatches, a status bar.
inline void PaintScreen(TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  TScreenPainter paint(bitmap);
  constexpr TRgb kWindow{236, 236, 236}, kTitle{43, 57, 72}, kWhite{255, 255, 255}, kInk{28, 28, 30};
  constexpr TRgb kMuted{96, 96, 100}, kAccent{0, 120, 215}, kLine{204, 204, 208}, kLink{0, 102, 204};
  paint.Fill(0, 0, w, h, kWindow);
  // Title bar with the window's buttons.
  paint.Fill(0, 0, w, 34, kTitle);
  paint.Text(16, 22, "pixolo  kontrast abbild", 7, 1.6, kWhite);
  const TRgb buttons[] = {{237, 106, 94}, {245, 191, 79}, {98, 197, 84}};
  for (int i = 0; i < 3; ++i) paint.RoundRect(w - 84 + 24 * i, 11, w - 70 + 24 * i, 25, 7, buttons[i]);
  // Toolbar.
  paint.Fill(0, 34, w, 80, {246, 246, 246});
  paint.Fill(0, 80, w, 81, kLine);
  double x = 12;
  for (const std::string_view label : {"oeffnen", "speichern", "drucken", "drehen", "zoom", "export"}) {
    const double width = label.size() * 6.2 + 24;
    paint.Box(x, 44, x + width, 70, 4, {173, 173, 178}, {225, 225, 228});
    paint.Text(x + 12, 61, label, 6, 1.2, kInk);
    x += width + 8;
  }
  // The list beside the page, one row chosen.
  const int sideRight = std::min(240, w / 4);
  paint.Fill(0, 81, sideRight, h - 24, {250, 250, 251});
  paint.Fill(sideRight, 81, sideRight + 1, h - 24, kLine);
  for (int row = 0; 81 + 10 + 28 * (row + 1) < h - 24; ++row) {
    const int top = 91 + 28 * row;
    const bool chosen = row == 3;
    if (chosen) paint.Fill(0, top, sideRight, top + 28, kAccent);
    paint.RoundRect(14, top + 8, 26, top + 20, 2, chosen ? kWhite : TRgb{120, 144, 170});
    paint.Text(36, top + 18, Words(100 + row, 9 + row % 7), 6, 1.2, chosen ? kWhite : kMuted);
  }
  // The page: a heading, paragraphs with links, a field, swatches.
  const int pageLeft = sideRight + 1;
  paint.Fill(pageLeft, 81, w, h - 24, kWhite);
  const double margin = pageLeft + 32;
  paint.Text(margin, 124, "bild eigenschaften", 11, 2.2, kInk);
  double baseline = 160;
  for (int line = 0; baseline < h * 0.55; ++line) {
    const int letters = static_cast<int>((w - margin - 40) / 5.6) - (line % 4 == 3 ? 40 : 0);
    const std::string text = Words(7 + line, letters);
    const bool link = line % 3 == 1;
    const double linkStart = paint.Text(margin, baseline, text.substr(0, text.size() / 2), 6, 1.1, kInk);
    const double linkEnd =
        paint.Text(linkStart, baseline, text.substr(text.size() / 2, 12), 6, 1.1, link ? kLink : kInk);
    paint.Text(linkEnd, baseline, text.substr(text.size() / 2 + 12), 6, 1.1, kInk);
    const int underline = static_cast<int>(baseline) + 2;
    if (link)
      paint.Fill(static_cast<int>(linkStart), underline, static_cast<int>(linkEnd), underline + 1, kLink);
    baseline += line % 4 == 3 ? 34 : 20;
  }
  const double fieldTop = baseline + 10;
  paint.Box(margin, fieldTop, margin + 360, fieldTop + 30, 3, {122, 122, 128}, kWhite);
  paint.Text(margin + 10, fieldTop + 20, "suchen", 6, 1.1, {150, 150, 154});
  paint.Box(margin + 372, fieldTop, margin + 472, fieldTop + 30, 4, {0, 96, 180}, kAccent);
  paint.Text(margin + 396, fieldTop + 20, "suchen", 6, 1.3, kWhite);
  const TRgb swatches[] = {{220, 50, 47}, {133, 153, 0},  {38, 139, 210},  {211, 54, 130},
                           {181, 137, 0}, {42, 161, 152}, {108, 113, 196}, {203, 75, 22}};
  const double swatchTop = fieldTop + 56;
  for (int i = 0; i < 8; ++i) {
    const double left = margin + 76 * i;
    paint.Box(left, swatchTop, left + 60, swatchTop + 60, 8, kLine, swatches[i]);
    paint.Text(left + 4, swatchTop + 80, Words(300 + i, 7), 6, 1.1, kMuted);
  }
  // Status bar.
  paint.Fill(0, h - 24, w, h, kAccent);
  paint.Text(12, h - 8, "bereit  abbild mit vielen farben", 6, 1.2, kWhite);
}

}  // namespace detail

// A landscape photograph of width x height: painted, compressed by libjpeg
// and decoded by TJPEGImage, so it carries a JPEG's noise and blocks. Every
// size shows the same scene.
inline std::unique_ptr<TBitmap> PhotographBitmap(int width, int height) {
  TBitmap painted(width, height, TPixelFormat::pf24bit);
  detail::PaintLandscape(painted);
  const std::vector<std::uint8_t> jpeg = CompressWithLibjpeg(painted, 88);
  TCustomMemoryStream stream(jpeg);
  TJPEGImage decoded;
  decoded.LoadFromStream(stream);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(&decoded.Bitmap());
  bitmap->SetPixelFormat(TPixelFormat::pf24bit);
  return bitmap;
}

// A screenshot of width x height (at least 800 x 500 shows all of it): flat
// areas of a user interface, antialiased text in several colours over
// several backgrounds, colour swatches. Several hundred colours (468 at
// 1280 x 800), most pixels in a few of them.
inline std::unique_ptr<TBitmap> ScreenshotBitmap(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
  detail::PaintScreen(*bitmap);
  return bitmap;
}

}  // namespace pixolo::bench
