// The fast table decoder's pixel loop (see LZWTableDecoder.h).
#include "gif/model/LZWTableDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gif/model/LZWDecodeWorkspace.h"

namespace pixolo::lzw_detail {

template <bool kGrowing>
void FastCursor::Run(std::uint32_t bitLimit) {
  Workspace& ws = *Ws;
  const std::uint8_t* const bits = ws.BitBuffer.data();
  const std::uint8_t* const fastEnd = FastEnd;
  const std::uint32_t width = Width;
  const std::uint32_t mask = (1u << width) - 1;
  std::uint8_t* dst = Dst;
  std::uint32_t bitPos = BitPos;
  std::uint32_t nextFree = NextFree;
  // The entry the next code defines is known once the string before it is
  // written: it goes into the table at once, and the next code only counts
  // it. (While the table is full, the last code and length stand in.)
  std::uint32_t lastCode = PrevCode;
  std::uint32_t lastLen = PrevLen;
  if constexpr (kGrowing) AddEntry(ws, nextFree, PrevPtr, PrevLen + 1, PrevCode);
  // The string of `code` is in place.
  const auto advance = [&](std::uint32_t code, std::uint32_t len) {
    bitPos += width;
    if constexpr (kGrowing) {
      AddEntry(ws, ++nextFree, dst, len + 1, code);
    } else {
      lastCode = code;
      lastLen = len;
    }
    dst += len;
  };
  // A code whose string fits one copy; false for any other.
  const auto takeShort = [&](std::uint32_t code) {
    // (A full table has every code of 12 bits.)
    if (kGrowing && code >= nextFree) return false;
    const std::uint32_t len = ws.Lengths[code];
    // Also a clear or end code.
    if (len > kCopySlack) return false;
    Copy16(dst, ws.Starts[code]);
    advance(code, len);
    return true;
  };
  while (dst <= fastEnd) {
    // Short strings, two codes from one read (at most 7 + 2 * 12 bits of
    // it), for as many codes as the frame has room for 16 bytes each.
    const auto room = static_cast<std::uint64_t>(fastEnd - dst) / kCopySlack + 1;
    const auto limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(bitLimit, bitPos + room * width));
    while (bitPos + width < limit) {
      const std::uint64_t bitsHere = Load64(bits + (bitPos >> 3)) >> (bitPos & 7);
      if (!takeShort(static_cast<std::uint32_t>(bitsHere) & mask) ||
          !takeShort(static_cast<std::uint32_t>(bitsHere >> width) & mask)) {
        break;
      }
    }
    // Then one code of any kind: a long string, the entry being defined (the
    // last string and its own first pixel, which lands where the copy read
    // the byte after that string), or one more short string.
    if (bitPos >= bitLimit || dst > fastEnd) break;
    const auto code = static_cast<std::uint32_t>(Load64(bits + (bitPos >> 3)) >> (bitPos & 7)) & mask;
    if (kGrowing && code > nextFree) break;
    const std::uint32_t len = ws.Lengths[code];
    // Also a clear or end code.
    if (len > static_cast<std::uint64_t>(fastEnd - dst) + kCopySlack) break;
    const std::uint8_t* const from = ws.Starts[code];
    if (len <= kCopySlack) {
      Copy16(dst, from);
    } else if (len <= kLongCopy) {
      CopyLong(dst, from, len);
    } else {
      // (The source of the entry being defined ends on the first byte
      // written, which is put right below.)
      std::memmove(dst, from, len);
    }
    if (kGrowing && code == nextFree) dst[len - 1] = from[0];
    advance(code, len);
  }
  if constexpr (kGrowing) {
    lastCode = ws.Prefix[nextFree];
    lastLen = ws.Lengths[nextFree] - 1;
  }
  Dst = dst;
  BitPos = bitPos;
  NextFree = nextFree;
  PrevCode = lastCode;
  PrevLen = lastLen;
  PrevPtr = dst - lastLen;
}

template void FastCursor::Run<true>(std::uint32_t bitLimit);
template void FastCursor::Run<false>(std::uint32_t bitLimit);

}  // namespace pixolo::lzw_detail
