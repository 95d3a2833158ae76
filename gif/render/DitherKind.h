// The error-diffusion methods a GIF picture can use when it maps colours onto
// a palette. The values are stored and compared as numbers (0 .. 6); any other
// value names no method.
#pragma once

#include <cstdint>

namespace pixolo {

enum class TGIFDitherKind : std::uint8_t {
  dkClosest = 0,  // nearest colour, no error diffusion
  dkFloydSteinberg = 1,
  dkStucki = 2,
  dkSierra = 3,
  dkJarvisJudiceNinke = 4,
  dkSteveArche = 5,  // Stevenson-Arce
  dkBurkes = 6,
};

}  // namespace pixolo
