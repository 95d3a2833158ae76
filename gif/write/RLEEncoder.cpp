#include "gif/write/RLEEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "gif/write/PixelScan.h"

namespace pixolo {

namespace {

// The smallest m with 1 + 2 + ... + m >= n, for the n most runs have.
constexpr int kSmallRuns = 4096;
constexpr std::array<std::uint8_t, kSmallRuns> kTriangleSides = [] {
  std::array<std::uint8_t, kSmallRuns> sides{};
  int m = 0;
  for (int n = 0; n < kSmallRuns; ++n) {
    while (m * (m + 1) / 2 < n) ++m;
    sides[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(m);
  }
  return sides;
}();

// The longest run of a pixel that costs no more codes as copies of the pixel
// than as a clear and growing runs: 1 + TriangleCost(n) >= n up to here.
constexpr std::int64_t kMostCopies = 4;
// Up to this many copies of a code in a row cost less as whole words of
// them than through the packer's repeating pattern.
constexpr std::int64_t kFewCopies = 6;
// How w-bit codes fill a word: as many as fit, and the multipliers that make
// a word of them. code x Ones is that many copies of code; code x Ones + Ramp
// the codes code, code + 1, code + 2 ...
struct TWordOfCodes {
  std::int64_t Count = 0;
  std::uint32_t Ones = 0;
  std::uint32_t Ramp = 0;
};
constexpr auto kWordsOfCodes = [] {
  std::array<TWordOfCodes, 13> words{};
  for (std::uint32_t w = 1; w <= 12; ++w) {
    TWordOfCodes& word = words[w];
    word.Count = 32 / w;
    for (std::uint32_t i = 0; i < 32 / w; ++i) {
      word.Ones |= 1u << (i * w);
      word.Ramp |= i << (i * w);
    }
  }
  return words;
}();

}  // namespace

std::int64_t TRLEEncoder::TriangleCost(std::int64_t n, std::int64_t limit) {
  const std::int64_t per = limit * (limit + 1) / 2;
  std::int64_t cost = 0;
  if (per > 0 && n >= per) {
    const std::int64_t triangles = n / per;
    cost += triangles * limit;
    n -= triangles * per;
  }
  if (n < kSmallRuns) return cost + kTriangleSides[static_cast<std::size_t>(n)];
  // The root of m(m + 1) = 2n, then made exact in whole numbers.
  auto m = static_cast<std::int64_t>((std::sqrt(8.0 * static_cast<double>(n) + 1.0) - 1.0) / 2.0);
  while (m > 0 && m * (m + 1) >= 2 * n) --m;
  while (m * (m + 1) < 2 * n) ++m;
  return cost + m;
}

// The coding of one frame: the counters that decide codes, and the packer's
// cursor. They are 64-bit and the packer stores words, so they stay in
// registers while runs are coded.
class TRLEEncoder::TRunCodes {
 public:
  TRunCodes(TRLEEncoder& encoder)
      : encoder_(encoder),
        packer_(*encoder.Codes),
        codes_(packer_.Take()),
        roomEnd_(packer_.RoomEnd()),
        width_(encoder.CodeWidth),
        codeBudget_(encoder.CodeBudget),
        firstWidenAt_(encoder.FirstWidenAt),
        normalClearAt_(encoder.NormalClearAt),
        startWidth_(encoder.StartWidth),
        clearCode_(static_cast<std::uint64_t>(encoder.ClearCode)),
        firstFree_(static_cast<std::uint64_t>(encoder.FirstFree)) {}
  TRunCodes(const TRunCodes&) = delete;
  TRunCodes& operator=(const TRunCodes&) = delete;
  ~TRunCodes() {
    packer_.Give(codes_);
    encoder_.CodeWidth = static_cast<int>(width_);
    encoder_.JustCleared = JustCleared;
  }

  // Most runs are a few pixels that go out as copies of the pixel, with no
  // width change or clear among them: those are written at once.
  void FlushRun(std::int64_t n) {
    const bool copies =
        n == 1 || (n <= kMostCopies && !JustCleared && (LongestRun < 2 || TablePixel != RunPixel));
    if (copies && CodesSinceClear + n < std::min(WidenAt, ClearAt) && n * width_ <= 32) {
      // One word, without PutCopies' loop: the hot path of pictures of short runs.
      const auto bits = static_cast<int>(n * width_);
      const std::uint64_t copiesOf = kWordsOfCodes[static_cast<std::size_t>(width_)].Ones;
      PutTo(codes_,
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(RunPixel) * copiesOf &
                                       ((std::uint64_t{1} << bits) - 1)),
            bits);
      CodesSinceClear += n;
      JustCleared = false;
      return;
    }
    if (n >= 2 && !JustCleared) {
      if (LongestRun >= 2 && TablePixel == RunPixel) {
        if (ReuseQuickly(n)) return;
      } else if (n > kMostCopies && ClearAndRestartQuickly(n)) {
        return;
      }
    }
    FlushAnyRun(n);
  }
  // Runs of one pixel, most of a photograph, that follow from at: each is a
  // run where the next pixel differs, and goes out as the pixel's own code,
  // two to a write, while no width change or clear comes. Stops before a
  // longer run, and before the span's last pixel, whose run may go on in the
  // next span. Returns where it stopped.
  const std::uint8_t* PutSingles(const std::uint8_t* at, const std::uint8_t* end) {
    const std::int64_t plain = std::min(WidenAt, ClearAt) - CodesSinceClear - 1;
    if (plain <= 0 || end - at < 2) return at;
    const std::uint8_t* const stop = at + std::min<std::int64_t>(plain, end - at - 1);
    const std::uint8_t* const from = at;
    const auto width = static_cast<int>(width_);
    TCodePacker::TCursor codes = codes_;
    for (;;) {
      const auto singles = static_cast<std::int64_t>(RunsOfOne(at, stop));
      codes.PutEach(std::span<const std::uint8_t>(at, static_cast<std::size_t>(singles)), width);
      at += singles;
      TakeRoom(codes);
      if (singles < kRunsOfOneStep || at == stop) break;
    }
    codes_ = codes;
    if (at > from) {
      CodesSinceClear += at - from;
      JustCleared = false;
      RunPixel = at[-1];
    }
    return at;
  }
  void EmitClear() {
    WidenAt = firstWidenAt_;
    ClearAt = normalClearAt_;
    CodesSinceClear = 0;
    LongestRun = 0;
    JustCleared = true;
    PutCode(clearCode_);
    width_ = startWidth_;
  }

  std::int64_t RunPixel = -1;

 private:
  // A code after which the decoder adds a table entry: the width grows and
  // clears come when the decoder's table needs them.
  void PutPlain(std::uint64_t code) {
    JustCleared = false;
    PutCode(code);
    ++CodesSinceClear;
    if (CodesSinceClear >= WidenAt) {
      ++width_;
      WidenAt += std::int64_t{1} << (width_ - 1);
    }
    if (CodesSinceClear >= ClearAt) EmitClear();
  }
  // PutPlain of code, count times: between two points where the width grows
  // or a clear comes, the codes go straight to the packer.
  void PutPlainRepeated(std::uint64_t code, std::int64_t count) {
    while (count > 0) {
      const std::int64_t plain = std::min({count, WidenAt - CodesSinceClear, ClearAt - CodesSinceClear}) - 1;
      if (plain > 0) {
        JustCleared = false;
        PutCopies(code, plain);
        CodesSinceClear += plain;
        count -= plain;
      }
      PutPlain(code);
      --count;
    }
  }
  // The base PutCode, count times.
  void PutCopies(std::uint64_t code, std::int64_t count) {
    TCodePacker::TCursor codes = codes_;
    PutSameCodes(codes, static_cast<std::uint32_t>(code & ((std::uint64_t{1} << width_) - 1)), count);
    codes_ = codes;
  }
  // A few copies go out as a word or two of them; more as the packer's
  // copies, whose words do not wait for each other.
  void PutSameCodes(TCodePacker::TCursor& codes, std::uint32_t code, std::int64_t count) {
    if (count <= kFewCopies) {
      PutSeries(codes, code, count, 0);
      return;
    }
    codes.PutCopies(code, static_cast<int>(width_), static_cast<std::uint64_t>(count));
    TakeRoom(codes);
  }
  // count codes from first on, each step (0 or 1) more than the one before,
  // all of them fitting the width: as many as fit in 32 bits go to the packer
  // as one code. Series take the cursor as a local: the member lives in
  // memory (this coding is reachable from the encoder), and a store and a
  // load around every word would sit on the packer's chain.
  void PutSeries(TCodePacker::TCursor& codes, std::uint32_t first, std::int64_t count, std::uint32_t step) {
    const TWordOfCodes& layout = kWordsOfCodes[static_cast<std::size_t>(width_)];
    const auto wordWidth = static_cast<int>(layout.Count * width_);
    std::uint32_t word = first * layout.Ones + step * layout.Ramp;
    // The next word's codes are Count x step further on.
    const std::uint32_t wordStep = step * static_cast<std::uint32_t>(layout.Count) * layout.Ones;
    for (; count >= layout.Count; count -= layout.Count, word += wordStep) PutTo(codes, word, wordWidth);
    // The rest are the first codes of the next word.
    if (count > 0) {
      const auto bits = static_cast<int>(count * width_);
      PutTo(codes, word & ((1u << bits) - 1), bits);
    }
  }
  // The base PutCode: only the code's own bits.
  void PutCode(std::uint64_t code) {
    codes_.PutSteady(static_cast<std::uint32_t>(code & ((std::uint64_t{1} << width_) - 1)),
                     static_cast<int>(width_));
    TakeRoom(codes_);
  }
  void PutTo(TCodePacker::TCursor& codes, std::uint32_t bits, int count) {
    codes.Put(bits, count);
    TakeRoom(codes);
  }
  void TakeRoom(TCodePacker::TCursor& codes) {
    if (codes.Out >= roomEnd_) {
      packer_.Give(codes);
      codes = packer_.Take();
    }
  }
  void LiftClearLimit() { ClearAt = codeBudget_; }
  void RestoreClearLimit() {
    ClearAt = normalClearAt_;
    if (CodesSinceClear >= ClearAt) EmitClear();
  }
  // ReuseRuns for a run whose codes all go out before the width grows or a
  // clear comes, and cost no more than starting over: the copies of the
  // longest run at once, then the rest.
  bool ReuseQuickly(std::int64_t n) {
    if (n >= kSmallRuns) return false;
    // Both below 4096: a 32-bit division is the quicker.
    const auto reps =
        static_cast<std::int64_t>(static_cast<std::uint32_t>(n) / static_cast<std::uint32_t>(LongestRun));
    const std::int64_t rest = n - reps * LongestRun;
    const std::int64_t count = reps + (rest > 0 ? 1 : 0);
    if (CodesSinceClear + count >= std::min(WidenAt, ClearAt) ||
        1 + kTriangleSides[static_cast<std::size_t>(n)] < count)
      return false;
    TCodePacker::TCursor codes = codes_;
    PutSameCodes(codes, static_cast<std::uint32_t>(firstFree_) + static_cast<std::uint32_t>(LongestRun) - 2,
                 reps);
    if (rest > 0) {
      const std::uint64_t restCode = rest == 1 ? static_cast<std::uint64_t>(RunPixel)
                                               : firstFree_ + static_cast<std::uint64_t>(rest) - 2;
      PutTo(codes, static_cast<std::uint32_t>(restCode), static_cast<int>(width_));
    }
    codes_ = codes;
    CodesSinceClear += count;
    JustCleared = false;
    return true;
  }
  // RepeatOrRestart for a run longer than copies pay for, whose growing runs
  // after the clear all go out before the width grows or the next clear
  // comes (most runs of drawings): straight to the clear and the runs.
  bool ClearAndRestartQuickly(std::int64_t n) {
    if (n >= kSmallRuns) return false;
    const TTriangle runs = TriangleSplit(n);
    if (runs.Count >= std::min(firstWidenAt_, normalClearAt_)) return false;
    EmitClear();
    TablePixel = RunPixel;
    PutTriangle(runs);
    return true;
  }
  // A run of n < kSmallRuns as growing runs 1, 2 ... Side after a clear, and
  // a Rest of fewer than Side + 1; Count codes in all.
  struct TTriangle {
    std::int64_t Side;
    std::int64_t Rest;
    std::int64_t Count;
  };
  static TTriangle TriangleSplit(std::int64_t n) {
    std::int64_t side = kTriangleSides[static_cast<std::size_t>(n)];
    if (side * (side + 1) / 2 > n) --side;
    const std::int64_t rest = n - side * (side + 1) / 2;
    return {side, rest, side + (rest > 0 ? 1 : 0)};
  }
  void FlushAnyRun(std::int64_t n);
  void RestartRuns(std::int64_t n);
  bool RestartShortRun(std::int64_t n);
  // The codes of runs, straight after a clear, with room for all of them.
  void PutTriangle(const TTriangle& runs);
  void RepeatOrRestart(std::int64_t n);
  void ReuseRuns(std::int64_t n);

  TRLEEncoder& encoder_;
  TCodePacker& packer_;
  TCodePacker::TCursor codes_;
  const std::uint32_t* const roomEnd_;
  std::int64_t width_;
  const std::int64_t codeBudget_;
  const std::int64_t firstWidenAt_;
  const std::int64_t normalClearAt_;
  const std::int64_t startWidth_;
  const std::uint64_t clearCode_;
  const std::uint64_t firstFree_;

  std::int64_t LongestRun = 0;
  std::int64_t TablePixel = 0;
  std::int64_t CodesSinceClear = 0;
  std::int64_t ClearAt = 0;
  std::int64_t WidenAt = 0;
  bool JustCleared = false;
};

void TRLEEncoder::TRunCodes::FlushAnyRun(std::int64_t n) {
  if (n == 1) {
    PutPlain(static_cast<std::uint64_t>(RunPixel));
  } else if (JustCleared) {
    RestartRuns(n);
  } else if (LongestRun >= 2 && TablePixel == RunPixel) {
    ReuseRuns(n);
  } else {
    RepeatOrRestart(n);
  }
}

void TRLEEncoder::TRunCodes::RestartRuns(std::int64_t n) {
  LiftClearLimit();
  TablePixel = RunPixel;
  if (n < kSmallRuns && RestartShortRun(n)) {
    RestoreClearLimit();
    return;
  }
  std::int64_t k = 1;
  while (n > 0) {
    if (k == 1) {
      LongestRun = 1;
      PutPlain(static_cast<std::uint64_t>(RunPixel));
      n -= 1;
    } else if (k <= n) {
      // Up to where the width grows or a clear comes, the growing runs go
      // straight to the packer.
      const std::int64_t plain = std::min(WidenAt, ClearAt) - CodesSinceClear - 1;
      const std::int64_t stop = CodesSinceClear + plain;
      JustCleared = false;
      while (CodesSinceClear < stop && k <= n) {
        PutCode(firstFree_ + static_cast<std::uint64_t>(k) - 2);
        ++CodesSinceClear;
        n -= k;
        ++k;
      }
      if (k > n) {
        LongestRun = k - 1;
        continue;
      }
      LongestRun = k;
      PutPlain(firstFree_ + static_cast<std::uint64_t>(k) - 2);
      n -= k;
    } else if (n == 1) {
      ++LongestRun;
      PutPlain(static_cast<std::uint64_t>(RunPixel));
      break;
    } else {
      ++LongestRun;
      PutPlain(firstFree_ + static_cast<std::uint64_t>(n) - 2);
      break;
    }
    k = CodesSinceClear == 0 ? 1 : k + 1;
  }
  RestoreClearLimit();
}

// Most runs are short: their growing runs and the rest fit before the width
// grows or a clear comes, and go out in one straight loop.
bool TRLEEncoder::TRunCodes::RestartShortRun(std::int64_t n) {
  const TTriangle runs = TriangleSplit(n);
  if (CodesSinceClear + runs.Count >= std::min(WidenAt, ClearAt)) return false;
  PutTriangle(runs);
  return true;
}

void TRLEEncoder::TRunCodes::PutTriangle(const TTriangle& runs) {
  const auto [side, rest, count] = runs;
  const auto width = static_cast<int>(width_);
  TCodePacker::TCursor codes = codes_;
  PutTo(codes, static_cast<std::uint32_t>(RunPixel), width);
  PutSeries(codes, static_cast<std::uint32_t>(firstFree_), side - 1, 1);
  if (rest == 1) PutTo(codes, static_cast<std::uint32_t>(RunPixel), width);
  if (rest > 1)
    PutTo(codes, static_cast<std::uint32_t>(firstFree_ + static_cast<std::uint64_t>(rest) - 2), width);
  codes_ = codes;
  CodesSinceClear += count;
  LongestRun = count;
  JustCleared = false;
}

void TRLEEncoder::TRunCodes::RepeatOrRestart(std::int64_t n) {
  if (1 + TriangleCost(n, codeBudget_) < n) {
    EmitClear();
    RestartRuns(n);
    return;
  }
  PutPlainRepeated(static_cast<std::uint64_t>(RunPixel), n);
}

void TRLEEncoder::TRunCodes::ReuseRuns(std::int64_t n) {
  std::int64_t reps = n / LongestRun;
  std::int64_t rest = n % LongestRun;
  std::int64_t restCost = rest > 0 ? 1 : 0;
  if (CodesSinceClear + reps + restCost > codeBudget_) {
    reps = codeBudget_ - CodesSinceClear;
    rest = n - reps * LongestRun;
    restCost = 1 + TriangleCost(rest, codeBudget_);
  }
  if (1 + TriangleCost(n, codeBudget_) < reps + restCost) {
    EmitClear();
    RestartRuns(n);
    return;
  }
  LiftClearLimit();
  PutPlainRepeated(firstFree_ + static_cast<std::uint64_t>(LongestRun) - 2, reps);
  if (rest > 0) {
    if (JustCleared) {
      RestartRuns(rest);
    } else if (rest == 1) {
      PutPlain(static_cast<std::uint64_t>(RunPixel));
    } else {
      PutPlain(firstFree_ + static_cast<std::uint64_t>(rest) - 2);
    }
  }
  RestoreClearLimit();
}

void TRLEEncoder::EmitClear() {
  if (Runs != nullptr) {
    Runs->EmitClear();
    return;
  }
  TRunCodes runs(*this);
  runs.EmitClear();
}

// On a cache line of its own, as the other hot loops.
[[gnu::aligned(64)]] void TRLEEncoder::EncodePixels() {
  FirstWidenAt = ClearCode - 1;
  NormalClearAt = MinCodeSize <= 3 ? 9 : ClearCode - 2;
  CodeBudget = LargestCode(12) - FirstFree;
  TRunCodes runs(*this);
  Runs = &runs;
  struct Done {
    TRunCodes*& runs;
    ~Done() { runs = nullptr; }
  } done{Runs};
  runs.EmitClear();
  std::int64_t run = 0;
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  // Runs go on across rows; a pixel outside the table stops reading before
  // the run in front of it is written.
  while (NextSpan(begin, end)) {
    const std::uint8_t* colours = ColoursEnd(begin, end);
    for (const std::uint8_t* at = begin; at < colours;) {
      const std::uint8_t pixel = *at;
      const auto same = static_cast<std::int64_t>(RunLength(at, colours, pixel));
      at += same;
      // Only at the start of a span can a run go on.
      if (pixel == runs.RunPixel) {
        run += same;
        continue;
      }
      if (run > 0) runs.FlushRun(run);
      runs.RunPixel = pixel;
      run = same;
      // A run of one with more pixels after it is whole: it goes out now, and
      // the runs of one that follow it at once.
      if (same == 1 && at < colours) {
        runs.FlushRun(1);
        run = 0;
        if (colours - at >= 2 && at[0] != at[1]) at = runs.PutSingles(at, colours);
      }
    }
    if (colours != end) RaiseColourError();
  }
  runs.FlushRun(run);
}

}  // namespace pixolo
