#include "gif/model/LZWDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/LZWBitReader.h"
#include "gif/model/LZWDataSource.h"
#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWDeinterlace.h"
#include "toolkit/Streams.h"

namespace pixolo {

using namespace lzw_detail;

namespace {

Workspace& ThreadWorkspace() {
  thread_local std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>();
  return *workspace;
}

class Decoder {
 public:
  Decoder(Workspace& ws, DataSource& source, const TLZWDecoder::TWarningSink& warn, std::uint8_t* out,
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
  void FillFrame() {
    while (pos_ < total_) {
      if (!exact_) RunFast();
      if (pos_ >= total_ || !Step()) return;
    }
  }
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

template <bool kGrowing>
void FastCursor::Run(std::uint32_t bitLimit) {
  Workspace& ws = *Ws;
  const std::uint8_t* const bits = ws.BitBuffer.data();
  const std::uint8_t* const fastEnd = FastEnd;
  const std::uint32_t width = Width;
  const std::uint32_t mask = (1u << width) - 1;
  std::uint8_t* dst = Dst;
  std::uint32_t bitPos = BitPos;
  std::uint32_t nextFree = NextFree;
  // The entry the next code defines is known once the string before it is
  // written: it goes into the table at once, and the next code only counts
  // it. (While the table is full, the last code and length stand in.)
  std::uint32_t lastCode = PrevCode;
  std::uint32_t lastLen = PrevLen;
  if constexpr (kGrowing) AddEntry(ws, nextFree, PrevPtr, PrevLen + 1, PrevCode);
  // The string of `code` is in place.
  const auto advance = [&](std::uint32_t code, std::uint32_t len) {
    bitPos += width;
    if constexpr (kGrowing) {
      AddEntry(ws, ++nextFree, dst, len + 1, code);
    } else {
      lastCode = code;
      lastLen = len;
    }
    dst += len;
  };
  // A code whose string fits one copy; false for any other.
  const auto takeShort = [&](std::uint32_t code) {
    // (A full table has every code of 12 bits.)
    if (kGrowing && code >= nextFree) return false;
    const std::uint32_t len = ws.Lengths[code];
    // Also a clear or end code.
    if (len > kCopySlack) return false;
    Copy16(dst, ws.Starts[code]);
    advance(code, len);
    return true;
  };
  while (dst <= fastEnd) {
    // Short strings, two codes from one read (at most 7 + 2 * 12 bits of
    // it), for as many codes as the frame has room for 16 bytes each.
    const auto room = static_cast<std::uint64_t>(fastEnd - dst) / kCopySlack + 1;
    const auto limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(bitLimit, bitPos + room * width));
    while (bitPos + width < limit) {
      const std::uint64_t bitsHere = Load64(bits + (bitPos >> 3)) >> (bitPos & 7);
      if (!takeShort(static_cast<std::uint32_t>(bitsHere) & mask) ||
          !takeShort(static_cast<std::uint32_t>(bitsHere >> width) & mask)) {
        break;
      }
    }
    // Then one code of any kind: a long string, the entry being defined (the
    // last string and its own first pixel, which lands where the copy read
    // the byte after that string), or one more short string.
    if (bitPos >= bitLimit || dst > fastEnd) break;
    const auto code = static_cast<std::uint32_t>(Load64(bits + (bitPos >> 3)) >> (bitPos & 7)) & mask;
    if (kGrowing && code > nextFree) break;
    const std::uint32_t len = ws.Lengths[code];
    // Also a clear or end code.
    if (len > static_cast<std::uint64_t>(fastEnd - dst) + kCopySlack) break;
    const std::uint8_t* const from = ws.Starts[code];
    if (len <= kCopySlack) {
      Copy16(dst, from);
    } else if (len <= kLongCopy) {
      CopyLong(dst, from, len);
    } else {
      // (The source of the entry being defined ends on the first byte
      // written, which is put right below.)
      std::memmove(dst, from, len);
    }
    if (kGrowing && code == nextFree) dst[len - 1] = from[0];
    advance(code, len);
  }
  if constexpr (kGrowing) {
    lastCode = ws.Prefix[nextFree];
    lastLen = ws.Lengths[nextFree] - 1;
  }
  Dst = dst;
  BitPos = bitPos;
  NextFree = nextFree;
  PrevCode = lastCode;
  PrevLen = lastLen;
  PrevPtr = dst - lastLen;
}

// The common case, kept in registers, between the checks of where the
// buffered bits and the current width end.
void Decoder::RunFast() {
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

// One code, with every rule. False when the data ended (no more bits, or the
// end code).
bool Decoder::Step() {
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

int Decoder::HandleClear() {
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

void Decoder::HandleEnd() {
  if (bits_.DataEnded()) return;
  std::uint8_t count = 0;
  while (source_.ReadByte(count) && count != 0) source_.Skip(count);
  endSkipped_ = true;
}

void Decoder::EnterExact() {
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
int Decoder::ExactString(int code) {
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

void Decoder::ExtraRequest() {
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

}  // namespace

void TLZWDecoder::Decode(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                         std::uint8_t fill, const TWarningSink& warn, bool pixelsAreZero) {
  Workspace& ws = ThreadWorkspace();
  const std::int64_t total = pixels != nullptr ? static_cast<std::int64_t>(width) * height : 0;
  DataSource source(stream, ws.Chunk.data());
  Decoder decoder(ws, source, warn, pixels, total);
  std::exception_ptr failure;
  bool started = false;
  try {
    std::uint8_t minCodeSize = 0;
    if (source.ReadByte(minCodeSize)) {
      if (minCodeSize > kMaxMinCodeSize) RaiseGIFError(FailureKind::GIFInvalidData);
      decoder.Start(minCodeSize);
      started = true;
      decoder.FillFrame();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // As in the classic decoder, the one further request is made also while a
  // failure passes through, and a failure of its own replaces that one.
  if (started) {
    try {
      decoder.ExtraRequest();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Everything the data did not reach (and the slack of the last copy) gets
  // the fill value; only then do interlaced rows move to their places. A
  // zeroed buffer and a fill of 0 need only the slack cleared: the pages the
  // data never reached stay untouched, so a huge frame without data costs
  // no memory. Nor do rows all alike need moving.
  const std::int64_t written = decoder.Written();
  if (total > 0) {
    const std::int64_t end =
        fill == 0 && pixelsAreZero ? std::min<std::int64_t>(total, written + kCopySlack) : total;
    std::fill(pixels + written, pixels + end, fill);
  }
  if (interlaced && written > 0) Deinterlace(pixels, width, height, ws);
  source.Finish();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pixolo
