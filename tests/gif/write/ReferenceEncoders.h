// The two image data encoders exactly as their algorithms are written down:
// one pixel at a time in the reading order, an ordinary map for the LZW
// string table, every code packed bit by bit and cut into sub-blocks of 255
// bytes. They serve as the oracle for the fast encoders: same bytes, and on a
// pixel outside the colour table (or beyond what the code size carries) the
// same bytes up to the failure.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pixolo::test {

// The integer square root the run-length encoder's cost is described with
// (Newton's method from a power of two); the encoder itself takes the root in
// floating point and makes it exact.
inline long long IntSqrt(long long x) {
  if (x < 2) return x;
  long long r = 1;
  long long v = x;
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

struct ReferenceOutput {
  std::vector<std::uint8_t> Bytes;
  // A pixel at or above the colour limit stopped the encoder: Bytes end with
  // the last, partly filled sub-block and carry no terminator.
  bool ColourFailure = false;
};

class ReferenceEncoderBase {
 public:
  virtual ~ReferenceEncoderBase() = default;

  ReferenceOutput Encode(int codeSize, int columns, int rows, bool interlaced, const std::uint8_t* pixels,
                         int colourLimit) {
    minCodeSize_ = codeSize < 2 ? 2 : codeSize;
    startWidth_ = minCodeSize_ + 1;
    width_ = startWidth_;
    top_ = (1 << width_) - 1;
    clear_ = 1 << minCodeSize_;
    end_ = clear_ + 1;
    first_ = clear_ + 2;
    ReferenceOutput out;
    out.Bytes.push_back(static_cast<std::uint8_t>(minCodeSize_));
    if (pixels != nullptr && rows > 0 && columns > 0) {
      for (const int row : ReadingOrder(rows, interlaced))
        for (int x = 0; x < columns; ++x)
          order_.push_back(pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(x)]);
      // The code size carries no pixel from its clear code up.
      limit_ = std::min(colourLimit, clear_);
      out.ColourFailure = !EncodePixels();
    }
    if (!out.ColourFailure) PutCode(end_);
    for (std::size_t at = 0; at < data_.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, data_.size() - at);
      out.Bytes.push_back(static_cast<std::uint8_t>(n));
      out.Bytes.insert(out.Bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(at),
                       data_.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    if (!out.ColourFailure) out.Bytes.push_back(0);
    return out;
  }

  // Rows 0, 8, 16 ..., 4, 12 ..., 2, 6 ..., 1, 3 ...; or top to bottom.
  static std::vector<int> ReadingOrder(int rows, bool interlaced) {
    std::vector<int> order;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
      for (int y = interlaced ? starts[pass] : 0; y < rows; y += interlaced ? steps[pass] : 1)
        order.push_back(y);
    return order;
  }

 protected:
  // False when a pixel is outside the colour table.
  virtual bool EncodePixels() = 0;

  // Least significant bit first; the end code is padded to a whole byte.
  virtual void PutCode(int code) {
    for (int i = 0; i < width_; ++i) {
      if ((code >> i) & 1) pending_ |= 1u << pendingCount_;
      if (++pendingCount_ == 8) {
        data_.push_back(static_cast<std::uint8_t>(pending_));
        pending_ = 0;
        pendingCount_ = 0;
      }
    }
    if (code == end_ && pendingCount_ > 0) {
      data_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ = 0;
      pendingCount_ = 0;
    }
  }

  virtual void EmitClear() {
    justCleared_ = true;
    PutCode(clear_);
  }

  bool PixelAt(std::size_t i, int& pixel) const {
    pixel = order_[i];
    return pixel < limit_;
  }
  std::size_t PixelCount() const { return order_.size(); }

  int minCodeSize_ = 0, startWidth_ = 0, width_ = 0, top_ = 0, clear_ = 0, end_ = 0, first_ = 0, limit_ = 0;
  bool justCleared_ = false;

 private:
  std::vector<std::uint8_t> order_;
  std::vector<std::uint8_t> data_;
  std::uint32_t pending_ = 0;
  int pendingCount_ = 0;
};

// Greedy LZW with a clear when the next code would be 4095.
class ReferenceLZWEncoder : public ReferenceEncoderBase {
 protected:
  void PutCode(int code) override {
    ReferenceEncoderBase::PutCode(code);
    if (nextFree_ > top_ || justCleared_) {
      if (justCleared_) {
        width_ = startWidth_;
        top_ = (1 << width_) - 1;
        justCleared_ = false;
      } else {
        ++width_;
        top_ = width_ == 12 ? 4096 : (1 << width_) - 1;
      }
    }
  }

  void EmitClear() override {
    ReferenceEncoderBase::EmitClear();
    strings_.clear();
    nextFree_ = clear_ + 2;
  }

  bool EncodePixels() override {
    EmitClear();
    int current = 0;
    if (!PixelAt(0, current)) return false;
    for (std::size_t i = 1; i < PixelCount(); ++i) {
      int pixel = 0;
      if (!PixelAt(i, pixel)) return false;
      const int key = current * 256 + pixel;
      const auto found = strings_.find(key);
      if (found != strings_.end()) {
        current = found->second;
        continue;
      }
      PutCode(current);
      current = pixel;
      if (nextFree_ >= 4095) {
        EmitClear();
      } else {
        strings_[key] = nextFree_++;
      }
    }
    PutCode(current);
    return true;
  }

 private:
  std::unordered_map<int, int> strings_;
  int nextFree_ = 0;
};

// Runs of one colour, coded with the table entries a decoder builds when it
// is sent growing runs after a clear.
class ReferenceRLEEncoder : public ReferenceEncoderBase {
 protected:
  void EmitClear() override {
    widenAt_ = firstWidenAt_;
    clearAt_ = normalClearAt_;
    codesSinceClear_ = 0;
    longestRun_ = 0;
    ReferenceEncoderBase::EmitClear();
    width_ = startWidth_;
  }

  bool EncodePixels() override {
    firstWidenAt_ = clear_ - 1;
    normalClearAt_ = minCodeSize_ <= 3 ? 9 : clear_ - 2;
    codeBudget_ = 4095 - first_;
    EmitClear();
    runPixel_ = -1;
    long long run = 0;
    for (std::size_t i = 0; i < PixelCount(); ++i) {
      int pixel = 0;
      if (!PixelAt(i, pixel)) return false;
      if (run > 0 && pixel != runPixel_) {
        FlushRun(run);
        run = 0;
      }
      if (pixel == runPixel_) {
        ++run;
      } else {
        runPixel_ = pixel;
        run = 1;
      }
    }
    FlushRun(run);
    return true;
  }

 private:
  void PutPlain(long long code) {
    justCleared_ = false;
    PutCode(static_cast<int>(code));
    ++codesSinceClear_;
    if (codesSinceClear_ >= widenAt_) {
      ++width_;
      widenAt_ += 1LL << (width_ - 1);
    }
    if (codesSinceClear_ >= clearAt_) EmitClear();
  }

  void FlushRun(long long n) {
    if (n == 1) {
      PutPlain(runPixel_);
    } else if (justCleared_) {
      RestartRuns(n);
    } else if (longestRun_ >= 2 && tablePixel_ == runPixel_) {
      ReuseRuns(n);
    } else {
      RepeatOrRestart(n);
    }
  }

  void RestartRuns(long long n) {
    clearAt_ = codeBudget_;
    tablePixel_ = runPixel_;
    long long k = 1;
    while (n > 0) {
      if (k == 1) {
        longestRun_ = 1;
        PutPlain(runPixel_);
        n -= 1;
      } else if (k <= n) {
        longestRun_ = k;
        PutPlain(first_ + k - 2);
        n -= k;
      } else if (n == 1) {
        ++longestRun_;
        PutPlain(runPixel_);
        break;
      } else {
        ++longestRun_;
        PutPlain(first_ + n - 2);
        break;
      }
      k = codesSinceClear_ == 0 ? 1 : k + 1;
    }
    RestoreClearLimit();
  }

  void RepeatOrRestart(long long n) {
    if (1 + TriangleCost(n, codeBudget_) < n) {
      EmitClear();
      RestartRuns(n);
      return;
    }
    for (long long i = 0; i < n; ++i) PutPlain(runPixel_);
  }

  void ReuseRuns(long long n) {
    long long reps = n / longestRun_;
    long long rest = n % longestRun_;
    long long restCost = rest > 0 ? 1 : 0;
    if (codesSinceClear_ + reps + restCost > codeBudget_) {
      reps = codeBudget_ - codesSinceClear_;
      rest = n - reps * longestRun_;
      restCost = 1 + TriangleCost(rest, codeBudget_);
    }
    if (1 + TriangleCost(n, codeBudget_) < reps + restCost) {
      EmitClear();
      RestartRuns(n);
      return;
    }
    clearAt_ = codeBudget_;
    for (long long i = 0; i < reps; ++i) PutPlain(first_ + longestRun_ - 2);
    if (rest > 0) {
      if (justCleared_) {
        RestartRuns(rest);
      } else if (rest == 1) {
        PutPlain(runPixel_);
      } else {
        PutPlain(first_ + rest - 2);
      }
    }
    RestoreClearLimit();
  }

  void RestoreClearLimit() {
    clearAt_ = normalClearAt_;
    if (codesSinceClear_ >= clearAt_) EmitClear();
  }

  // Whole triangles of limit codes, then the smallest m with 1 + ... + m >= n.
  static long long TriangleCost(long long n, long long limit) {
    const long long per = limit * (limit + 1) / 2;
    long long cost = 0;
    while (per <= n) {
      cost += limit;
      n -= per;
    }
    long long m = 0;
    while (m * (m + 1) / 2 < n) ++m;
    return cost + m;
  }

  long long codeBudget_ = 0, firstWidenAt_ = 0, normalClearAt_ = 0, longestRun_ = 0, codesSinceClear_ = 0;
  long long clearAt_ = 0, widenAt_ = 0;
  int runPixel_ = -1, tablePixel_ = 0;
};

}  // namespace pixolo::test
