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
// error share it receives what the pixel passes on: the value clamped and
// looked up, its error once and seven times (the next pixel's carry). From
// one pixel to the next there is then the division and one table read, with
// no clamp, lookup arithmetic or multiplication in between; that chain is
// what bounds the speed of a row. The results are those of the steps as
// written, bit for bit.
struct TFloydSteinbergChannel {
  std::int32_t Carry;
  std::int16_t Error;
  std::uint8_t Step;
  std::uint8_t Level;
};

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

 public:
  // The 16 weights that reach a pixel add up errors of this lookup only, so
  // what a pixel receives stays within the lookup's own error range.
  static constexpr int kLowest = DivideRounded<16>(16 * ErrorRange()[0]);
  static constexpr int kHighest = 255 + DivideRounded<16>(16 * ErrorRange()[1]);

  // The entry for a channel value and the share of error it receives.
  [[gnu::always_inline]] static const TFloydSteinbergChannel& At(int channel, int share) {
    // The table's offset joins the channel value before the share does, so
    // that it adds nothing to the chain from one pixel to the next.
    auto index = static_cast<unsigned>((channel - kLowest) + share);
    // Outside the range only if the cells were not filled by this lookup.
    if (index > static_cast<unsigned>(kHighest - kLowest)) [[unlikely]]
      index = ClampChannel(channel + share) - kLowest;
    return kEntries[index];
  }

 private:
  static constexpr std::array<TFloydSteinbergChannel, kHighest - kLowest + 1> kEntries = [] {
    std::array<TFloydSteinbergChannel, kHighest - kLowest + 1> entries{};
    for (int sum = kLowest; sum <= kHighest; ++sum) {
      // sum is a channel value plus the error share it received.
      const auto value = static_cast<std::uint8_t>(ClampChannel(sum));
      const auto step = Lookup::ChannelStep(value);
      const int error = value - step.Level;
      entries[static_cast<std::size_t>(sum - kLowest)] = {7 * error, static_cast<std::int16_t>(error),
                                                          step.Step, step.Level};
    }
    return entries;
  }();
};

// The state that moves along a row: the cursor and, per channel, the running
// sums. Kept apart from the engine so that the row loops can hold it in
// registers.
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
    if constexpr (ChannelwiseLookup<Lookup>) {
      using TTable = TFloydSteinbergChannelTable<Lookup>;
      const TFloydSteinbergChannel& cr = TTable::At(red, r);
      const TFloydSteinbergChannel& cg = TTable::At(green, g);
      const TFloydSteinbergChannel& cb = TTable::At(blue, b);
      Spread(Cell->Red, BelowSum.Red, BelowPrevSum.Red, cr.Error);
      Spread(Cell->Green, BelowSum.Green, BelowPrevSum.Green, cg.Error);
      Spread(Cell->Blue, BelowSum.Blue, BelowPrevSum.Blue, cb.Error);
      CarrySum = {cr.Carry, cg.Carry, cb.Carry};
      Cell += Dir;
      return {Lookup::IndexOfSteps(cr.Step, cg.Step, cb.Step), cr.Level, cg.Level, cb.Level};
    } else {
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
