/*
 * Refills the bit buffer with the next data sub-block, moving the last two bytes of the old one to
 * the front so that a code may span both.
 */
#include "gif/model/LZWBitReader.h"

#include "gif/model/GIFMessages.h"

namespace pixolo::lzw_detail {

bool BitReader::NextSubBlock() {
  if (dataEnded_) {
    if (bitPos_ >= bitEnd_) warn_(gifmsg::sBitBufferUnderrun);
    return false;
  }
  buffer_[0] = buffer_[static_cast<std::size_t>(blockEnd_ - 2)];
  buffer_[1] = buffer_[static_cast<std::size_t>(blockEnd_ - 1)];
  std::uint8_t count = 0;
  if (!source_.ReadByte(count)) return false;
  int n = count;
  if (n == 0) {
    dataEnded_ = true;
  } else {
    if (source_.BytesLeft() < n) {
      warn_(gifmsg::sPrematureEnd);
      n = static_cast<int>(source_.BytesLeft());
    }
    if (n != 0) source_.ReadExact(buffer_.data() + 2, n);
  }
  blockEnd_ = 2 + n;
  // Keeps the unread bits in reach: with 5 left over, the position becomes 16 - 5 = 11.
  bitPos_ = bitPos_ - bitEnd_ + 16;
  bitEnd_ = 8 * (2 + n);
  return true;
}

}  // namespace pixolo::lzw_detail
