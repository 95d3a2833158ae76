// The LZW encoder: greedy LZW with a clear code when the next code would be
// 4095. Its output follows from the algorithm alone; strings are found in a
// directly indexed table (TLZWStringTable), one load per pixel, and long runs
// of one colour are coded a string at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gif/write/GIFEncoder.h"

namespace pixolo {

class TLZWStringTable;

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
