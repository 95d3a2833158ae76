#include "gif/write/LZWEncoder.h"

namespace pixolo {

namespace {

constexpr std::uint32_t kFreeKey = 0xFFFFF;
constexpr int kLastCode = 4095;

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
      TopCode = CodeWidth == 12 ? 4096 : LargestCode(CodeWidth);
    }
  }
}

void TLZWEncoder::EmitClear() {
  TGIFEncoder::EmitClear();
  Dictionary->Reset();
  NextFree = static_cast<std::int16_t>(ClearCode + 2);
}

void TLZWEncoder::EncodePixels() {
  Dictionary = std::make_unique<THashTable>();
  try {
    EmitClear();
    Current = static_cast<std::int16_t>(TakePixel());
    while (AdvancePixel()) {
      const int pixel = TakePixel();
      const std::uint32_t key =
          (static_cast<std::uint32_t>(Current) << 8) | static_cast<std::uint32_t>(pixel);
      const int found = Dictionary->Find(key);
      if (found >= 0) {
        Current = static_cast<std::int16_t>(found);
        continue;
      }
      PutCode(Current);
      Current = static_cast<std::int16_t>(pixel);
      if (NextFree >= kLastCode) {
        EmitClear();
      } else {
        Dictionary->Store(key, NextFree);
        ++NextFree;
      }
    }
    PutCode(Current);
  } catch (...) {
    Dictionary.reset();
    throw;
  }
  Dictionary.reset();
}

}  // namespace pixolo
