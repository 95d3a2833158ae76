// Byte-built BMP files for the tests: the fields of the file and info headers
// named one by one, so each fixture says what it holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pixolo::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct BmpLayout {
  std::uint32_t headerSize = 40;  // 12 core, 40 info, 108 V4, 124 V5
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  std::uint32_t colorsUsed = 0;
  std::optional<std::array<std::uint32_t, 3>> masks;  // after a 40-byte header, inside a V4/V5 one
  std::vector<std::array<std::uint8_t, 3>> table;     // R, G, B
  Bytes pixels;                                       // exactly as stored in the file
  std::optional<std::uint32_t> pixelOffset;           // default: right after the table
};

// The fields every fixture sets; the rest are assigned where a case needs them.
inline BmpLayout Layout(std::int32_t width, std::int32_t height, std::uint16_t bits,
                        std::uint32_t compression = 0) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = bits;
  layout.compression = compression;
  return layout;
}

inline Bytes BuildBmp(const BmpLayout& s) {
  Bytes info;
  Put32(info, s.headerSize);
  if (s.headerSize == 12) {
    Put16(info, static_cast<std::uint32_t>(s.width));
    Put16(info, static_cast<std::uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bits);
  } else {
    Put32(info, static_cast<std::uint32_t>(s.width));
    Put32(info, static_cast<std::uint32_t>(s.height));
    Put16(info, 1);  // planes
    Put16(info, s.bits);
    Put32(info, s.compression);
    Put32(info, static_cast<std::uint32_t>(s.pixels.size()));
    Put32(info, 2835);  // 72 dpi
    Put32(info, 2835);
    Put32(info, s.colorsUsed);
    Put32(info, 0);  // colours important
    if (s.masks)
      for (const auto m : *s.masks) Put32(info, m);
    while (info.size() < s.headerSize) info.push_back(0);
  }
  for (const auto& e : s.table) {
    info.push_back(e[2]);
    info.push_back(e[1]);
    info.push_back(e[0]);
    if (s.headerSize != 12) info.push_back(0);
  }
  Bytes file;
  const auto offset = s.pixelOffset.value_or(static_cast<std::uint32_t>(14 + info.size()));
  file.push_back('B');
  file.push_back('M');
  Put32(file, static_cast<std::uint32_t>(14 + info.size() + s.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), s.pixels.begin(), s.pixels.end());
  return file;
}

}  // namespace pixolo::test
