#include "gif/write/LossyLZW.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gif/write/FullTableWatch.h"
#include "gif/write/LZWStringTable.h"

namespace pixolo {

namespace {

constexpr int kTableSize = 4096;
// As the encoder: when the next entry would be this code, a clear comes
// instead and the table starts again.
constexpr int kLastCode = 4095;
constexpr std::int16_t kNone = -1;
// Tolerance in levels of distance per level of lossiness.
constexpr double kLevelsPerStep = 0.3;
// Strings looked at beyond those one pixel longer, for each string a frame's
// parse makes: enough to find the long ones a lossy level opens, a bound on
// its time where many colours are near each other.
constexpr int kSearchBudget = 64;

// A string of the table that the pixels from a place on may be shown as.
struct TStep {
  int Node;
  int Length;
  int Error;
};

// The string table of the parse: exact lookup by (string, pixel), and each
// string's longer strings as a list, for the near ones.
class TStrings {
 public:
  // table: the encoder's kind, leased empty and given back empty.
  TStrings(int clearCode, bool keepFull, TLZWStringTable& table)
      : clear_(clearCode), keepFull_(keepFull), table_(table) {
    firstChild_.fill(kNone);
    nextSibling_.fill(kNone);
    nextFree_ = clear_ + 2;
  }
  ~TStrings() { Reset(); }
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Find(int string, int pixel) const {
    const auto p = static_cast<std::uint32_t>(pixel);
    const std::uint16_t entry =
        table_.Entries()[TLZWStringTable::Slot(static_cast<std::uint32_t>(string), p)];
    return entry == 0 ? -1 : static_cast<int>(TLZWStringTable::CodeOf(entry, p));
  }

  std::uint8_t Last(int code) const { return last_[static_cast<std::size_t>(code)]; }
  int Prefix(int code) const { return prefix_[static_cast<std::size_t>(code)]; }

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
    const auto p = static_cast<std::uint32_t>(pixel);
    table_.Store(TLZWStringTable::Slot(static_cast<std::uint32_t>(string), p), p,
                 static_cast<std::uint32_t>(code));
    last_[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(pixel);
    prefix_[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(string);
    nextSibling_[static_cast<std::size_t>(code)] = firstChild_[static_cast<std::size_t>(string)];
    firstChild_[static_cast<std::size_t>(string)] = code;
  }

  void Reset() {
    // Only the entries made since the last clear are taken out again.
    table_.Clear(static_cast<std::uint32_t>(clear_ + 2), static_cast<std::uint32_t>(nextFree_));
    for (int code = clear_ + 2; code < nextFree_; ++code) {
      const auto at = static_cast<std::size_t>(code);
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
  TLZWStringTable& table_;
  std::array<std::int16_t, kTableSize> firstChild_{};
  std::array<std::int16_t, kTableSize> nextSibling_{};
  std::array<std::int16_t, kTableSize> prefix_{};
  std::array<std::uint8_t, kTableSize> last_{};
};

}  // namespace

namespace {

// One frame's parse: its pixels, what each may show instead, and the table.
class TPixelChooser {
 public:
  TPixelChooser(const TPixelChoices& choices, std::span<const TPaletteEntry> palette, int limit,
                TLZWStringTable& table)
      : choices_(choices),
        pixels_(choices.Pixels),
        own_(pixels_.begin(), pixels_.end()),
        anyStill_(choices.Transparent && !choices.Still.empty()),
        transparent_(choices.Transparent ? *choices.Transparent : -1),
        limit_(limit),
        count_(static_cast<int>(palette.size())),
        strings_(1 << std::clamp(choices.CodeSize, 2, 8), choices.KeepFullTables, table) {
    if (limit_ < 0) return;
    distance_.resize(static_cast<std::size_t>(count_) * static_cast<std::size_t>(count_));
    for (int a = 0; a < count_; ++a)
      for (int b = 0; b < count_; ++b) {
        const TPaletteEntry& x = palette[static_cast<std::size_t>(a)];
        const TPaletteEntry& y = palette[static_cast<std::size_t>(b)];
        const int dr = x.peRed - y.peRed, dg = x.peGreen - y.peGreen, db = x.peBlue - y.peBlue;
        distance_[static_cast<std::size_t>(a * count_ + b)] = dr * dr + dg * dg + db * db;
      }
  }

  // Without loss: each pixel extends the string at hand as its own index or,
  // where it is still, as the transparent one; a still pixel goes on as the
  // one before went (transparent runs stay transparent, drawn areas drawn),
  // which keeps the table's strings those the frame uses again.
  void ChooseLossless();
  // With loss: at each string the longest the table holds that the pixels
  // may be shown as (LongestString), which the greedy choice of the next
  // pixel alone misses where many colours are near.
  void ChooseLossy();

 private:
  bool Still(std::size_t i) const { return anyStill_ && choices_.Still[i] != 0; }
  // How far index b is from what pixel a shows; beyond the limit where no
  // colour may change, or for the transparent index.
  int Apart(int a, int b) const {
    if (limit_ < 0 || a >= count_ || b >= count_ || a == transparent_ || b == transparent_) return limit_ + 1;
    return distance_[static_cast<std::size_t>(a * count_ + b)];
  }
  // What pixel i may show as index instead of its own, at what distance; -1
  // where it may not.
  int Cost(std::size_t i, int index) const {
    const int own = own_[i];
    if (index == own) return 0;
    if (Still(i) && (index == transparent_ || own == transparent_)) return 0;
    const int d = Apart(own, index);
    return d <= limit_ ? d : -1;
  }
  TStep LongestString(int node, std::size_t from);
  // A new string at pixel i, after the one at hand of length.
  void StartString(std::size_t i, int current, std::int64_t length) {
    // A still pixel starts it transparent, which most of the strings around it are.
    if (Still(i) && own_[i] != transparent_) pixels_[i] = static_cast<std::uint8_t>(transparent_);
    if (length > 0) strings_.End(current, pixels_[i], length);
  }

  const TPixelChoices& choices_;
  std::span<std::uint8_t> pixels_;
  std::vector<std::uint8_t> own_;
  bool anyStill_;
  int transparent_;
  int limit_;
  int count_;
  std::vector<int> distance_;
  TStrings strings_;
  std::vector<TStep> stack_;
};

void TPixelChooser::ChooseLossless() {
  StartString(0, 0, 0);
  int current = pixels_[0];
  std::int64_t length = 1;
  bool lastTransparent = pixels_[0] == transparent_;
  for (std::size_t i = 1; i < pixels_.size(); ++i) {
    const int own = own_[i];
    const bool free = Still(i) && own != transparent_;
    const int first = free && lastTransparent ? transparent_ : own;
    const int second = free ? (first == own ? transparent_ : own) : -1;
    int found = strings_.Find(current, first);
    int chosen = first;
    if (found < 0 && second >= 0) found = strings_.Find(current, chosen = second);
    if (found >= 0) {
      pixels_[i] = static_cast<std::uint8_t>(chosen);
      current = found;
      ++length;
      lastTransparent = chosen == transparent_;
      continue;
    }
    StartString(i, current, length);
    current = pixels_[i];
    length = 1;
    lastTransparent = pixels_[i] == transparent_;
  }
}

// The longest string of the table that the pixels from on, each as it may be
// shown, continue node with (the least moved among equally long ones). Every
// string one pixel longer is looked at, so that a string ends only where no
// choice extends it, as the encoder's would; deeper ones within a budget.
TStep TPixelChooser::LongestString(int node, std::size_t from) {
  TStep best{node, 0, 0};
  stack_.clear();
  stack_.push_back(best);
  int budget = kSearchBudget;
  while (!stack_.empty()) {
    const TStep at = stack_.back();
    stack_.pop_back();
    if (at.Length > best.Length || (at.Length == best.Length && at.Error < best.Error)) best = at;
    const std::size_t i = from + static_cast<std::size_t>(at.Length);
    if (i >= pixels_.size() || (at.Length > 0 && --budget < 0)) continue;
    strings_.ForEachChild(at.Node, [&](int child, int last) {
      if (const int d = Cost(i, last); d >= 0) stack_.push_back({child, at.Length + 1, at.Error + d});
    });
  }
  return best;
}

void TPixelChooser::ChooseLossy() {
  StartString(0, 0, 0);
  int current = pixels_[0];
  std::int64_t length = 1;
  std::size_t i = 1;
  while (i < pixels_.size()) {
    const TStep found = LongestString(current, i);
    if (found.Length == 0) {
      StartString(i, current, length);
      current = pixels_[i];
      length = 1;
      ++i;
      continue;
    }
    // The string's pixels, back from its end through the table.
    int node = found.Node;
    for (std::size_t k = i + static_cast<std::size_t>(found.Length); k-- > i;) {
      pixels_[k] = strings_.Last(node);
      node = strings_.Prefix(node);
    }
    i += static_cast<std::size_t>(found.Length);
    length += found.Length;
    current = found.Node;
  }
}

}  // namespace

double LossyTolerance(int level) {
  return std::clamp(level, 0, kMaxLossyLevel) * kLevelsPerStep;
}

void ChoosePixels(const TPixelChoices& choices, std::span<const TPaletteEntry> palette) {
  if (choices.Pixels.empty()) return;
  const bool anyStill = choices.Transparent && !choices.Still.empty();
  const bool lossy = choices.LossyLevel > 0 && !palette.empty();
  if (!anyStill && !lossy) return;
  const double tolerance = LossyTolerance(choices.LossyLevel);
  // Pixels are bytes: the codes start above eight bits at most.
  // A frame's parse allocates no table: it leases the thread's encoder table.
  TLZWStringTable::TLease table;
  TPixelChooser chooser(choices, palette, lossy ? static_cast<int>(tolerance * tolerance) : -1, *table);
  if (lossy) {
    chooser.ChooseLossy();
  } else {
    chooser.ChooseLossless();
  }
}

}  // namespace pixolo
