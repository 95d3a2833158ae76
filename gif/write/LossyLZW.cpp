#include "gif/write/LossyLZW.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gif/write/FullTableWatch.h"

namespace pixolo {

namespace {

constexpr int kTableSize = 4096;
// As the encoder: when the next entry would be this code, a clear comes
// instead and the table starts again.
constexpr int kLastCode = 4095;
constexpr std::int16_t kNone = -1;
// Tolerance in levels of distance per level of lossiness.
constexpr double kLevelsPerStep = 0.3;

// The string table of the parse: exact lookup by (string, pixel), and each
// string's longer strings as a list, for the near ones.
class TStrings {
 public:
  // lookup: the thread's table, all zero, given back all zero.
  TStrings(int clearCode, bool keepFull, std::vector<std::uint16_t>& lookup)
      : clear_(clearCode), keepFull_(keepFull), lookup_(lookup) {
    firstChild_.fill(kNone);
    nextSibling_.fill(kNone);
    nextFree_ = clear_ + 2;
  }
  ~TStrings() { Reset(); }
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Find(int string, int pixel) const {
    return lookup_[static_cast<std::size_t>(string) * 256 + static_cast<std::size_t>(pixel)] - 1;
  }

  // The strings one pixel longer than string, through their last pixels.
  template <class Visit>
  void ForEachChild(int string, const Visit& visit) const {
    for (int c = firstChild_[static_cast<std::size_t>(string)]; c >= 0 && c < kTableSize;
         c = nextSibling_[static_cast<std::size_t>(c)])
      visit(c, last_[static_cast<std::size_t>(c)]);
  }

  // The string (of length pixels) ended before pixel: the entry it and the
  // pixel make, or a clear when the table is full, as the encoder does.
  void End(int string, int pixel, std::int64_t length) {
    if (keepFull_) {
      const bool full = nextFree_ >= kTableSize;
      if (!full) Add(string, pixel);
      if (watch_.ClearAfter(length, full)) Reset();
      return;
    }
    if (nextFree_ >= kLastCode) {
      Reset();
      return;
    }
    Add(string, pixel);
  }

 private:
  void Add(int string, int pixel) {
    const auto code = static_cast<std::int16_t>(nextFree_++);
    lookup_[static_cast<std::size_t>(string) * 256 + static_cast<std::size_t>(pixel)] =
        static_cast<std::uint16_t>(code + 1);
    last_[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(pixel);
    prefix_[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(string);
    nextSibling_[static_cast<std::size_t>(code)] = firstChild_[static_cast<std::size_t>(string)];
    firstChild_[static_cast<std::size_t>(string)] = code;
  }

  void Reset() {
    // Only the entries made since the last clear are taken out again.
    for (int code = clear_ + 2; code < nextFree_; ++code) {
      const auto at = static_cast<std::size_t>(code);
      lookup_[static_cast<std::size_t>(prefix_[at]) * 256 + last_[at]] = 0;
      firstChild_[static_cast<std::size_t>(prefix_[at])] = kNone;
      firstChild_[at] = kNone;
      nextSibling_[at] = kNone;
    }
    nextFree_ = clear_ + 2;
    watch_.Reset();
  }

  int clear_;
  bool keepFull_;
  TFullTableWatch watch_;
  int nextFree_ = 0;
  std::vector<std::uint16_t>& lookup_;  // code + 1 of (string, pixel); 0: none
  std::array<std::int16_t, kTableSize> firstChild_{};
  std::array<std::int16_t, kTableSize> nextSibling_{};
  std::array<std::int16_t, kTableSize> prefix_{};
  std::array<std::uint8_t, kTableSize> last_{};
};

}  // namespace

double LossyTolerance(int level) {
  return std::clamp(level, 0, kMaxLossyLevel) * kLevelsPerStep;
}

void ChoosePixels(const TPixelChoices& choices, std::span<const TPaletteEntry> palette) {
  const std::span<std::uint8_t> pixels = choices.Pixels;
  if (pixels.empty()) return;
  const bool anyStill = choices.Transparent && !choices.Still.empty();
  if (!anyStill && (choices.LossyLevel <= 0 || palette.empty())) return;
  const int transparent = choices.Transparent ? *choices.Transparent : -1;
  const double tolerance = LossyTolerance(choices.LossyLevel);
  const int limit = choices.LossyLevel > 0 ? static_cast<int>(tolerance * tolerance) : -1;
  const auto count = static_cast<int>(palette.size());
  std::vector<int> distance;
  if (limit >= 0) {
    distance.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(count));
    for (int a = 0; a < count; ++a)
      for (int b = 0; b < count; ++b) {
        const TPaletteEntry& x = palette[static_cast<std::size_t>(a)];
        const TPaletteEntry& y = palette[static_cast<std::size_t>(b)];
        const int dr = x.peRed - y.peRed, dg = x.peGreen - y.peGreen, db = x.peBlue - y.peBlue;
        distance[static_cast<std::size_t>(a * count + b)] = dr * dr + dg * dg + db * db;
      }
  }
  // How far index b is from what pixel a shows; beyond the limit where no
  // colour may change, or for the transparent index.
  const auto apart = [&](int a, int b) {
    if (limit < 0 || a >= count || b >= count || a == transparent || b == transparent) return limit + 1;
    return distance[static_cast<std::size_t>(a * count + b)];
  };
  const auto still = [&](std::size_t i) { return anyStill && choices.Still[i] != 0; };
  // Pixels are bytes: the codes start above eight bits at most.
  // A frame's parse allocates nothing: the thread keeps its table.
  thread_local std::vector<std::uint16_t> lookup(static_cast<std::size_t>(kTableSize) * 256, 0);
  TStrings strings(1 << std::clamp(choices.CodeSize, 2, 8), choices.KeepFullTables, lookup);
  if (still(0) && pixels[0] != transparent) pixels[0] = static_cast<std::uint8_t>(transparent);
  int current = pixels[0];
  std::int64_t length = 1;
  bool lastTransparent = pixels[0] == transparent;
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const int own = pixels[i];
    const bool free = still(i) && own != transparent;
    // A still pixel goes on as the one before went: transparent runs stay
    // transparent, drawn areas drawn.
    const int first = free && lastTransparent ? transparent : own;
    const int second = free ? (first == own ? transparent : own) : -1;
    if (const int found = strings.Find(current, first); found >= 0) {
      pixels[i] = static_cast<std::uint8_t>(first);
      current = found;
      ++length;
      lastTransparent = first == transparent;
      continue;
    }
    if (second >= 0) {
      if (const int found = strings.Find(current, second); found >= 0) {
        pixels[i] = static_cast<std::uint8_t>(second);
        current = found;
        ++length;
        lastTransparent = second == transparent;
        continue;
      }
    }
    int best = -1;
    int bestDistance = limit + 1;
    if (own != transparent && limit >= 0) {
      strings.ForEachChild(current, [&](int child, int last) {
        const int d = apart(own, last);
        if (d < bestDistance) {
          bestDistance = d;
          best = child;
          pixels[i] = static_cast<std::uint8_t>(last);
        }
      });
    }
    if (best >= 0) {
      current = best;
      ++length;
      lastTransparent = false;
      continue;
    }
    // A new string: a still pixel starts it transparent, which most of the
    // strings around it are.
    if (free) pixels[i] = static_cast<std::uint8_t>(transparent);
    strings.End(current, pixels[i], length);
    current = pixels[i];
    length = 1;
    lastTransparent = pixels[i] == transparent;
  }
}

}  // namespace pixolo
