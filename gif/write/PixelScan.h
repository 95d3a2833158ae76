// Scans over a row of colour indexes that the encoders make before they code
// it: how far a run of one value reaches, how many runs of one pixel follow,
// and where the first index at or above the colour limit stands. All look at
// eight or more bytes per step.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixolo {

namespace scan_detail {

// Bytes from at on, in whole words of eight, that equal the pattern's byte;
// stops at the first word with another byte, or where fewer than eight are left.
inline const std::uint8_t* SameWords(const std::uint8_t* at, const std::uint8_t* end, std::uint64_t pattern,
                                     std::ptrdiff_t most) {
  for (const std::uint8_t* stop = end - at > most ? at + most : end; stop - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    word ^= pattern;
    if (word != 0) {
      const int same =
          std::endian::native == std::endian::little ? std::countr_zero(word) : std::countl_zero(word);
      return at + same / 8;
    }
  }
  return at;
}

#if defined(__SSE2__)
// Bit i set where byte i of 64 compared equal, from the compares of its four
// 16-byte quarters.
inline std::uint64_t SameBits(__m128i a, __m128i b, __m128i c, __m128i d) {
  const auto bits = [](__m128i same) { return static_cast<std::uint64_t>(_mm_movemask_epi8(same)); };
  return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}

inline __m128i Same(const std::uint8_t* at, __m128i wanted) {
  return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted);
}

// The length of the run from begin on, whose bytes up to at all equal the
// wanted byte, with 64 bytes or more from begin to end: 64 bytes a step, one
// mask test for all four compares. The step that finds the end, and the last
// 64 bytes before end, give the length from their bits, without a branch per
// word: the end of a long run cannot be foreseen, and each such branch would
// be one more misprediction per run.
inline std::size_t LongRunLength(const std::uint8_t* begin, const std::uint8_t* at, const std::uint8_t* end,
                                 __m128i wanted) {
  for (; end - at >= 64; at += 64) {
    const __m128i a = Same(at, wanted), b = Same(at + 16, wanted), c = Same(at + 32, wanted),
                  d = Same(at + 48, wanted);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))) != 0xFFFF)
      return static_cast<std::size_t>(at - begin) +
             static_cast<std::size_t>(std::countr_one(SameBits(a, b, c, d)));
  }
  // The last 64 bytes before end: those before at are in the run already.
  const std::uint8_t* last = end - 64;
  const std::uint64_t same =
      SameBits(Same(last, wanted), Same(last + 16, wanted), Same(last + 32, wanted), Same(last + 48, wanted));
  return static_cast<std::size_t>(last - begin) + static_cast<std::size_t>(std::countr_one(same));
}

#endif

}  // namespace scan_detail

// The number of bytes from begin on that equal value. Most runs are short:
// their end is found in the first words; a run that goes on past them is
// scanned 64 bytes a step.
inline std::size_t RunLength(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value) {
  constexpr std::ptrdiff_t kShort = 16;
  const std::uint64_t pattern = 0x0101010101010101u * value;
  const std::uint8_t* at = scan_detail::SameWords(begin, end, pattern, kShort);
  if (at - begin == kShort) {
#if defined(__SSE2__)
    if (end - begin >= 64)
      return scan_detail::LongRunLength(begin, at, end, _mm_set1_epi8(static_cast<char>(value)));
#endif
    at = scan_detail::SameWords(at, end, pattern, end - at);
  }
  while (at < end && *at == value) ++at;
  return static_cast<std::size_t>(at - begin);
}

// The most RunsOfOne counts in one call.
constexpr std::ptrdiff_t kRunsOfOneStep = 16;

// Bit i set where the byte at at + i equals the one after it, for the 16
// bytes from at (17 must be readable).
inline std::uint32_t SameAsNext16(const std::uint8_t* at) {
#if defined(__SSE2__)
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
#else
  std::uint32_t same = 0;
  for (int i = 0; i < 16; ++i) same |= static_cast<std::uint32_t>(at[i] == at[i + 1]) << i;
  return same;
#endif
}

// How many bytes from at on, before stop, each differ from the byte after
// them, up to kRunsOfOneStep: runs of one, as in photographs. The byte at
// stop must be readable.
inline std::ptrdiff_t RunsOfOne(const std::uint8_t* at, const std::uint8_t* stop) {
  static_assert(kRunsOfOneStep == 16);
  if (stop - at >= kRunsOfOneStep) return std::countr_zero(SameAsNext16(at) | (1u << kRunsOfOneStep));
  std::ptrdiff_t runs = 0;
  while (runs < kRunsOfOneStep && at + runs < stop && at[runs] != at[runs + 1]) ++runs;
  return runs;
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
