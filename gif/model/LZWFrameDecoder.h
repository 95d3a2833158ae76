// Inside the LZW decoder (gif/model/LZWDecoder.h): the decoder of one frame's
// codes, with the state its two ways of decoding share. Its operations are
// defined where they belong:
//   LZWTableDecoder.{h,cpp}    RunFast, the fast table decoder, and its pixel
//                              loop
//   LZWClassicDecoder.{h,cpp}  Step and the classic rules (clear, end, the
//                              classic walk through the pixel stack, the
//                              extra request)
//   LZWDecoder.cpp             FillFrame and the driver, TLZWDecoder::Decode
// Not part of the library's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/model/GIFException.h"
#include "gif/model/LZWBitReader.h"
#include "gif/model/LZWDataSource.h"
#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWDecoder.h"

namespace pixolo::lzw_detail {

class FrameDecoder {
 public:
  FrameDecoder(Workspace& ws, DataSource& source, const TLZWDecoder::TWarningSink& warn, std::uint8_t* out,
               std::int64_t total)
      : ws_(ws), source_(source), out_(out), total_(total), bits_(ws.BitBuffer, source, warn) {}

  void Start(int minCodeSize) {
    minCodeSize_ = minCodeSize;
    clearCode_ = 1 << minCodeSize;
    endCode_ = clearCode_ + 1;
    codeWidth_ = minCodeSize + 1;
    widthLimit_ = 2 * clearCode_;
    nextFree_ = clearCode_ + 2;
    // Literal entries never change; the clear and end entries stay empty.
    ws_.Lengths[static_cast<std::size_t>(clearCode_)] = kNoEntry;
    ws_.Lengths[static_cast<std::size_t>(endCode_)] = kNoEntry;
    for (int i = 0; i < clearCode_; ++i) {
      const auto at = static_cast<std::size_t>(i);
      ws_.Literals[at] = static_cast<std::uint8_t>(i);
      ws_.Starts[at] = ws_.Literals.data() + i;
      ws_.Lengths[at] = 1;
    }
    bits_.Start();
    prevPtr_ = ws_.Literals.data();
  }

  // Fills the frame until it is full or the data ends (an end code, or no
  // more bits).
  void FillFrame();
  // The one further request after the frame, whose result is thrown away.
  void ExtraRequest();
  std::int64_t Written() const { return pos_; }

 private:
  int FetchCode(int width) {
    if (firstCall_) {
      firstCall_ = false;
      return clearCode_;
    }
    return bits_.Fetch(width);
  }

  void RunFast();
  bool Step();
  int HandleClear();
  void HandleEnd();
  void EnterExact();
  void Push(int pixel) {
    // Only a chain of entries that loops can fill the stack.
    if (stackTop_ == kStackSize) RaiseGIFError(FailureKind::GIFCircularTableEntry);
    ws_.Stack[static_cast<std::size_t>(stackTop_++)] = static_cast<std::uint8_t>(pixel);
  }
  int ExactString(int code);
  void GrowTable() {
    ++nextFree_;
    if (nextFree_ >= widthLimit_ && widthLimit_ <= kMaxCode) {
      widthLimit_ *= 2;
      ++codeWidth_;
    }
  }

  Workspace& ws_;
  DataSource& source_;
  std::uint8_t* out_;
  std::int64_t total_;
  std::int64_t pos_ = 0;

  int minCodeSize_ = 0;
  int clearCode_ = 0;
  int endCode_ = 0;
  int codeWidth_ = 0;
  int widthLimit_ = 0;
  int nextFree_ = 0;
  int prevCode_ = 0;
  // The string of prevCode_ as written: its first byte is the classic
  // decoder's FirstPixel.
  const std::uint8_t* prevPtr_ = nullptr;
  std::int64_t prevLen_ = 0;

  BitReader bits_;
  // The first request, answered with a clear code without reading bits.
  bool firstCall_ = true;

  // The table holds entries that refer forward or to themselves: decode by
  // walking prefixes through the pixel stack until the next clear.
  bool exact_ = false;
  int firstPixel_ = 0;  // the classic decoder's, while exact_
  int stackTop_ = 0;
  // Pixels of the last string that did not fit the frame (the classic pixel
  // stack's leftovers, outside the classic walk).
  std::int64_t leftover_ = 0;
  bool endSkipped_ = false;
};

}  // namespace pixolo::lzw_detail
