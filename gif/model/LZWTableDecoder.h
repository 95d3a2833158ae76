// Inside the LZW decoder (gif/model/LZWDecoder.h): the fast table decoder.
// Strings are copied whole from where they were written earlier in the frame
// buffer, codes taken straight from the bit buffer, for as long as no code
// needs a rule of the classic decoder (see Step). RunFast is here; the pixel
// loop, FastCursor::Run, is in LZWTableDecoder.cpp. Not part of the library's
// interface.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWFrameDecoder.h"

namespace pixolo::lzw_detail {

// The registers of the pixel loop. A code here comes from inside the current
// sub-block and names a literal or an entry of the table; anything else is
// left to Step.
struct FastCursor {
  Workspace* Ws;
  std::uint8_t* Dst;
  // Where the room for a 16-byte copy ends.
  const std::uint8_t* FastEnd;
  std::uint32_t BitPos;
  std::uint32_t Width;
  std::uint32_t NextFree;
  std::uint32_t PrevCode;
  const std::uint8_t* PrevPtr;
  std::uint32_t PrevLen;

  // Codes until BitPos reaches bitLimit; the caller has made sure that each
  // of them is in the buffered bits and needs no change of width. Stops
  // early at a code for Step, or where the frame has no room for a copy.
  //
  // Out of line and on cache lines of its own: where the loop fell across
  // the processor's fetch blocks changed its speed by a quarter when
  // unrelated code moved it. The cursor is copied to locals, which the bytes
  // the loop writes cannot alias.
  template <bool kGrowing>
  [[gnu::noinline, gnu::aligned(64)]] void Run(std::uint32_t bitLimit);
};

extern template void FastCursor::Run<true>(std::uint32_t bitLimit);
extern template void FastCursor::Run<false>(std::uint32_t bitLimit);

// The common case, kept in registers, between the checks of where the
// buffered bits and the current width end. Inline: the frame loop calls it
// once a sub-block, as it does Step.
inline void FrameDecoder::RunFast() {
  // A frame of fewer pixels than one copy writes has no room for the loop
  // (its end would lie before the frame): Step codes all of it.
  if (firstCall_ || total_ < kCopySlack) return;
  FastCursor cursor{&ws_,
                    out_ + pos_,
                    out_ + total_ - kCopySlack,
                    static_cast<std::uint32_t>(bits_.BitPos()),
                    static_cast<std::uint32_t>(codeWidth_),
                    static_cast<std::uint32_t>(nextFree_),
                    static_cast<std::uint32_t>(prevCode_),
                    prevPtr_,
                    static_cast<std::uint32_t>(prevLen_)};
  for (;;) {
    // A code is read while it ends before the buffered bits do.
    const auto bitEnd = static_cast<std::uint32_t>(bits_.BitEnd());
    if (bitEnd <= cursor.Width || cursor.BitPos >= bitEnd - cursor.Width) break;
    const std::uint32_t bitStop = bitEnd - cursor.Width;
    if (cursor.NextFree > kMaxCode) {
      cursor.Run<false>(bitStop);
      break;
    }
    // Every code up to the one that fills the table to its next width keeps
    // the width. (With a minimum code size of 0 or 1 the table can start at
    // its limit; then each code widens the next.)
    const auto limit = static_cast<std::uint32_t>(widthLimit_);
    const std::uint32_t codes = cursor.NextFree < limit ? limit - cursor.NextFree : 1u;
    const std::uint32_t bitLimit = std::min(bitStop, cursor.BitPos + codes * cursor.Width);
    cursor.Run<true>(bitLimit);
    if (cursor.BitPos < bitLimit) break;
    if (cursor.NextFree >= limit && widthLimit_ <= kMaxCode) {
      // The table is full at 12 bits; until then, each doubling adds a bit.
      widthLimit_ *= 2;
      ++cursor.Width;
    }
  }
  pos_ = cursor.Dst - out_;
  bits_.SetBitPos(static_cast<int>(cursor.BitPos));
  codeWidth_ = static_cast<int>(cursor.Width);
  nextFree_ = static_cast<int>(cursor.NextFree);
  prevCode_ = static_cast<int>(cursor.PrevCode);
  prevPtr_ = cursor.PrevPtr;
  prevLen_ = cursor.PrevLen;
}

}  // namespace pixolo::lzw_detail
