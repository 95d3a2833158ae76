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

#include <cstdint>
#include <memory>
#include <span>

#include "gif/render/DitherEngine.h"

namespace pixolo {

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
  TColorMatch Pixel(Lookup& lookup, int red, int green, int blue) {
    const TErrorCell here = Cell[Dir];
    const int r = ClampChannel(red + DivideRounded<16>(CarrySum.Red + here.Red));
    const int g = ClampChannel(green + DivideRounded<16>(CarrySum.Green + here.Green));
    const int b = ClampChannel(blue + DivideRounded<16>(CarrySum.Blue + here.Blue));
    const TColorMatch match = FindNearest(lookup, r, g, b);
    Spread(Cell->Red, CarrySum.Red, BelowSum.Red, BelowPrevSum.Red, r - match.Red);
    Spread(Cell->Green, CarrySum.Green, BelowSum.Green, BelowPrevSum.Green, g - match.Green);
    Spread(Cell->Blue, CarrySum.Blue, BelowSum.Blue, BelowPrevSum.Blue, b - match.Blue);
    Cell += Dir;
    return match;
  }

  // A pixel passed over spreads as an error of 0, except that nothing is
  // carried to the next pixel.
  template <int Dir>
  void PassOver() {
    *Cell = BelowPrevSum;
    BelowPrevSum = BelowSum;
    BelowSum = {};
    CarrySum = {};
    Cell += Dir;
  }

 private:
  static void Spread(std::int32_t& cellBehind, std::int32_t& carry, std::int32_t& below, std::int32_t& belowPrev,
                     int error) {
    cellBehind = belowPrev + 3 * error;
    belowPrev = below + 5 * error;
    below = error;
    carry = 7 * error;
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
