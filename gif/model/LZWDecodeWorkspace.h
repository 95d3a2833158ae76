// Inside the LZW decoder (gif/model/LZWDecoder.h): the sizes its parts share,
// the workspace they decode in, and the unaligned loads and string copies of
// the pixel loop and the step decoder. Not part of the library's interface.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pixolo::lzw_detail {

constexpr int kTableSize = 4096;  // 12-bit codes
constexpr int kMaxCode = kTableSize - 1;
constexpr int kStackSize = 2 * kTableSize;
// Two carried bytes, a sub-block of up to 255 bytes, and slack so that codes
// can always be gathered with 8-byte reads (two codes from one).
constexpr int kBitBufferSize = 2 + 255 + 8;
constexpr int kChunkSize = 64 * 1024;
constexpr int kMaxRows = 65536;
// String copies move whole 8-byte words and may write up to this far past the
// end of a string; the bytes there are rewritten by the next string, or given
// back their fill value when decoding ends.
constexpr int kCopySlack = 16;
// Strings longer than this go to the library's copy, which moves more bytes
// a step than the pixel loop's own.
constexpr std::uint32_t kLongCopy = 128;

// The length of the clear and end codes' entries: no string fits it, so the
// length tests of the pixel loop leave them to Step.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

// Everything decoding needs beyond a few counters, kept per thread and reused,
// so that decoding a frame allocates nothing.
struct Workspace {
  // The table as the fast decoder keeps it, an array per field so that a
  // code indexes each of them directly from one base: where its string can
  // be copied from (in the frame buffer, or in the literal bytes), its length,
  // and the code it extends. The prefixes are the classic table's as well.
  // One more entry than the table holds: the pixel loop writes the entry the
  // next code would define ahead of it, also when the table has just filled.
  std::array<const std::uint8_t*, kTableSize + 1> Starts;
  std::array<std::uint32_t, kTableSize + 1> Lengths;
  std::array<std::uint16_t, kTableSize + 1> Prefix;
  // Byte i is literal i's pixel (its low 8 bits), with room for a 16-byte read.
  std::array<std::uint8_t, kTableSize + kCopySlack> Literals;
  // The rest of the classic table, filled when the classic walk takes over.
  std::array<std::uint8_t, kTableSize> Suffix;
  std::array<std::uint8_t, kStackSize> Stack;
  std::array<std::uint8_t, kBitBufferSize> BitBuffer;
  std::array<std::uint8_t, kChunkSize> Chunk;
  std::array<std::uint8_t, kMaxRows> Row;
  std::array<std::uint64_t, kMaxRows / 64> Visited;
};

inline void AddEntry(Workspace& ws, std::uint32_t code, const std::uint8_t* start, std::uint32_t length,
                     std::uint32_t prefix) {
  ws.Starts[code] = start;
  ws.Lengths[code] = length;
  ws.Prefix[code] = static_cast<std::uint16_t>(prefix);
}

// Moves 16 bytes through registers: the source may overlap where they land.
inline void Copy16(std::uint8_t* to, const std::uint8_t* from) {
  std::uint64_t first;
  std::uint64_t second;
  std::memcpy(&first, from, 8);
  std::memcpy(&second, from + 8, 8);
  std::memcpy(to, &first, 8);
  std::memcpy(to + 8, &second, 8);
}

// Copies a string longer than 16 bytes: its last 16 bytes are read first and
// written last, the rest goes in 16-byte steps before them. It was written
// earlier and ends at or before where it goes (but for one byte of the entry
// being defined, which its caller puts right), so no step reads what an
// earlier one wrote.
inline void CopyLong(std::uint8_t* to, const std::uint8_t* from, std::uint32_t len) {
  std::uint64_t tail[2];
  std::memcpy(tail, from + len - 16, 16);
  for (std::uint32_t i = 0; i + 16 < len; i += 16) Copy16(to + i, from + i);
  std::memcpy(to + len - 16, tail, 16);
}

// Copies a string written earlier (ending at or before where it goes) or a
// literal, cut at the end of the buffer.
inline void CopyString(std::uint8_t* out, const std::uint8_t* from, std::int64_t dst, std::int64_t len,
                       std::int64_t total) {
  if (dst + kCopySlack <= total && len <= kCopySlack) {
    Copy16(out + dst, from);
    return;
  }
  std::memcpy(out + dst, from, static_cast<std::size_t>(std::min(len, total - dst)));
}

inline std::uint64_t Load64(const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t value;
    std::memcpy(&value, bytes, 8);
    return value;
  } else {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
  }
}

}  // namespace pixolo::lzw_detail
