// Floyd-Steinberg error diffusion: of a pixel's error, 7/16 go to the next
// pixel of the row, 3/16 below behind, 5/16 below and 1/16 below ahead
// ("ahead" and "behind" along the scan direction).
//
// One row of cells serves both rows: the cells ahead of the cursor still hold
// what this row receives from the row above, the cells behind it already hold
// what the next row receives. The next row's sums are built up in running
// sums and written one cell behind the cursor, so each cell is read once and
// written once per pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "gif/render/DitherEngine.h"

namespace pixolo {

// Under a lookup that maps each channel on its own (ChannelwiseLookup, the
// colour cube), the engine tabulates for every sum of a channel value and the
// error share it receives what the pixel passes on: its error once, three,
// five and seven times (the shares of the cells below and of the next pixel)
// and the channel's part of the palette index. From one pixel to the next
// there is then an addition, a mask and one table read, with no clamp,
// division, lookup arithmetic or multiplication in between; that chain and
// the number of steps per pixel bound the speed of a row. The results are
// those of the steps as written, bit for bit.
struct alignas(16) TFloydSteinbergChannel {
  // 7 x error + 8: the next pixel's share with half the divisor added, so
  // that the sum it meets is ready to be divided.
  std::int32_t CarryAndHalf;
  std::int32_t BelowBehind;  // 3 x error
  std::int32_t Below;        // 5 x error
  std::int8_t Error;
  // Lookup::IndexOfSteps of this channel's step and zero for the others.
  std::uint8_t RedPart;
  std::uint8_t GreenPart;
  std::uint8_t BluePart;
};
static_assert(sizeof(TFloydSteinbergChannel) == 16, "a row's index arithmetic relies on 16-byte entries");

template <class Lookup>
class TFloydSteinbergChannelTable {
  static constexpr std::array<int, 2> ErrorRange() {
    int lowest = 0, highest = 0;
    for (int v = 0; v < 256; ++v) {
      const int error = v - Lookup::ChannelStep(static_cast<std::uint8_t>(v)).Level;
      lowest = std::min(lowest, error);
      highest = std::max(highest, error);
    }
    return {lowest, highest};
  }
  // Whether the index of three steps is the sum of one part per channel.
  static constexpr bool IndexAddsParts() {
    std::array<int, 256> steps{};
    std::size_t count = 0;
    for (int v = 0; v < 256; ++v) {
      const int step = Lookup::ChannelStep(static_cast<std::uint8_t>(v)).Step;
      if (count == 0 || steps[count - 1] != step) steps[count++] = step;
    }
    for (std::size_t r = 0; r < count; ++r)
      for (std::size_t g = 0; g < count; ++g)
        for (std::size_t b = 0; b < count; ++b) {
          const int parts = Lookup::IndexOfSteps(steps[r], 0, 0) + Lookup::IndexOfSteps(0, steps[g], 0) +
                            Lookup::IndexOfSteps(0, 0, steps[b]);
          if (Lookup::IndexOfSteps(steps[r], steps[g], steps[b]) != static_cast<std::uint8_t>(parts))
            return false;
        }
    return true;
  }
  static_assert(ErrorRange()[0] >= -128 && ErrorRange()[1] <= 127, "errors are kept in a byte");
  static_assert(IndexAddsParts(), "the index is kept as one part per channel");

 public:
  // The 16 weights that reach a pixel add up errors of this lookup only, so
  // what a pixel receives stays within the lookup's own error range.
  static constexpr int kLowest = DivideRounded<16>(16 * ErrorRange()[0]);
  static constexpr int kHighest = 255 + DivideRounded<16>(16 * ErrorRange()[1]);

  // The entry for a pixel's channel value, given the previous pixel's entry
  // and the undivided sum the pixel's cell holds. The share is (sum + 8) / 16
  // truncated toward zero: a shift where sum + 8 is not negative, so there
  // the channel value (times 16) can join the sum before the division, and
  // the entry starts at the result with its low four bits cleared. That
  // leaves one addition, the mask and the read between the previous entry
  // and this one. Negative sums (rare: the cube's errors lean positive) take
  // the division as written. Sums of this lookup's errors never reach past
  // the table's end (see kLowest and kHighest), so no other bound is checked.
  [[gnu::always_inline]] static const TFloydSteinbergChannel& Next(const TFloydSteinbergChannel& previous,
                                                                   int channel, int here) {
    // In pointer width from the loads on, so that no widening stands on the
    // chain either.
    const std::ptrdiff_t sixteenTimes = 16 * std::ptrdiff_t{channel};
    const std::ptrdiff_t sum = std::ptrdiff_t{previous.CarryAndHalf} + (std::ptrdiff_t{here} + sixteenTimes);
    if (sum < sixteenTimes) [[unlikely]]
      return At(channel, (previous.CarryAndHalf + here) / 16);
    return *reinterpret_cast<const TFloydSteinbergChannel*>(reinterpret_cast<const char*>(kFromZero) +
                                                            (sum & ~15));
  }

  // An entry whose error is error; a passed-over pixel counts as an error of
  // 0 even where the lookup never errs by 0.
  static const TFloydSteinbergChannel& WithError(int error) {
    if (error == 0) return kNoError;
    for (const TFloydSteinbergChannel& entry : kEntries)
      if (entry.Error == error) return entry;
    return kNoError;  // not an error of this lookup: the cursors never carry one
  }

 private:
  // The entry for a channel value and the share of error it receives, the
  // way the division is written.
  [[gnu::always_inline]] static const TFloydSteinbergChannel& At(int channel, int share) {
    auto index = static_cast<unsigned>((channel - kLowest) + share);
    // Outside the range only if the cells were not filled by this lookup.
    if (index > static_cast<unsigned>(kHighest - kLowest)) [[unlikely]]
      index = ClampChannel(channel + share) - kLowest;
    return kEntries[index];
  }

  static constexpr std::array<TFloydSteinbergChannel, kHighest - kLowest + 1> kEntries = [] {
    std::array<TFloydSteinbergChannel, kHighest - kLowest + 1> entries{};
    for (int sum = kLowest; sum <= kHighest; ++sum) {
      // sum is a channel value plus the error share it received.
      const auto value = static_cast<std::uint8_t>(ClampChannel(sum));
      const auto step = Lookup::ChannelStep(value);
      const int error = value - step.Level;
      entries[static_cast<std::size_t>(sum - kLowest)] = {7 * error + 8,
                                                          3 * error,
                                                          5 * error,
                                                          static_cast<std::int8_t>(error),
                                                          Lookup::IndexOfSteps(step.Step, 0, 0),
                                                          Lookup::IndexOfSteps(0, step.Step, 0),
                                                          Lookup::IndexOfSteps(0, 0, step.Step)};
    }
    return entries;
  }();
  static constexpr TFloydSteinbergChannel kNoError{8, 0, 0, 0, 0, 0, 0};
  // Entry 0 is the value 0 (kLowest is never above 0).
  static constexpr const TFloydSteinbergChannel* kFromZero = kEntries.data() - kLowest;
};

// The state that moves along a row: the cursor and, per channel, the running
// sums. Kept apart from the engine so that the row loops can hold it in
// registers. Its steps serve every lookup: the per-pixel interface (which
// sees only TColorLookup) and the row loops under lookups that do not map
// each channel on its own; those that do go through
// TFloydSteinbergChannelCursor.
struct TFloydSteinbergCursor {
  // The cell of the previous column in scan direction.
  TErrorCell* Cell = nullptr;
  // 7 x the previous pixel's error, for this pixel.
  TErrorCell CarrySum;
  // The previous pixel's error, which its below-ahead neighbour receives.
  TErrorCell BelowSum;
  // What the cell below the previous pixel has collected so far.
  TErrorCell BelowPrevSum;

  template <int Dir, class Lookup>
  [[gnu::always_inline]] TColorMatch Pixel(Lookup& lookup, int red, int green, int blue) {
    const TErrorCell here = Cell[Dir];
    const int r = DivideRounded<16>(CarrySum.Red + here.Red);
    const int g = DivideRounded<16>(CarrySum.Green + here.Green);
    const int b = DivideRounded<16>(CarrySum.Blue + here.Blue);
    const auto vr = static_cast<int>(ClampChannel(red + r));
    const auto vg = static_cast<int>(ClampChannel(green + g));
    const auto vb = static_cast<int>(ClampChannel(blue + b));
    const TColorMatch match = FindNearest(lookup, vr, vg, vb);
    const TErrorCell error{vr - match.Red, vg - match.Green, vb - match.Blue};
    Spread(Cell->Red, BelowSum.Red, BelowPrevSum.Red, error.Red);
    Spread(Cell->Green, BelowSum.Green, BelowPrevSum.Green, error.Green);
    Spread(Cell->Blue, BelowSum.Blue, BelowPrevSum.Blue, error.Blue);
    CarrySum = {7 * error.Red, 7 * error.Green, 7 * error.Blue};
    Cell += Dir;
    return match;
  }

  // A pixel passed over spreads as an error of 0, except that nothing is
  // carried to the next pixel.
  template <int Dir>
  [[gnu::always_inline]] void PassOver() {
    *Cell = BelowPrevSum;
    BelowPrevSum = BelowSum;
    BelowSum = {};
    CarrySum = {};
    Cell += Dir;
  }

 private:
  [[gnu::always_inline]] static void Spread(std::int32_t& cellBehind, std::int32_t& below,
                                            std::int32_t& belowPrev, int error) {
    cellBehind = belowPrev + 3 * error;
    belowPrev = below + 5 * error;
    below = error;
  }
};

// The row loops' cursor under a lookup that maps each channel on its own. It
// gives the indexes TFloydSteinbergCursor gives, bit for bit, keeping fewer
// values in registers: per channel the table entry of the previous pixel
// (its carry and its error are read from there; the carry had to be read
// from the table on the way anyway) and the sum of the cell below it. Built
// from the engine's cursor at a row's start or in its middle, and stored
// back into it.
template <class Lookup>
requires ChannelwiseLookup<Lookup>
class TFloydSteinbergChannelCursor {
  using TTable = TFloydSteinbergChannelTable<Lookup>;

 public:
  // The engine's cursor carries the previous pixel's error (and 7 times it)
  // or nothing; an entry of the same lookup gave it.
  explicit TFloydSteinbergChannelCursor(const TFloydSteinbergCursor& from)
      : cell_(from.Cell),
        belowPrevSum_(from.BelowPrevSum),
        red_(&TTable::WithError(from.BelowSum.Red)),
        green_(&TTable::WithError(from.BelowSum.Green)),
        blue_(&TTable::WithError(from.BelowSum.Blue)) {}

  void StoreInto(TFloydSteinbergCursor& to) const {
    to.Cell = cell_;
    to.CarrySum = {7 * red_->Error, 7 * green_->Error, 7 * blue_->Error};
    to.BelowSum = {red_->Error, green_->Error, blue_->Error};
    to.BelowPrevSum = belowPrevSum_;
  }

  // The palette index for the pixel; row loops need no more.
  template <int Dir, class AnyLookup>
  [[gnu::always_inline]] std::uint8_t Pixel(AnyLookup&, int red, int green, int blue) {
    const TErrorCell& here = cell_[Dir];
    const TFloydSteinbergChannel& r = TTable::Next(*red_, red, here.Red);
    const TFloydSteinbergChannel& g = TTable::Next(*green_, green, here.Green);
    const TFloydSteinbergChannel& b = TTable::Next(*blue_, blue, here.Blue);
    cell_->Red = belowPrevSum_.Red + r.BelowBehind;
    cell_->Green = belowPrevSum_.Green + g.BelowBehind;
    cell_->Blue = belowPrevSum_.Blue + b.BelowBehind;
    belowPrevSum_ = {red_->Error + r.Below, green_->Error + g.Below, blue_->Error + b.Below};
    red_ = &r;
    green_ = &g;
    blue_ = &b;
    cell_ += Dir;
    return static_cast<std::uint8_t>(r.RedPart + g.GreenPart + b.BluePart);
  }

  template <int Dir>
  [[gnu::always_inline]] void PassOver() {
    *cell_ = belowPrevSum_;
    belowPrevSum_ = {red_->Error, green_->Error, blue_->Error};
    red_ = green_ = blue_ = &TTable::WithError(0);
    cell_ += Dir;
  }

 private:
  // Members only, none pointing into the cursor: a row loop holds them in
  // registers, which the bytes it writes could not alias.
  TErrorCell* cell_;
  TErrorCell belowPrevSum_;
  const TFloydSteinbergChannel* red_;
  const TFloydSteinbergChannel* green_;
  const TFloydSteinbergChannel* blue_;
};

class TFloydSteinbergDitherer final : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int width, TColorLookup& lookup);

  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                           std::uint8_t& outGreen, std::uint8_t& outBlue) override;
  void AdvanceRow() override;

  // The RowWidth + 2 cells: column c is cell c + 1, cells 0 and RowWidth + 1
  // are guards that take what falls off the row's ends.
  std::span<const TErrorCell> ErrorCells() const {
    return {cells_.get(), static_cast<std::size_t>(RowWidth()) + 2};
  }

 protected:
  void PassOverPixel() override;

 private:
  friend struct TDitherRowAccess;
  // The cursor at the start of a row: on the guard before its first column.
  void ResetCursor();

  std::unique_ptr<TErrorCell[]> cells_;
  TFloydSteinbergCursor cursor_;
};

}  // namespace pixolo
