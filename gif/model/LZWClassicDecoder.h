// Inside the LZW decoder (gif/model/LZWDecoder.h): the classic step decoder,
// one code at a time with every rule of the classic decoder: the clear and
// end codes, the code after a clear, the classic walk through the pixel stack
// for tables that refer forward or to themselves, and the one extra request
// after the frame. Step is here; the rest is in LZWClassicDecoder.cpp. Not
// part of the library's interface.
#pragma once

#include <cstdint>

#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWFrameDecoder.h"

namespace pixolo::lzw_detail {

// One code, with every rule. False when the data ended (no more bits, or the
// end code). Inline: the frame loop calls it once a sub-block, as it does
// RunFast.
inline bool FrameDecoder::Step() {
  const int code = FetchCode(codeWidth_);
  if (code < 0) return false;
  if (code == clearCode_) {
    const int first = HandleClear();
    if (first < 0) return false;
    // The code after a clear is a pixel as it stands, even when it is no
    // literal; then later entries build on it and only the classic walk
    // gives their strings.
    out_[pos_] = static_cast<std::uint8_t>(first);
    prevPtr_ = out_ + pos_++;
    prevLen_ = 1;
    if (first >= clearCode_) EnterExact();
    return true;
  }
  if (code == endCode_) {
    HandleEnd();
    return false;
  }
  if (!exact_ && code > nextFree_) EnterExact();
  if (exact_) {
    out_[pos_++] = static_cast<std::uint8_t>(ExactString(code));
    while (stackTop_ > 0 && pos_ < total_) out_[pos_++] = ws_.Stack[static_cast<std::size_t>(--stackTop_)];
    return true;
  }
  std::int64_t length;
  if (code < nextFree_) {
    length = ws_.Lengths[static_cast<std::size_t>(code)];
    CopyString(out_, ws_.Starts[static_cast<std::size_t>(code)], pos_, length, total_);
  } else {
    // The entry being defined right now: the previous string and its own
    // first pixel.
    length = prevLen_ + 1;
    const std::uint8_t first = *prevPtr_;
    CopyString(out_, prevPtr_, pos_, prevLen_, total_);
    if (pos_ + prevLen_ < total_) out_[pos_ + prevLen_] = first;
  }
  if (nextFree_ <= kMaxCode) {
    AddEntry(ws_, static_cast<std::uint32_t>(nextFree_), prevPtr_, static_cast<std::uint32_t>(prevLen_ + 1),
             static_cast<std::uint32_t>(prevCode_));
    GrowTable();
  }
  prevCode_ = code;
  prevPtr_ = out_ + pos_;
  prevLen_ = length;
  if (length > total_ - pos_) {
    leftover_ = length - (total_ - pos_);
    pos_ = total_;
  } else {
    pos_ += length;
  }
  return true;
}

}  // namespace pixolo::lzw_detail
