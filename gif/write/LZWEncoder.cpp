#include "gif/write/LZWEncoder.h"

#include "gif/write/LZWStringTable.h"
#include "gif/write/PixelScan.h"

namespace pixolo {

namespace {

constexpr std::uint32_t kFreeKey = 0xFFFFF;
// The first code never assigned: when the next string would get it, a clear
// code comes instead.
constexpr std::uint32_t kLastCode = 4095;
// Pixels coded between two looks at the packer's room: each writes at most a
// code and a clear code, 24 bits, less than a word.
constexpr std::ptrdiff_t kChunk = TCodePacker::kMaxTake;

std::uint32_t WidestCode(int width) {
  return width == 12 ? 4096 : (1u << width) - 1;
}

// Eight more copies of pixel follow at at: a run worth coding a string at a
// time (shorter ones cost more to set up than they save).
bool RunAhead(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t pixel) {
  if (end - at < 8) return false;
  std::uint64_t next;
  std::memcpy(&next, at, 8);
  return next == pixel * 0x0101010101010101u;
}

}  // namespace

void THashTable::Reset() {
  Slots.fill(0xFFFFFFFFu);
}

int THashTable::NextProbe(int slot) {
  const int step = slot == 0 ? 1 : kSlots - slot;
  const int next = slot - step;
  return next < 0 ? next + kSlots : next;
}

void THashTable::Store(std::uint32_t key, int code) {
  int slot = HashOf(key);
  while ((Slots[static_cast<std::size_t>(slot)] >> 12) != kFreeKey) slot = NextProbe(slot);
  Slots[static_cast<std::size_t>(slot)] = (key << 12) | (static_cast<std::uint32_t>(code) & 0xFFF);
}

int THashTable::Find(std::uint32_t key) const {
  int slot = HashOf(key);
  for (;;) {
    const std::uint32_t entry = Slots[static_cast<std::size_t>(slot)];
    if ((entry >> 12) == kFreeKey) return -1;
    if ((entry >> 12) == key) return static_cast<int>(entry & 0xFFF);
    slot = NextProbe(slot);
  }
}

void TLZWEncoder::PutCode(int code) {
  TGIFEncoder::PutCode(code);
  // In step with a decoder: the width grows right after the first code
  // written while the next entry is 2^CodeWidth, and stays at 12.
  if (NextFree > TopCode || JustCleared) {
    if (JustCleared) {
      CodeWidth = StartWidth;
      TopCode = LargestCode(StartWidth);
      JustCleared = false;
    } else {
      ++CodeWidth;
      TopCode = static_cast<std::int16_t>(WidestCode(CodeWidth));
    }
  }
}

void TLZWEncoder::EmitClear() {
  TGIFEncoder::EmitClear();
  Strings->Clear(static_cast<std::uint32_t>(FirstFree), NextFree);
  NextFree = static_cast<std::uint16_t>(FirstFree);
}

void TLZWEncoder::EncodePixels() {
  TLZWStringTable::TLease strings;
  Strings = &*strings;
  NextFree = static_cast<std::uint16_t>(FirstFree);
  // The table goes back to the thread as empty as it came.
  struct Emptier {
    TLZWEncoder& encoder;
    ~Emptier() {
      encoder.Strings->Clear(static_cast<std::uint32_t>(encoder.FirstFree), encoder.NextFree);
      encoder.Strings = nullptr;
    }
  } emptier{*this};
  EmitClear();
  bool started = false;
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  while (NextSpan(begin, end)) {
    const std::uint8_t* colours = ColoursEnd(begin, end);
    if (!started && begin < colours) {
      Current = *begin++;
      started = true;
    }
    if (begin < colours) EncodeSpan(begin, colours);
    if (colours != end) RaiseColourError();
  }
  PutCode(Current);
}

// The pixel loop keeps everything in registers: the table is read once per
// pixel and written once per new string; codes go through a packer cursor.
// What happens seldom (the width grows, the table is full, a long run
// begins) leaves the loop and is done outside it.
void TLZWEncoder::EncodeSpan(const std::uint8_t* at, const std::uint8_t* end) {
  std::uint16_t* const entries = Strings->Entries();
  std::uint32_t* const slotOfCode = Strings->SlotOfCode();
  const std::uint16_t* const* const rows = Strings->Rows();
  std::uint32_t current = Current;
  std::uint32_t nextFree = NextFree;
  int width = CodeWidth;
  // The count of strings at which the width grows, or at width 12 the table
  // is full and a clear code comes instead of the next string.
  const auto seldomAt = [](int bits, std::int16_t topCode) {
    return bits < 12 ? static_cast<std::uint32_t>(topCode) + 1 : kLastCode;
  };
  std::uint32_t seldom = seldomAt(width, TopCode);
  while (at < end) {
    const std::uint8_t* const chunkEnd = end - at > kChunk ? at + kChunk : end;
    // Taking the cursor may write to the stream, which may fail: the table
    // must know then which entries to take out again.
    NextFree = static_cast<std::uint16_t>(nextFree);
    TCodePacker::TCursor codes = Codes->Take();
    std::uint32_t slot = 0;
    bool full = false;
    bool runAhead = false;
    while (at < chunkEnd) {
      const std::uint32_t pixel = *at++;
      // The row's address is loaded apart from the chain of lookups, so that
      // the lookup is a single load from it: only its latency is on the chain.
      if (const std::uint32_t found = rows[pixel][current]; found != 0) {
        current = found;
        continue;
      }
      slot = TLZWStringTable::Slot(current, pixel);
      codes.Put(current, width);
      current = pixel;
      if (nextFree >= seldom) {
        full = true;
        break;
      }
      entries[slot] = static_cast<std::uint16_t>(nextFree);
      slotOfCode[nextFree++] = slot;
      if (RunAhead(at, chunkEnd, pixel)) {
        runAhead = true;
        break;
      }
    }
    if (full) {
      if (width < 12) {
        TopCode = static_cast<std::int16_t>(WidestCode(++width));
        entries[slot] = static_cast<std::uint16_t>(nextFree);
        slotOfCode[nextFree++] = slot;
      } else {
        codes.Put(static_cast<std::uint32_t>(ClearCode), width);
        width = StartWidth;
        TopCode = LargestCode(width);
        Strings->Clear(static_cast<std::uint32_t>(FirstFree), nextFree);
        nextFree = static_cast<std::uint32_t>(FirstFree);
      }
      seldom = seldomAt(width, TopCode);
      runAhead = RunAhead(at, chunkEnd, current);
    }
    Codes->Give(codes);
    if (runAhead) {
      Current = static_cast<std::uint16_t>(current);
      NextFree = static_cast<std::uint16_t>(nextFree);
      CodeWidth = width;
      at = EncodeRun(static_cast<std::uint8_t>(current), at, end);
      current = Current;
      nextFree = NextFree;
      width = CodeWidth;
      seldom = seldomAt(width, TopCode);
    }
  }
  Current = static_cast<std::uint16_t>(current);
  NextFree = static_cast<std::uint16_t>(nextFree);
  CodeWidth = width;
}

// Greedy LZW over a run of n copies: the string grows through the runs the
// table holds (v, vv, vvv ... up to the longest); when the run goes on
// beyond the longest, that one is written, the next longer one becomes a new
// string, and the next copy starts over. The chain gives each of those codes
// at once, so the cost is one step per code instead of one per pixel.
const std::uint8_t* TLZWEncoder::EncodeRun(std::uint8_t value, const std::uint8_t* at,
                                           const std::uint8_t* end) {
  const std::size_t run = RunLength(at, end, value);
  const std::uint16_t* const entries = Strings->Entries();
  TLZWStringTable::TRunChain* chain = &Strings->ChainOf(value);
  // Runs the pixel loop has added to the table since the chain was built,
  // as far as this run needs them.
  while (chain->Longest <= run) {
    const std::uint16_t longer = entries[TLZWStringTable::Slot(chain->Codes[chain->Longest], value)];
    if (longer == 0) break;
    chain->Codes[++chain->Longest] = longer;
  }
  // The current string is length copies, rest more are still to be read.
  std::size_t length = 1;
  std::size_t rest = run;
  while (length + rest > chain->Longest) {
    const std::uint32_t longest = chain->Longest;
    rest -= longest - length + 1;
    const std::uint16_t code = chain->Codes[longest];
    PutCode(code);
    if (NextFree >= kLastCode) {
      EmitClear();
      chain = &Strings->ChainOf(value);
    } else {
      Strings->Store(TLZWStringTable::Slot(code, value), NextFree);
      chain->Codes[longest + 1] = NextFree++;
      chain->Longest = longest + 1;
    }
    length = 1;
  }
  Current = chain->Codes[length + rest];
  return at + run;
}

}  // namespace pixolo
