// The classic step decoder's rules beyond Step (see LZWClassicDecoder.h).
#include "gif/model/LZWClassicDecoder.h"

#include <cstdint>

#include "gif/model/GIFException.h"
#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWFrameDecoder.h"

namespace pixolo::lzw_detail {

int FrameDecoder::HandleClear() {
  codeWidth_ = minCodeSize_ + 1;
  widthLimit_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;
  stackTop_ = 0;
  exact_ = false;
  int code;
  do {
    code = FetchCode(codeWidth_);
  } while (code == clearCode_);
  firstPixel_ = code;
  prevCode_ = code;
  return code;
}

void FrameDecoder::HandleEnd() {
  if (bits_.DataEnded()) return;
  std::uint8_t count = 0;
  while (source_.ReadByte(count) && count != 0) source_.Skip(count);
  endSkipped_ = true;
}

void FrameDecoder::EnterExact() {
  // The classic table: literals are themselves, entries made so far have the
  // last byte of their string as suffix, and everything not assigned since
  // the last clear reads as empty.
  for (int i = 0; i < kTableSize; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (i < clearCode_) {
      ws_.Prefix[at] = 0;
      ws_.Suffix[at] = static_cast<std::uint8_t>(i);
    } else if (i >= clearCode_ + 2 && i < nextFree_) {
      ws_.Suffix[at] = ws_.Starts[at][ws_.Lengths[at] - 1];
    } else {
      ws_.Prefix[at] = 0;
      ws_.Suffix[at] = 0;
    }
  }
  firstPixel_ = *prevPtr_;
  exact_ = true;
}

// The classic decoding of one code: the string goes onto the pixel stack, last
// pixel at the bottom, and its first pixel is answered.
int FrameDecoder::ExactString(int code) {
  const int incode = code;
  if (code >= nextFree_) {
    Push(firstPixel_);
    code = prevCode_;
  }
  while (code >= clearCode_) {
    Push(ws_.Suffix[static_cast<std::size_t>(code)]);
    if (ws_.Prefix[static_cast<std::size_t>(code)] == code) RaiseGIFError(FailureKind::GIFCircularTableEntry);
    code = ws_.Prefix[static_cast<std::size_t>(code)];
  }
  firstPixel_ = ws_.Suffix[static_cast<std::size_t>(code)];
  Push(firstPixel_);
  if (nextFree_ <= kMaxCode) {
    ws_.Prefix[static_cast<std::size_t>(nextFree_)] = static_cast<std::uint16_t>(prevCode_);
    ws_.Suffix[static_cast<std::size_t>(nextFree_)] = static_cast<std::uint8_t>(firstPixel_);
    GrowTable();
  }
  prevCode_ = incode;
  return ws_.Stack[static_cast<std::size_t>(--stackTop_)];
}

void FrameDecoder::ExtraRequest() {
  if (stackTop_ > 0) {
    --stackTop_;
    return;
  }
  if (leftover_ > 0) {
    --leftover_;
    return;
  }
  // The data already ended with its end code and the stream stands behind the
  // terminator: reading on would take the next block for image data.
  if (endSkipped_) return;
  const int code = FetchCode(codeWidth_);
  if (code < 0) return;
  if (code == clearCode_) {
    HandleClear();
  } else if (code == endCode_) {
    HandleEnd();
  } else if (exact_) {
    ExactString(code);
  }
  // Outside the classic walk every entry is a finite chain, so the walk the
  // classic decoder would make cannot fail and changes nothing that is kept.
}

}  // namespace pixolo::lzw_detail
