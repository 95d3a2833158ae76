// The pictures the GIF benchmarks measure, as giflib writes them: each is
// built in code, so every run measures the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tests/support/GiflibFiles.h"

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

}  // namespace pixolo::bench
