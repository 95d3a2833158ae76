#include "gif/write/RLEEncoder.h"

#include <cmath>

#include "gif/write/PixelScan.h"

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
  if (per > 0 && n >= per) {
    const std::int64_t triangles = n / per;
    cost += triangles * limit;
    n -= triangles * per;
  }
  if (n > 0) {
    // The smallest m with 1 + 2 + ... + m >= n: the root of m(m + 1) = 2n,
    // rounded up, then made exact in whole numbers.
    auto m =
        static_cast<std::int64_t>(std::ceil((std::sqrt(8.0 * static_cast<double>(n) + 1.0) - 1.0) / 2.0));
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

// After each code the decoder adds a table entry; the width grows when its
// table needs it.
void TRLEEncoder::Widen() {
  ++CodeWidth;
  WidenAt += 1 << (CodeWidth - 1);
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
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  // Runs go on across rows; a pixel outside the table stops reading before
  // the run in front of it is written.
  while (NextSpan(begin, end)) {
    const std::uint8_t* colours = ColoursEnd(begin, end);
    for (const std::uint8_t* at = begin; at < colours;) {
      if (*at == RunPixel) {
        const std::size_t same = RunLength(at, colours, *at);
        run += static_cast<std::int64_t>(same);
        at += same;
        continue;
      }
      if (run > 0) FlushRun(run);
      RunPixel = *at++;
      run = 1;
    }
    if (colours != end) RaiseColourError();
  }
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
