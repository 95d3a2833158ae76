// The LZW encoder: greedy LZW with a clear code when the next code would be
// 4095. Its output follows from the algorithm alone; strings are found in a
// directly indexed table (TLZWStringTable), one load per pixel, and long runs
// of one colour are coded a string at a time.
//
// THashTable is the open-addressing table the algorithm is described with:
// 8009 slots of key x 4096 + code, probed from HashOf by NextProbe.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gif/write/GIFEncoder.h"

namespace pixolo {

class TLZWStringTable;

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
  // key x 4096 + code; upper 20 bits all ones marks a free slot.
  std::array<std::uint32_t, kSlots> Slots;
};

class TLZWEncoder final : public TGIFEncoder {
 protected:
  void PutCode(int code) override;
  void EmitClear() override;
  void EncodePixels() override;

 private:
  // Codes the pixels of a span that follow Current.
  void EncodeSpan(const std::uint8_t* at, const std::uint8_t* end);
  // Codes a run of value that Current (value itself) has just begun and that
  // goes on from at; returns where it ends.
  const std::uint8_t* EncodeRun(std::uint8_t value, const std::uint8_t* at, const std::uint8_t* end);

  std::uint16_t Current = 0;
  std::uint16_t NextFree = 0;
  // This thread's table, while EncodePixels runs.
  TLZWStringTable* Strings = nullptr;
};

}  // namespace pixolo
