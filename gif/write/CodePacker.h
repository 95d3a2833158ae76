// Packs codes least significant bit first, as GIF image data holds them, into
// whole bytes, and hands those to the sub-block writer some kilobytes at a
// time. Codes are at most 12 bits wide: a 64-bit accumulator takes them until
// 32 bits are pending and then lets four bytes go at once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gif/write/GIFWriter.h"

namespace pixolo {

class TCodePacker {
 public:
  // The low four bytes of bits, lowest first.
  static void StoreLow32(std::uint8_t* out, std::uint64_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
      const auto low = static_cast<std::uint32_t>(bits);
      std::memcpy(out, &low, 4);
    } else {
      for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }

  // The packer's state, for a loop that keeps it in registers between Take
  // and Give and writes at most kMaxTake bytes meanwhile.
  struct TCursor {
    std::uint64_t Bits = 0;       // pending bits, the first code's lowest
    int Count = 0;                // how many of them
    std::uint8_t* Out = nullptr;  // where the next whole bytes go

    // code must fit in width bits.
    void Put(std::uint32_t code, int width) {
      Bits |= std::uint64_t{code} << Count;
      Count += width;
      if (Count >= 32) {
        StoreLow32(Out, Bits);
        Out += 4;
        Bits >>= 32;
        Count -= 32;
      }
    }
  };
  static constexpr std::ptrdiff_t kMaxTake = 8192;

  explicit TCodePacker(TGIFWriter& writer) : writer_(writer) { cursor_.Out = buffer_.data(); }

  void Put(std::uint32_t code, int width) {
    cursor_.Put(code, width);
    if (cursor_.Out - buffer_.data() >= kMaxTake) Drain();
  }
  TCursor Take() {
    if (cursor_.Out - buffer_.data() >= kMaxTake) Drain();
    return cursor_;
  }
  void Give(const TCursor& cursor) { cursor_ = cursor; }

  // The whole pending bytes go to the writer; with pad the last bits too,
  // filled up with zero bits to a whole byte.
  void Flush(bool pad) {
    while (cursor_.Count >= 8 || (pad && cursor_.Count > 0)) {
      *cursor_.Out++ = static_cast<std::uint8_t>(cursor_.Bits);
      cursor_.Bits >>= 8;
      cursor_.Count = cursor_.Count > 8 ? cursor_.Count - 8 : 0;
    }
    Drain();
  }

 private:
  void Drain() {
    writer_.Write(buffer_.data(), cursor_.Out - buffer_.data());
    cursor_.Out = buffer_.data();
  }

  TGIFWriter& writer_;
  TCursor cursor_;
  // Twice what a cursor may write, and room for the last four-byte store.
  std::array<std::uint8_t, 2 * kMaxTake + 8> buffer_;
};

}  // namespace pixolo
