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

 protected:
  void EmitClear() override;
  void EncodePixels() override;

 private:
  class TRunCodes;

  std::int32_t CodeBudget = 0;
  std::int32_t FirstWidenAt = 0;
  std::int32_t NormalClearAt = 0;
  // The coding of the frame under way, while EncodePixels runs.
  TRunCodes* Runs = nullptr;
};

}  // namespace pixolo
