// An LZW encoder that keeps its string table when it fills, until coding with
// it gets worse (FullTableWatch.h), instead of clearing it at once: smaller
// files where a frame repeats itself, read by every decoder. Otherwise greedy
// LZW as the plain encoder (LZWEncoder.h), which stays the picture's default;
// a picture asks for this one with KeepFullTables.
#pragma once

#include <cstdint>

#include "gif/write/FullTableWatch.h"
#include "gif/write/GIFEncoder.h"

namespace pixolo {

class TLZWStringTable;

class TKeepingLZWEncoder final : public TGIFEncoder {
 protected:
  void PutCode(int code) override;
  void EmitClear() override;
  void EncodePixels() override;

 private:
  void ResetTable();
  void EndString(int pixel, std::int64_t length);

  // Code + 1 of (string, pixel), 0 for none; only entries made since the
  // last clear are set (the thread's, while EncodePixels runs).
  // The thread's leased string table while EncodePixels runs.
  TLZWStringTable* table_ = nullptr;
  int current_ = 0;
  int nextFree_ = 0;
  TFullTableWatch watch_;
};

}  // namespace pixolo
