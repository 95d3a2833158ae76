// Row-level pixel work shared by the bitmap, the canvas and the file codecs.
//
// Pixels travel between formats as 32-bit values B | G << 8 | R << 16 with the
// top byte 0xFF ("BGRX", the byte order of a 32-bit row). "Stored values" are
// what a row holds for one pixel: a colour index for 8 bits and fewer, the
// 16-bit word of the 15/16-bit formats, the 24- or 32-bit value otherwise.
// Every routine works on a whole run of pixels, with the format decided once
// per run, so the inner loops carry no switch and no call through a pointer.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Palette.h"
#include "toolkit/Types.h"

namespace pixolo::pixels {

inline constexpr std::uint32_t kOpaque = 0xFF000000u;
// Below half of full alpha a pixel counts as transparent: its mask bit is 1.
inline constexpr unsigned kOpaqueFrom = 128;

// A mask row (1 = transparent, the leftmost pixel in the high bit) from
// transparent(x), which may also move pixel x's colour where it belongs.
// Eight pixels make one byte, built in a register. True when some pixel of
// the row is transparent.
template <class Transparent>
bool SplitMaskRow(std::uint8_t* mask, int width, Transparent&& transparent) {
  unsigned any = 0;
  for (int x0 = 0; x0 < width; x0 += 8) {
    const int count = width - x0 < 8 ? width - x0 : 8;
    unsigned bits = 0;
    for (int k = 0; k < count; ++k) bits |= static_cast<unsigned>(transparent(x0 + k)) << (7 - k);
    mask[x0 >> 3] = static_cast<std::uint8_t>(bits);
    any |= bits;
  }
  return any != 0;
}

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(std::uint8_t* p, std::uint32_t v) {
  std::memcpy(p, &v, 4);
}
inline std::uint32_t Load16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
// Four bytes lowest first, as file headers hold them, on any machine.
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A TColor (system colours resolved) as BGRX.
std::uint32_t ColorToBGRX(TColor color);
inline TColor BGRXToColor(std::uint32_t v) {
  return RGB(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
             static_cast<std::uint8_t>(v));
}
inline std::uint32_t EntryToBGRX(const TPaletteEntry& e) {
  return kOpaque | (static_cast<std::uint32_t>(e.peRed) << 16) |
         (static_cast<std::uint32_t>(e.peGreen) << 8) | e.peBlue;
}

// Reads the pixels xs[0 .. n) of a row stored in format (not pfDevice) as BGRX.
// For palette formats lut gives each index's colour (256 entries).
void ReadBGRX(TPixelFormat format, const std::uint8_t* row, const int* xs, int n, const std::uint32_t* lut,
              std::uint32_t* out);
// Reads the stored values of the pixels xs[0 .. n) of a row of the given bits.
void ReadStored(int bits, const std::uint8_t* row, const int* xs, int n, std::uint32_t* out);

// BGRX to the stored value of a direct format (15, 16, 24 or 32 bits).
std::uint32_t EncodeDirect(TPixelFormat format, std::uint32_t bgrx);
void EncodeDirect(TPixelFormat format, const std::uint32_t* bgrx, int n, std::uint32_t* out);

// The index of the colour nearest to bgrx in table (squared RGB distance; the
// first of equals wins); 0 for an empty table.
std::uint8_t NearestIndex(std::span<const TPaletteEntry> table, std::uint32_t bgrx);

// NearestIndex with a cache, for runs of pixels.
class TColorMatcher {
 public:
  explicit TColorMatcher(std::span<const TPaletteEntry> table);
  std::uint8_t Match(std::uint32_t bgrx);
  void Match(const std::uint32_t* bgrx, int n, std::uint32_t* out);

 private:
  std::span<const TPaletteEntry> table_;
  // Direct-mapped: bit 63 marks a used slot, bits 8..31 the colour, 0..7 the index.
  std::array<std::uint64_t, 1024> cache_{};
};

// Writes n stored values to a row of the given bits from pixel x0 on, combined
// with what the row holds by the raster operation. Where skip is given, pixels
// with skip[i] != 0 are left alone. 32-bit results always get X = 0xFF.
void WriteStored(int bits, std::uint8_t* row, int x0, const std::uint32_t* values, int n, TCopyMode rop,
                 const std::uint8_t* skip);

// Converts a whole row from one bitmap's format into another's. Indexes are
// kept when both are palette formats sharing one colour table; otherwise the
// colours are matched (matcher is used when the target has 8 bits or fewer).
struct RowConverter {
  TPixelFormat from;
  const std::uint32_t* fromLut;
  TPixelFormat to;
  bool keepIndexes;
  TColorMatcher* matcher;
};
void ConvertRow(const RowConverter& c, const std::uint8_t* in, std::uint8_t* out, int width,
                std::vector<std::uint32_t>& scratch, const std::vector<int>& xs);

}  // namespace pixolo::pixels
