// Scans over a row of colour indexes that the encoders make before they code
// it: how far a run of one value reaches, and where the first index at or
// above the colour limit stands. Both look at eight or more bytes per step.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pixolo {

// The number of bytes from begin on that equal value.
inline std::size_t RunLength(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101u * value;
  const std::uint8_t* at = begin;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    word ^= pattern;
    if (word != 0) {
      const int same =
          std::endian::native == std::endian::little ? std::countr_zero(word) : std::countl_zero(word);
      return static_cast<std::size_t>(at - begin) + static_cast<std::size_t>(same / 8);
    }
  }
  while (at < end && *at == value) ++at;
  return static_cast<std::size_t>(at - begin);
}

// The first byte at or above limit, or end.
inline const std::uint8_t* FirstAtOrAbove(const std::uint8_t* begin, const std::uint8_t* end, int limit) {
  if (limit > 255) return end;
  constexpr std::ptrdiff_t kChunk = 64;
  const std::uint8_t* at = begin;
  // The largest byte of a chunk, in a loop the compiler turns into vector steps.
  for (; end - at >= kChunk; at += kChunk) {
    std::uint8_t largest = 0;
    for (std::ptrdiff_t i = 0; i < kChunk; ++i) largest = std::max(largest, at[i]);
    if (largest >= limit) break;
  }
  return std::find_if(at, end, [limit](std::uint8_t pixel) { return pixel >= limit; });
}

}  // namespace pixolo
