#include "gif/write/LZWEncoder.h"

#include <algorithm>
#include <array>
#include <span>

#include "gif/write/LZWStringTable.h"
#include "gif/write/PixelScan.h"

namespace pixolo {

namespace {

// The first code never assigned: when the next string would get it, a clear
// code comes instead.
constexpr std::uint32_t kLastCode = 4095;
// Pixels coded between two looks at the packer's room: each writes at most a
// code and a clear code, 24 bits, less than a word.
constexpr std::ptrdiff_t kChunk = TCodePacker::kMaxTake;
// The most pixels coded right after a run by the loop with branches.
constexpr std::ptrdiff_t kBrief = 16;

std::uint32_t WidestCode(int width) {
  return width == 12 ? 4096 : (1u << width) - 1;
}

// The pixels a run must still have after its first for the run to be coded a
// string at a time. Shorter runs cost more to set up than they save: a
// cartoon's runs of 9 to 16 pixels code faster in the pixel loop, where the
// strings of their colour are at hand.
constexpr std::ptrdiff_t kRunAhead = 16;

// All ones where the pixel before at and the kRunAhead from at on are one
// value (a run begins at at - 1), else zero. kRunAhead pixels must follow at.
std::uint32_t RunGoesOn(const std::uint8_t* at) {
  static_assert(kRunAhead == 16, "one look at 16 pixel pairs");
  return 0u - static_cast<std::uint32_t>(SameAsNext16(at - 1) == 0xFFFF);
}

// kRunAhead more copies of the pixel just read follow at at, before end: a
// run worth coding a string at a time.
bool RunAhead(const std::uint8_t* at, const std::uint8_t* end) {
  return end - at >= kRunAhead && RunGoesOn(at) != 0;
}

}  // namespace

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

// The pixel loop keeps everything in registers. Most pixels go through a
// loop without a branch on where strings end, which is beyond a predictor:
// the code and the new entry are written on every pixel, in effect only where
// a string ends (masks, not branches), and the codes are packed afterwards,
// once per code. Right after a run a plain loop with branches codes a short
// stretch instead (see below). What happens seldom (the width grows, the
// table is full, a long run begins) leaves the loops and is done outside.
//
// In both loops the current string is held as base + offset: offset is the
// entry that found it, base the pixel of that entry's row (an empty entry:
// offset zero, base the pixel). The next lookup indexes with the loaded
// entry as it is, and base goes into the row's address, worked out a pixel
// ahead: only the latency of the load is on the chain from pixel to pixel.
// On a cache line of its own, as the other hot loops: where a loop falls
// across the processor's fetch blocks must not change when unrelated code
// moves.
[[gnu::aligned(64)]] void TLZWEncoder::EncodeSpan(const std::uint8_t* at, const std::uint8_t* end) {
  std::uint16_t* const entries = Strings->Entries();
  const std::uint16_t* const* const rows = Strings->Rows();
  std::uint32_t* const slotOfCode = Strings->SlotOfCode();
  const auto firstFree = static_cast<std::uint32_t>(FirstFree);
  std::uint32_t current = Current;
  std::uint32_t nextFree = NextFree;
  int width = CodeWidth;
  // The count of strings at which the width grows, or at width 12 the table
  // is full and a clear code comes instead of the next string.
  const auto seldomAt = [](int bits, std::int16_t topCode) {
    return bits < 12 ? static_cast<std::uint32_t>(topCode) + 1 : kLastCode;
  };
  std::uint32_t seldom = seldomAt(width, TopCode);
  // Up to here kRunAhead pixels follow the one read, so a run can be looked for.
  const std::uint8_t* const runsEnd = end - std::min<std::ptrdiff_t>(end - at, kRunAhead);
  bool afterRun = false;
  while (at < end) {
    const std::uint8_t* const chunkEnd = end - at > kChunk ? at + kChunk : end;
    // Taking the cursor may write to the stream, which may fail: the table
    // must know then which entries to take out again.
    NextFree = static_cast<std::uint16_t>(nextFree);
    TCodePacker::TCursor codes = Codes->Take();
    // Both as wide as an address, so that the index needs no widening.
    std::size_t offset = current;
    std::size_t base = 0;
    // The codes of the strings that have ended in the masked loop.
    std::array<std::uint16_t, kChunk> ended;
    std::uint32_t count = 0;
    // One pixel, read from row (the row of its value moved by base); all
    // ones where it ends a string, else zero.
    const auto maskedStep = [&](const std::uint16_t* row) {
      const std::uint32_t pixel = *at++;
      const auto prefix = static_cast<std::uint32_t>(base + offset);
      const std::size_t entry = row[offset];
      offset = entry;
      base = pixel;
      const std::uint32_t ends = 0u - static_cast<std::uint32_t>(entry == 0);
      ended[count] = static_cast<std::uint16_t>(prefix);
      count -= ends;
      // Where the string goes on, the entry is written back as it was (it
      // is zero where the string ends). The slot does not wait for the
      // lookup, so neither does the next lookup for this write.
      const std::uint32_t slot = TLZWStringTable::Slot(prefix, pixel);
      entries[slot] = static_cast<std::uint16_t>(entry | (TLZWStringTable::EntryOf(nextFree, pixel) & ends));
      slotOfCode[nextFree] = slot;
      nextFree -= ends;
      return ends;
    };
    std::uint32_t slot = 0;
    bool full = false;
    bool runAhead = false;
    if (afterRun) {
      afterRun = false;
      // Right after a run the next one often begins within a few pixels,
      // and the branches of so short a stretch are well foreseen: where a
      // lookup misses the cache, the loop goes on past it, which the masked
      // loop cannot. The next pixel's row is read ahead, so one more pixel
      // must follow the stretch.
      const std::uint8_t* const brief =
          at + std::clamp<std::ptrdiff_t>(std::min(chunkEnd, end - 1) - at, 0, kBrief);
      const std::uint16_t* row = rows[*at];
      while (at < brief) {
        const std::uint32_t pixel = *at++;
        const auto prefix = static_cast<std::uint32_t>(base + offset);
        const std::size_t entry = row[offset];
        base = pixel;
        row = rows[*at] + pixel;
        if (entry != 0) {
          offset = entry;
          continue;
        }
        // Zero, but not taken from the lookup: the next lookup need not wait
        // for this one where the branch was foreseen.
        offset = 0;
        slot = TLZWStringTable::Slot(prefix, pixel);
        codes.Put(prefix, width);
        if (nextFree >= seldom) {
          full = true;
          break;
        }
        entries[slot] = TLZWStringTable::EntryOf(nextFree, pixel);
        slotOfCode[nextFree++] = slot;
        if (RunAhead(at, chunkEnd)) {
          runAhead = true;
          break;
        }
      }
      current = static_cast<std::uint32_t>(base + offset);
    }
    while (!full && !runAhead && at < chunkEnd) {
      // Each pixel ends at most one string: this many can end before the
      // width grows or the table is full.
      const std::ptrdiff_t room = seldom > nextFree ? seldom - nextFree : 0;
      const std::uint8_t* const stop = at + std::min(chunkEnd - at, room);
      const std::uint8_t* const runsStop = std::min(stop, runsEnd);
      offset = current;
      base = 0;
      if (at < runsStop) {
        const std::uint16_t* row = rows[*at];
        do {
          const std::uint32_t ends = maskedStep(row);
          row = rows[*at] + base;
          runAhead = (ends & RunGoesOn(at)) != 0;
        } while (at < runsStop && !runAhead);
      }
      if (!runAhead)
        while (at < stop) maskedStep(rows[*at] + base);
      current = static_cast<std::uint32_t>(base + offset);
      codes.PutEach(std::span<const std::uint16_t>(ended.data(), count), width);
      count = 0;
      if (runAhead || at == chunkEnd || nextFree < seldom) continue;
      // The next string that ends makes the width grow or fills the table.
      const std::uint32_t pixel = *at++;
      if (const std::uint32_t entry = rows[pixel][current]; entry != 0) {
        current = TLZWStringTable::CodeOf(entry, pixel);
        continue;
      }
      slot = TLZWStringTable::Slot(current, pixel);
      codes.Put(current, width);
      current = pixel;
      full = true;
    }
    if (full) {
      if (width < 12) {
        TopCode = static_cast<std::int16_t>(WidestCode(++width));
        Strings->Store(slot, current, nextFree++);
      } else {
        codes.Put(static_cast<std::uint32_t>(ClearCode), width);
        width = StartWidth;
        TopCode = LargestCode(width);
        Strings->Clear(firstFree, nextFree);
        nextFree = firstFree;
      }
      seldom = seldomAt(width, TopCode);
      runAhead = RunAhead(at, end);
    }
    Codes->Give(codes);
    if (runAhead) {
      Current = static_cast<std::uint16_t>(current);
      NextFree = static_cast<std::uint16_t>(nextFree);
      CodeWidth = width;
      at = EncodeRun(static_cast<std::uint8_t>(current), at, end);
      afterRun = true;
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
[[gnu::aligned(64)]] const std::uint8_t* TLZWEncoder::EncodeRun(std::uint8_t value, const std::uint8_t* at,
                                                                const std::uint8_t* end) {
  const std::size_t run = RunLength(at, end, value);
  const std::uint16_t* const entries = Strings->Entries();
  TLZWStringTable::TRunChain* chain = &Strings->ChainOf(value);
  // Runs the pixel loop has added to the table since the chain was built,
  // as far as this run needs them.
  while (chain->Longest <= run) {
    const std::uint16_t longer = entries[TLZWStringTable::Slot(chain->Codes[chain->Longest], value)];
    if (longer == 0) break;
    chain->Codes[++chain->Longest] = static_cast<std::uint16_t>(TLZWStringTable::CodeOf(longer, value));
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
      Strings->Store(TLZWStringTable::Slot(code, value), value, NextFree);
      chain->Codes[longest + 1] = NextFree++;
      chain->Longest = longest + 1;
    }
    length = 1;
  }
  Current = chain->Codes[length + rest];
  return at + run;
}

}  // namespace pixolo
