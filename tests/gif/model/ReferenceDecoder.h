// The image data decoder exactly as its algorithm is written down: one pixel
// at a time through the pixel stack, codes gathered from the 258-byte bit
// buffer, every stream step a call on the stream. It serves as the oracle for
// the fast decoder: same pixels, same warnings in the same order, same stream
// position, same failure. It includes the three rules the library adds where
// the classic decoder has a fault (minimum code sizes above 11 refused, a
// looping chain stopped at the stack's end, nothing read after an end code
// that already skipped to behind the terminator).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "toolkit/Streams.h"

namespace pixolo::test {

// Decode pulls each pixel from NextPixel, which pops the stack or has DecodeString expand the next
// code onto it, while FetchCode refills the bit buffer block by block. Negative results end the
// picture: -1 when the data ran out, -2 after an end code. Decode does not reset the bit position
// or the three flags, so an object serves for one image.
class ReferenceDecoder {
 public:
  ReferenceDecoder(TStream& stream, std::vector<std::string>& warnings) : s_(stream), warnings_(warnings) {}

  // Decodes into pixels (width x height, filled with fill first).
  void Decode(std::vector<std::uint8_t>& pixels, int width, int height, bool interlaced, std::uint8_t fill) {
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    std::uint8_t m = 0;
    if (s_.Read(&m, 1) != 1) return;
    // With 11 the clear code is 2048 and codes start 12 bits wide; 12 would put the clear code at
    // 4096, behind the end of the tables.
    if (m > 11) RaiseGIFError(FailureKind::GIFInvalidData);
    minCodeSize_ = m;
    codeWidth_ = m + 1;
    clearCode_ = 1 << m;
    endCode_ = clearCode_ + 1;
    widthLimit_ = 2 * clearCode_;
    nextFree_ = clearCode_ + 2;
    std::optional<FailureKind> failure;
    try {
      Fill(pixels, width, height, interlaced);
    } catch (const GIFException& e) {
      failure = e.Kind();
    }
    // One more pixel is asked for even after a full picture or a failure, because that call
    // normally meets the end code and moves the stream behind the data. A failure here replaces
    // the one held from Fill.
    try {
      (void)NextPixel();
    } catch (const GIFException& e) {
      failure = e.Kind();
    }
    if (failure) RaiseGIFError(*failure);
  }

 private:
  void Fill(std::vector<std::uint8_t>& pixels, int width, int height, bool interlaced) {
    if (!interlaced) {
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int v = NextPixel();
        if (v < 0) return;
        pixels[i] = static_cast<std::uint8_t>(v);
      }
      return;
    }
    int row = 0, step = 8, pass = 0;
    for (int done = 0; done < height; ++done) {
      for (int x = 0; x < width; ++x) {
        const int v = NextPixel();
        if (v < 0) return;
        pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
      }
      row += step;
      // With height 10 the rows come as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A low picture
      // can skip a pass, hence the loop: with height 3, row 8 leads to 4, still outside, and then
      // to 2.
      while (row >= height) {
        if (pass > 0) step /= 2;
        ++pass;
        row = step / 2;
      }
    }
  }

  void Warn(const char* message) { warnings_.emplace_back(message); }

  int FetchCode(int w) {
    // The first code is a made-up clear code, so the tables are set up on the same path as for one
    // in the data.
    if (firstCall_) {
      firstCall_ = false;
      return clearCode_;
    }
    if (bitPos_ + w >= bitEnd_) {
      if (dataEnded_) {
        if (bitPos_ >= bitEnd_) Warn(gifmsg::sBitBufferUnderrun);
        return -1;
      }
      // The last two bytes move to the front before the new block overwrites them, as a code can
      // span two blocks. Bit position 52 of 56 becomes 52 - 56 + 16 = 12, the same bit in its new
      // place.
      buffer_[0] = buffer_[static_cast<std::size_t>(blockEnd_ - 2)];
      buffer_[1] = buffer_[static_cast<std::size_t>(blockEnd_ - 1)];
      std::uint8_t count = 0;
      if (s_.Read(&count, 1) != 1) return -1;
      int n = count;
      if (n == 0) {
        dataEnded_ = true;
      } else {
        const std::int64_t left = s_.Size() - s_.Position();
        if (left < n) {
          Warn(gifmsg::sPrematureEnd);
          n = static_cast<int>(std::max<std::int64_t>(left, 0));
        }
        if (n != 0) ReadExact(s_, buffer_.data() + 2, n);
      }
      blockEnd_ = 2 + n;
      bitPos_ = bitPos_ - bitEnd_ + 16;
      bitEnd_ = 8 * (2 + n);
    }
    const int first = bitPos_ / 8;
    const int last = (bitPos_ + w) / 8;
    std::uint32_t v = buffer_[static_cast<std::size_t>(first)];
    if (last >= first + 1) v |= static_cast<std::uint32_t>(buffer_[static_cast<std::size_t>(first + 1)]) << 8;
    if (last >= first + 2)
      v |= static_cast<std::uint32_t>(buffer_[static_cast<std::size_t>(first + 2)]) << 16;
    // With bitPos_ 22 and w 3, the code is the top two bits of buffer_[2] and, above them, the
    // lowest bit of buffer_[3].
    const int code = static_cast<int>((v >> (bitPos_ % 8)) & ((1u << w) - 1));
    bitPos_ += w;
    return code;
  }

  void Push(int v) {
    // DecodeString itself catches only an entry that names itself; a longer loop runs until the
    // 8192 places are full.
    if (top_ == static_cast<int>(stack_.size())) RaiseGIFError(FailureKind::GIFCircularTableEntry);
    stack_[static_cast<std::size_t>(top_++)] = v;
  }

  int DecodeString() {
    int code = FetchCode(codeWidth_);
    if (code < 0) return code;
    if (code == clearCode_) {
      for (int i = 0; i < 4096; ++i) {
        prefix_[static_cast<std::size_t>(i)] = 0;
        suffix_[static_cast<std::size_t>(i)] = i < clearCode_ ? i : 0;
      }
      codeWidth_ = minCodeSize_ + 1;
      widthLimit_ = 2 * clearCode_;
      nextFree_ = clearCode_ + 2;
      top_ = 0;
      int c;
      // The first code after a clear makes no table entry, because there is no string before it to
      // extend.
      do {
        c = FetchCode(codeWidth_);
        firstPixel_ = c;
        prevCode_ = c;
      } while (c == clearCode_);
      return c;
    }
    if (code == endCode_) {
      // Once the zero count has been read, the stream already stands behind the data, and another
      // read would eat into what follows.
      if (dataEnded_) return -2;
      std::uint8_t count = 0;
      while (s_.Read(&count, 1) == 1 && count != 0) s_.Seek(count, TSeekOrigin::soCurrent);
      endSkipped_ = true;
      return -2;
    }
    const int incode = code;
    // A code not yet in the table means the previous string plus that string's first pixel. With
    // minimum size 2, codes 1 and then 6, the first free entry, give three pixels of 1 in all.
    if (code >= nextFree_) {
      Push(firstPixel_);
      code = prevCode_;
    }
    while (code >= clearCode_) {
      Push(suffix_[static_cast<std::size_t>(code)]);
      if (prefix_[static_cast<std::size_t>(code)] == code) RaiseGIFError(FailureKind::GIFCircularTableEntry);
      code = prefix_[static_cast<std::size_t>(code)];
    }
    firstPixel_ = suffix_[static_cast<std::size_t>(code)];
    Push(firstPixel_);
    if (nextFree_ <= 4095) {
      prefix_[static_cast<std::size_t>(nextFree_)] = prevCode_;
      suffix_[static_cast<std::size_t>(nextFree_)] = firstPixel_;
      ++nextFree_;
      // With minimum size 2, storing entry 7 raises nextFree_ to 8, and codes grow from 3 to 4
      // bits. At limit 4096 the width stays at 12.
      if (nextFree_ >= widthLimit_ && widthLimit_ <= 4095) {
        widthLimit_ *= 2;
        ++codeWidth_;
      }
    }
    prevCode_ = incode;
    // The chain was pushed last pixel first, so the top is the string's first pixel; NextPixel
    // pops the rest on later calls.
    return stack_[static_cast<std::size_t>(--top_)];
  }

  int NextPixel() {
    if (top_ > 0) return stack_[static_cast<std::size_t>(--top_)];
    if (endSkipped_) return -2;
    return DecodeString();
  }

  TStream& s_;
  std::vector<std::string>& warnings_;
  int minCodeSize_ = 0, codeWidth_ = 0, clearCode_ = 0, endCode_ = 0, widthLimit_ = 0, nextFree_ = 0;
  int firstPixel_ = 0, prevCode_ = 0;
  std::array<int, 4096> prefix_{};
  std::array<int, 4096> suffix_{};
  std::array<int, 8192> stack_{};
  int top_ = 0;
  std::array<std::uint8_t, 262> buffer_{};
  // blockEnd_ counts bytes, the other two bits. It starts at 2 so that the first refill copies its
  // two carried bytes from valid indexes.
  int bitPos_ = 0, bitEnd_ = 0, blockEnd_ = 2;
  bool dataEnded_ = false, firstCall_ = true, endSkipped_ = false;
};

}  // namespace pixolo::test
