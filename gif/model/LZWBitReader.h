// Inside the LZW decoder (gif/model/LZWDecoder.h): the sub-block bit reader.
// Not part of the library's interface.
#pragma once

#include <array>
#include <cstdint>

#include "gif/model/LZWDataSource.h"
#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWDecoder.h"

namespace pixolo::lzw_detail {

// The codes of the image data, taken as the classic decoder takes them: from
// a bit buffer that holds one sub-block at a time, BitBuffer[0..1] carrying
// the last two bytes of the sub-block before, BitBuffer[2..] the current one.
// A code that ends exactly where the buffered bits end makes the reader fetch
// the next sub-block first.
class BitReader {
 public:
  BitReader(std::array<std::uint8_t, kBitBufferSize>& buffer, DataSource& source,
            const TLZWDecoder::TWarningSink& warn)
      : buffer_(buffer), source_(source), warn_(warn) {}

  // Empties the buffer before the first sub-block.
  void Start() { buffer_.fill(0); }

  // The next code of this width; -1 when the data has no more bits.
  int Fetch(int width) {
    if (bitPos_ + width >= bitEnd_ && !NextSubBlock()) return -1;
    const int code =
        static_cast<int>((Load64(buffer_.data() + (bitPos_ >> 3)) >> (bitPos_ & 7)) & ((1u << width) - 1));
    bitPos_ += width;
    return code;
  }

  // The terminator has been read.
  bool DataEnded() const { return dataEnded_; }

  // Where the next code starts and the buffered bits end, in bits from the
  // start of the buffer: the pixel loop takes codes straight from the buffer
  // while they end before the buffered bits do, and moves the start on.
  int BitPos() const { return bitPos_; }
  int BitEnd() const { return bitEnd_; }
  void SetBitPos(int bitPos) { bitPos_ = bitPos; }

 private:
  // Reads the next sub-block into the buffer, with the "Premature end of
  // data" and "Decoder bit buffer under-run" warnings. False when there is
  // none: the stream ended, or the terminator came before.
  bool NextSubBlock();

  std::array<std::uint8_t, kBitBufferSize>& buffer_;
  DataSource& source_;
  const TLZWDecoder::TWarningSink& warn_;
  int bitPos_ = 0;
  int bitEnd_ = 0;
  int blockEnd_ = 2;
  bool dataEnded_ = false;
};

}  // namespace pixolo::lzw_detail
