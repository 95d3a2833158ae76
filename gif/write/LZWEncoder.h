// The LZW encoder, with its string table kept in a fixed open-addressing hash
// table: (prefix code, pixel) -> code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gif/write/GIFEncoder.h"

namespace pixolo {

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

class TLZWEncoder : public TGIFEncoder {
 protected:
  void PutCode(int code) override;
  void EmitClear() override;
  void EncodePixels() override;

 private:
  std::int16_t Current = 0;
  std::int16_t NextFree = 0;
  std::unique_ptr<THashTable> Dictionary;
};

}  // namespace pixolo
