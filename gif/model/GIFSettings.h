// The settings of a GIF picture, their enumerations, and the unit-wide
// defaults every new picture copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/Thread.h"

namespace pixolo {

class TObject;

// Receives a picture's non-fatal problems: sender, severity, fixed message.
using TGIFWarning = std::function<void(TObject* sender, int severity, const std::string& message)>;

// Members of the paint flag set; bit n of TGIFPaintFlags is member n.
enum TGIFPaintFlag : std::uint8_t {
  gpThreaded = 0,
  gpTransparency = 1,
  gpAnimated = 2,
  gpRepeat = 3,
  gpRepeatForever = 4,
  gpCheckCanvas = 5,
  gpUnbuffered = 6,
  gpClearEachPass = 7,
  gpTiled = 8,
  gpCubeDither = 9,
  gpPaletteDisplayOnly = 10,
};

// How a picture is drawn and animated: a set of TGIFPaintFlag in 16 bits.
class TGIFPaintFlags {
 public:
  constexpr TGIFPaintFlags() = default;
  constexpr explicit TGIFPaintFlags(std::uint16_t bits) : bits_(bits & kValidBits) {}

  constexpr std::uint16_t Bits() const { return bits_; }
  constexpr bool Contains(TGIFPaintFlag flag) const { return (bits_ & Bit(flag)) != 0; }
  constexpr void Include(TGIFPaintFlag flag) { bits_ = static_cast<std::uint16_t>(bits_ | Bit(flag)); }
  constexpr void Exclude(TGIFPaintFlag flag) { bits_ = static_cast<std::uint16_t>(bits_ & ~Bit(flag)); }
  friend constexpr bool operator==(TGIFPaintFlags, TGIFPaintFlags) = default;

 private:
  static constexpr std::uint16_t kValidBits = 0x07FF;  // bits 11 to 15 are always 0
  static constexpr std::uint16_t Bit(TGIFPaintFlag flag) { return static_cast<std::uint16_t>(1u << flag); }
  std::uint16_t bits_ = 0;
};

enum TGIFDitherKind : std::uint8_t {
  dkClosest = 0,
  dkFloydSteinberg = 1,
  dkStucki = 2,
  dkSierra = 3,
  dkJarvisJudiceNinke = 4,
  dkSteveArche = 5,
  dkBurkes = 6,
};

enum TGIFReductionMethod : std::uint8_t {
  redNone = 0,
  redSystem20 = 1,
  redHalftone = 2,
  redFourGreys = 3,
  redBlackWhite = 4,
  redGreys256 = 5,
  redWebCube = 6,
  redOctree = 7,
  redOctreeSystem = 8,
  redGivenPalette = 9,
};

enum TGIFEncoderKind : std::uint8_t {
  ekLZW = 0,
  ekRunLength = 1,
};

// What a new TGIFImage copies.
struct TGIFImageDefaults {
  // gpThreaded, gpTransparency, gpAnimated, gpRepeat, gpCubeDither, gpPaletteDisplayOnly.
  TGIFPaintFlags PaintFlags{0x060F};
  TGIFReductionMethod ReductionMethod = redWebCube;
  std::int32_t ReductionBitCount = 8;
  TGIFDitherKind DitherKind = dkClosest;
  TGIFEncoderKind EncoderKind = ekLZW;
  TThreadPriority PainterPriority = TThreadPriority::tpNormal;
  std::int32_t SpeedPercent = 100;
  // Most bytes one picture may hold for pixels of any kind: its frames'
  // colour indexes, their bitmaps and masks, the screen bitmap and its
  // painters' buffers (TGIFImage's memory budget). Enough for every real
  // picture, it stops a small damaged file from asking for gigabytes.
  std::int64_t MaxPixelMemory = std::int64_t{1} << 30;
  // None by default; a program that reports every picture's warnings the same
  // way (the command-line tool) sets it once instead of on each picture.
  TGIFWarning OnGIFWarning;
};

// The unit-wide defaults; changing them affects pictures created afterwards.
TGIFImageDefaults& GIFImageDefaults();

}  // namespace pixolo
