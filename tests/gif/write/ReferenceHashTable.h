// The string table the LZW algorithm is described with: open addressing over
// 8009 slots of key x 4096 + code, probed from HashOf by NextProbe. The
// encoder finds its strings in a directly indexed table instead
// (TLZWStringTable); this one is kept as the description's reference.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/Classes.h"

namespace pixolo::test {

class THashTable : public TObject {
 public:
  static constexpr int kSlots = 8009;  // prime; never more than about half full

  THashTable() { Reset(); }
  void Reset();
  // key: prefix code x 256 + pixel (20 bits).
  void Store(std::uint32_t key, int code);
  // The code stored for key, or -1.
  int Find(std::uint32_t key) const;

  static int HashOf(std::uint32_t key) { return static_cast<int>((key ^ (key >> 4)) % kSlots); }
  static int NextProbe(int slot);

 private:
  static constexpr std::uint32_t kFreeKey = 0xFFFFF;
  // key x 4096 + code; upper 20 bits all ones marks a free slot.
  std::array<std::uint32_t, kSlots> Slots;
};

inline void THashTable::Reset() {
  Slots.fill(0xFFFFFFFFu);
}

inline int THashTable::NextProbe(int slot) {
  const int step = slot == 0 ? 1 : kSlots - slot;
  const int next = slot - step;
  return next < 0 ? next + kSlots : next;
}

inline void THashTable::Store(std::uint32_t key, int code) {
  int slot = HashOf(key);
  while ((Slots[static_cast<std::size_t>(slot)] >> 12) != kFreeKey) slot = NextProbe(slot);
  Slots[static_cast<std::size_t>(slot)] = (key << 12) | (static_cast<std::uint32_t>(code) & 0xFFF);
}

inline int THashTable::Find(std::uint32_t key) const {
  int slot = HashOf(key);
  for (;;) {
    const std::uint32_t entry = Slots[static_cast<std::size_t>(slot)];
    if ((entry >> 12) == kFreeKey) return -1;
    if ((entry >> 12) == key) return static_cast<int>(entry & 0xFFF);
    slot = NextProbe(slot);
  }
}

}  // namespace pixolo::test
