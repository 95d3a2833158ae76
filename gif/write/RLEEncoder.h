// The run-length encoder: a code stream any GIF decoder reads in the ordinary
// way, but that only codes runs of one colour. After a clear, sending a pixel
// p and then the codes FirstFree, FirstFree + 1, ... (each the code the
// decoder is about to assign) defines runs of 2, 3, ... copies of p; the
// encoder chooses per run between single pixels, runs already in the
// decoder's table, and a clear followed by growing runs, by counting codes.
#pragma once

#include <cstdint>

#include "gif/write/GIFEncoder.h"

namespace pixolo {

class TRLEEncoder final : public TGIFEncoder {
 public:
  // Codes RestartRuns needs for n pixels with at most limit codes per clear.
  static std::int64_t TriangleCost(std::int64_t n, std::int64_t limit);
  static std::int64_t IntSqrt(std::int64_t x);

 protected:
  void EmitClear() override;
  void EncodePixels() override;

 private:
  void PutPlain(int code) {
    JustCleared = false;
    // The base PutCode, without the call.
    Codes->Put(static_cast<std::uint32_t>(code) & ((1u << CodeWidth) - 1), CodeWidth);
    ++CodesSinceClear;
    if (CodesSinceClear >= WidenAt) Widen();
    if (CodesSinceClear >= ClearAt) EmitClear();
  }
  void Widen();
  void FlushRun(std::int64_t n);
  void RestartRuns(std::int64_t n);
  void RepeatOrRestart(std::int64_t n);
  void ReuseRuns(std::int64_t n);
  void LiftClearLimit() { ClearAt = CodeBudget; }
  void RestoreClearLimit();

  std::int32_t CodeBudget = 0;
  std::int32_t FirstWidenAt = 0;
  std::int32_t NormalClearAt = 0;
  std::int32_t RunPixel = -1;
  std::int32_t LongestRun = 0;
  std::int32_t TablePixel = 0;
  std::int32_t CodesSinceClear = 0;
  std::int32_t ClearAt = 0;
  std::int32_t WidenAt = 0;
};

}  // namespace pixolo
