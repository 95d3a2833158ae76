#include "gif/write/RLEEncoder.h"

namespace pixolo {

std::int64_t TRLEEncoder::IntSqrt(std::int64_t x) {
  if (x < 2) return x;
  std::int64_t r = 1;
  std::int64_t v = x;
  do {
    v /= 4;
    r *= 2;
  } while (v > 0);
  for (;;) {
    v = (x / r + r) / 2;
    if (v == r || v == r + 1) return r;
    r = v;
  }
}

std::int64_t TRLEEncoder::TriangleCost(std::int64_t n, std::int64_t limit) {
  const std::int64_t per = limit * (limit + 1) / 2;
  std::int64_t cost = 0;
  while (per > 0 && per <= n) {
    cost += limit;
    n -= per;
  }
  if (n > 0) {
    // The smallest m with 1 + 2 + ... + m >= n.
    std::int64_t m = IntSqrt(n);
    while (m > 0 && m * (m + 1) >= 2 * n) --m;
    while (m * (m + 1) < 2 * n) ++m;
    cost += m;
  }
  return cost;
}

void TRLEEncoder::EmitClear() {
  WidenAt = FirstWidenAt;
  ClearAt = NormalClearAt;
  CodesSinceClear = 0;
  LongestRun = 0;
  TGIFEncoder::EmitClear();
  CodeWidth = StartWidth;
}

// A code after which the decoder adds a table entry; the width grows and
// clears come when the decoder's table needs them.
void TRLEEncoder::PutPlain(int code) {
  JustCleared = false;
  PutCode(code);
  ++CodesSinceClear;
  if (CodesSinceClear >= WidenAt) {
    ++CodeWidth;
    WidenAt += 1 << (CodeWidth - 1);
  }
  if (CodesSinceClear >= ClearAt) EmitClear();
}

void TRLEEncoder::RestoreClearLimit() {
  ClearAt = NormalClearAt;
  if (CodesSinceClear >= ClearAt) EmitClear();
}

void TRLEEncoder::EncodePixels() {
  FirstWidenAt = ClearCode - 1;
  NormalClearAt = MinCodeSize <= 3 ? 9 : ClearCode - 2;
  CodeBudget = LargestCode(12) - FirstFree;
  EmitClear();
  RunPixel = -1;
  std::int64_t run = 0;
  ReadPosition = 0;
  do {
    const int pixel = TakePixel();
    if (run > 0 && pixel != RunPixel) {
      FlushRun(run);
      run = 0;
    }
    if (pixel == RunPixel) {
      ++run;
    } else {
      RunPixel = pixel;
      run = 1;
    }
  } while (AdvancePixel());
  FlushRun(run);
}

void TRLEEncoder::FlushRun(std::int64_t n) {
  if (n == 1) {
    PutPlain(RunPixel);
  } else if (JustCleared) {
    RestartRuns(n);
  } else if (LongestRun >= 2 && TablePixel == RunPixel) {
    ReuseRuns(n);
  } else {
    RepeatOrRestart(n);
  }
}

void TRLEEncoder::RestartRuns(std::int64_t n) {
  LiftClearLimit();
  TablePixel = RunPixel;
  std::int64_t k = 1;
  while (n > 0) {
    if (k == 1) {
      LongestRun = 1;
      PutPlain(RunPixel);
      n -= 1;
    } else if (k <= n) {
      LongestRun = static_cast<std::int32_t>(k);
      PutPlain(static_cast<int>(FirstFree + k - 2));
      n -= k;
    } else if (n == 1) {
      ++LongestRun;
      PutPlain(RunPixel);
      break;
    } else {
      ++LongestRun;
      PutPlain(static_cast<int>(FirstFree + n - 2));
      break;
    }
    k = CodesSinceClear == 0 ? 1 : k + 1;
  }
  RestoreClearLimit();
}

void TRLEEncoder::RepeatOrRestart(std::int64_t n) {
  if (1 + TriangleCost(n, CodeBudget) < n) {
    EmitClear();
    RestartRuns(n);
    return;
  }
  for (std::int64_t i = 0; i < n; ++i) PutPlain(RunPixel);
}

void TRLEEncoder::ReuseRuns(std::int64_t n) {
  std::int64_t reps = n / LongestRun;
  std::int64_t rest = n % LongestRun;
  std::int64_t restCost = rest > 0 ? 1 : 0;
  if (CodesSinceClear + reps + restCost > CodeBudget) {
    reps = CodeBudget - CodesSinceClear;
    rest = n - reps * LongestRun;
    restCost = 1 + TriangleCost(rest, CodeBudget);
  }
  if (1 + TriangleCost(n, CodeBudget) < reps + restCost) {
    EmitClear();
    RestartRuns(n);
    return;
  }
  LiftClearLimit();
  for (std::int64_t i = 0; i < reps; ++i) PutPlain(FirstFree + LongestRun - 2);
  if (rest > 0) {
    if (JustCleared) {
      RestartRuns(rest);
    } else if (rest == 1) {
      PutPlain(RunPixel);
    } else {
      PutPlain(static_cast<int>(FirstFree + rest - 2));
    }
  }
  RestoreClearLimit();
}

}  // namespace pixolo
