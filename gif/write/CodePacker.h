// Packs codes least significant bit first, as GIF image data holds them, into
// whole bytes, and hands those to the sub-block writer some kilobytes at a
// time. Codes are at most 12 bits wide: a 64-bit accumulator takes them until
// 32 bits are pending and then lets four bytes go at once, as one word.
//
// The buffer is of 32-bit words, not of bytes, on purpose: a store of a word
// cannot change a 64-bit counter, so the compiler keeps an encoder's counters
// in registers across the stores (a byte store may change anything).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "gif/write/GIFWriter.h"

namespace pixolo {

class TCodePacker {
 public:
  // The packer's state, for a loop that keeps it in registers between Take
  // and Give and writes at most kMaxTake words meanwhile.
  struct TCursor {
    std::uint64_t Bits = 0;        // pending bits, the first code's lowest
    std::uint64_t Count = 0;       // how many of them
    std::uint32_t* Out = nullptr;  // where the next four whole bytes go

    // code must fit in width bits, width at most 32 (several codes may go
    // as one). Without a branch: in a stream of codes of changing widths,
    // whether a word is full is beyond a predictor, so the low word is
    // stored every time and kept only when it is full.
    void Put(std::uint32_t code, int width) {
      Bits |= std::uint64_t{code} << Count;
      Count += static_cast<std::uint64_t>(width);
      *Out = LowBytesFirst(static_cast<std::uint32_t>(Bits));
      const std::uint64_t full = Count >> 5;
      Out += full;
      Bits >>= 32 * full;
      Count -= 32 * full;
    }
    // Codes of one width, two to a Put: the count of pending bits is a
    // chain from Put to Put, and this halves it. width is at most 16.
    template <class Code>
    void PutEach(std::span<const Code> codes, int width) {
      std::size_t i = 0;
      for (; i + 2 <= codes.size(); i += 2)
        Put(codes[i] | (static_cast<std::uint32_t>(codes[i + 1]) << width), 2 * width);
      if (i < codes.size()) Put(codes[i], width);
    }
    // count copies of one code of width bits (at most 12), count x width at
    // most 32 x kMaxTake. Copies repeat every width bits, so each word is the
    // same pattern shifted: the words do not wait for each other, as a Put
    // of each would wait for the one before it.
    void PutCopies(std::uint32_t code, int width, std::uint64_t count) {
      const auto w = static_cast<std::uint32_t>(width);
      const std::uint64_t pattern = code * kCopiesOfOne[w];
      const std::uint64_t total = Count + count * w;
      const std::uint64_t full = total >> 5;
      std::uint64_t word = Bits | (pattern << Count);
      *Out = LowBytesFirst(static_cast<std::uint32_t>(word));
      // Where in the pattern the next word starts: (32 - Count) mod width,
      // and then 32 mod width further on each word.
      std::uint32_t offset = kCopyOffsets[w][Count];
      const std::uint32_t step = kCopyOffsets[w][0];
      for (std::uint64_t j = 1; j <= full; ++j) {
        word = pattern >> offset;
        Out[j] = LowBytesFirst(static_cast<std::uint32_t>(word));
        offset += step;
        if (offset >= w) offset -= w;
      }
      Out += full;
      Count = total & 31;
      Bits = word & ((std::uint64_t{1} << Count) - 1);
    }
    // As Put, with a branch: cheaper where codes of one width come one by
    // one between other work, so that the word fills at a steady pace.
    void PutSteady(std::uint32_t code, int width) {
      Bits |= std::uint64_t{code} << Count;
      Count += static_cast<std::uint64_t>(width);
      if (Count >= 32) {
        *Out++ = LowBytesFirst(static_cast<std::uint32_t>(Bits));
        Bits >>= 32;
        Count -= 32;
      }
    }
  };
  static constexpr std::ptrdiff_t kMaxTake = 2048;
  // For each width w and count c of pending bits, (32 - c) mod w.
  static constexpr std::array<std::array<std::uint8_t, 32>, 13> kCopyOffsets = [] {
    std::array<std::array<std::uint8_t, 32>, 13> offsets{};
    for (std::uint32_t w = 1; w <= 12; ++w)
      for (std::uint32_t c = 0; c < 32; ++c) offsets[w][c] = static_cast<std::uint8_t>((32 - c) % w);
    return offsets;
  }();
  // For each width, as many copies of 1 as fit in 64 bits.
  static constexpr std::array<std::uint64_t, 13> kCopiesOfOne = [] {
    std::array<std::uint64_t, 13> ones{};
    for (std::uint32_t w = 1; w <= 12; ++w)
      for (std::uint32_t i = 0; (i + 1) * w <= 64; ++i) ones[w] |= std::uint64_t{1} << (i * w);
    return ones;
  }();

  explicit TCodePacker(TGIFWriter& writer) : writer_(writer) { cursor_.Out = buffer_.data(); }

  void Put(std::uint32_t code, int width) {
    cursor_.Put(code, width);
    if (cursor_.Out >= RoomEnd()) Drain();
  }
  TCursor Take() {
    if (cursor_.Out >= RoomEnd()) Drain();
    return cursor_;
  }
  void Give(const TCursor& cursor) { cursor_ = cursor; }
  // Where a cursor has written all it may: Give it back and Take it again.
  const std::uint32_t* RoomEnd() const { return buffer_.data() + kMaxTake; }

  // The whole pending bytes go to the writer; with pad the last bits too,
  // filled up with zero bits to a whole byte.
  void Flush(bool pad) {
    auto* tail = reinterpret_cast<std::uint8_t*>(cursor_.Out);
    while (cursor_.Count >= 8 || (pad && cursor_.Count > 0)) {
      *tail++ = static_cast<std::uint8_t>(cursor_.Bits);
      cursor_.Bits >>= 8;
      cursor_.Count = cursor_.Count > 8 ? cursor_.Count - 8 : 0;
    }
    writer_.Write(buffer_.data(), tail - reinterpret_cast<std::uint8_t*>(buffer_.data()));
    cursor_.Out = buffer_.data();
  }

 private:
  // A word whose bytes lie in memory lowest first.
  static std::uint32_t LowBytesFirst(std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
      return word;
    } else {
      return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
    }
  }

  void Drain() {
    writer_.Write(buffer_.data(), 4 * (cursor_.Out - buffer_.data()));
    cursor_.Out = buffer_.data();
  }

  TGIFWriter& writer_;
  TCursor cursor_;
  // Twice what a cursor may write, and room for the last bytes of Flush.
  std::array<std::uint32_t, 2 * kMaxTake + 2> buffer_;
};

}  // namespace pixolo
