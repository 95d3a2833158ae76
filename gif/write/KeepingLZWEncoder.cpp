#include "gif/write/KeepingLZWEncoder.h"

#include "gif/write/LZWStringTable.h"

namespace pixolo {

namespace {

constexpr int kTableSize = 4096;

}  // namespace

void TKeepingLZWEncoder::PutCode(int code) {
  TGIFEncoder::PutCode(code);
  // In step with a decoder: the width grows right after the first code
  // written while the next entry is 2^CodeWidth, and stays at 12.
  if (nextFree_ > TopCode || JustCleared) {
    if (JustCleared) {
      CodeWidth = StartWidth;
      TopCode = LargestCode(StartWidth);
      JustCleared = false;
    } else if (CodeWidth < 12) {
      ++CodeWidth;
      TopCode = static_cast<std::int16_t>(CodeWidth == 12 ? kTableSize : (1 << CodeWidth) - 1);
    }
  }
}

void TKeepingLZWEncoder::EmitClear() {
  TGIFEncoder::EmitClear();
  ResetTable();
}

void TKeepingLZWEncoder::ResetTable() {
  table_->Clear(static_cast<std::uint32_t>(FirstFree), static_cast<std::uint32_t>(nextFree_));
  nextFree_ = FirstFree;
  watch_.Reset();
}

// The current string ended before pixel: its code, then the entry it and
// the pixel make, or, with the table full, a clear when the watch asks.
void TKeepingLZWEncoder::EndString(int pixel, std::int64_t length) {
  PutCode(current_);
  const bool full = nextFree_ >= kTableSize;
  if (!full) {
    const auto p = static_cast<std::uint32_t>(pixel);
    table_->Store(TLZWStringTable::Slot(static_cast<std::uint32_t>(current_), p), p,
                  static_cast<std::uint32_t>(nextFree_));
    ++nextFree_;
  }
  if (watch_.ClearAfter(length, full)) EmitClear();
  current_ = pixel;
}

void TKeepingLZWEncoder::EncodePixels() {
  // The encoder's kind of table, leased empty and given back empty.
  TLZWStringTable::TLease lease;
  table_ = &*lease;
  struct Emptier {
    TKeepingLZWEncoder& encoder;
    ~Emptier() {
      encoder.table_->Clear(static_cast<std::uint32_t>(encoder.FirstFree),
                            static_cast<std::uint32_t>(encoder.nextFree_));
    }
  } emptier{*this};
  nextFree_ = FirstFree;
  EmitClear();
  bool started = false;
  std::int64_t length = 0;
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  const std::uint16_t* const strings = table_->Entries();
  while (NextSpan(begin, end)) {
    const std::uint8_t* colours = ColoursEnd(begin, end);
    const std::uint8_t* at = begin;
    if (!started && at < colours) {
      current_ = *at++;
      length = 1;
      started = true;
    }
    // The string in a register while it grows; the member only where a code goes out.
    int current = current_;
    for (; at < colours; ++at) {
      const int pixel = *at;
      const std::uint16_t found = strings[TLZWStringTable::Slot(static_cast<std::uint32_t>(current),
                                                                static_cast<std::uint32_t>(pixel))];
      if (found != 0) {
        current = static_cast<int>(TLZWStringTable::CodeOf(found, static_cast<std::uint32_t>(pixel)));
        ++length;
        continue;
      }
      current_ = current;
      EndString(pixel, length);
      current = current_;
      length = 1;
    }
    current_ = current;
    if (colours != end) RaiseColourError();
  }
  PutCode(current_);
}

}  // namespace pixolo
