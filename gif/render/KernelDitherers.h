// The error-diffusion engines whose kernel reaches rows below the current one
// directly: each keeps one row of error cells per kernel row (this row, the
// next, ...), adds weight x error into the cells of pixels not yet visited,
// and divides a cell's sum once, when its pixel is visited.
//
//   engine               divisor  rows  this row   rows below (offsets -2 .. +2)
//   TStuckiDitherer        42      3    8 4        2 4 8 4 2 / 1 2 4 2 1
//   TSierraDitherer        32      3    5 3        2 4 5 4 2 / 0 2 3 2 0
//   TJaJuNiDitherer        48      3    7 5        3 5 7 5 3 / 1 3 5 3 1
//   TSteveArcheDitherer   200      4    +2: 32     Stevenson-Arce, see its kernel
//   TBurkesDitherer        32      2    8 4        2 4 8 4 2
//
// Offsets count along the scan direction, so a right-to-left row mirrors the
// kernel. Each row has guard cells on both sides as wide as the kernel
// reaches; what falls off the picture lands there, is never read, and is
// cleared when the row's buffer is reused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "gif/render/DitherEngine.h"

namespace pixolo {

inline constexpr int kMaxKernelRows = 4;
inline constexpr int kKernelCentre = 3;
inline constexpr int kKernelSpan = 2 * kKernelCentre + 1;

struct TDiffusionKernel {
  int ErrorDivisor;
  // Rows of error cells, this row included.
  int Rows;
  // Columns the kernel reaches to either side: the guard cells per side.
  int Reach;
  // Weights[row][kKernelCentre + offset], offset along the scan direction.
  std::array<std::array<int, kKernelSpan>, kMaxKernelRows> Weights;
};

// Weights only where the kernel may reach (in this row only ahead of the
// pixel), and adding up to the divisor.
constexpr bool IsSoundKernel(const TDiffusionKernel& kernel) {
  if (kernel.Rows < 1 || kernel.Rows > kMaxKernelRows || kernel.Reach < 0 || kernel.Reach > kKernelCentre)
    return false;
  int sum = 0;
  for (int row = 0; row < kMaxKernelRows; ++row) {
    for (int i = 0; i < kKernelSpan; ++i) {
      const int weight = kernel.Weights[static_cast<std::size_t>(row)][static_cast<std::size_t>(i)];
      const int offset = i - kKernelCentre;
      if (weight == 0) continue;
      if (weight < 0 || row >= kernel.Rows || offset < -kernel.Reach || offset > kernel.Reach) return false;
      if (row == 0 && offset <= 0) return false;
      sum += weight;
    }
  }
  return sum == kernel.ErrorDivisor;
}

// clang-format off
inline constexpr TDiffusionKernel kStuckiKernel{42, 3, 2, {{
    {0, 0, 0, 0, 8, 4, 0},
    {0, 2, 4, 8, 4, 2, 0},
    {0, 1, 2, 4, 2, 1, 0}}}};
inline constexpr TDiffusionKernel kSierraKernel{32, 3, 2, {{
    {0, 0, 0, 0, 5, 3, 0},
    {0, 2, 4, 5, 4, 2, 0},
    {0, 0, 2, 3, 2, 0, 0}}}};
inline constexpr TDiffusionKernel kJaJuNiKernel{48, 3, 2, {{
    {0, 0, 0, 0, 7, 5, 0},
    {0, 3, 5, 7, 5, 3, 0},
    {0, 1, 3, 5, 3, 1, 0}}}};
inline constexpr TDiffusionKernel kSteveArcheKernel{200, 4, 3, {{
    {0,  0,  0,  0,  0, 32,  0},
    {12, 0, 26,  0, 30,  0, 16},
    {0, 12,  0, 26,  0, 12,  0},
    {5,  0, 12,  0, 12,  0,  5}}}};
inline constexpr TDiffusionKernel kBurkesKernel{32, 2, 2, {{
    {0, 0, 0, 0, 8, 4, 0},
    {0, 2, 4, 8, 4, 2, 0}}}};
// clang-format on

// The state that moves along a row: one cursor per kernel row, on the cell of
// the current column. Kept apart from the engine so that the row loops can
// hold it in registers; the kernel is a compile-time constant, so every
// weight and cell offset folds into the code.
template <const TDiffusionKernel& K>
struct TKernelCursor {
  static_assert(IsSoundKernel(K));

  std::array<TErrorCell*, kMaxKernelRows> Row{};

  template <int Dir, class Lookup>
  [[gnu::always_inline]] TColorMatch Pixel(Lookup& lookup, int red, int green, int blue) {
    const TErrorCell here = *Row[0];
    const int r = static_cast<int>(ClampChannel(red + DivideRounded<K.ErrorDivisor>(here.Red)));
    const int g = static_cast<int>(ClampChannel(green + DivideRounded<K.ErrorDivisor>(here.Green)));
    const int b = static_cast<int>(ClampChannel(blue + DivideRounded<K.ErrorDivisor>(here.Blue)));
    const TColorMatch match = FindNearest(lookup, r, g, b);
    SpreadError<Dir>(TErrorCell{r - match.Red, g - match.Green, b - match.Blue},
                     std::make_index_sequence<static_cast<std::size_t>(K.Rows * kKernelSpan)>{});
    Step<Dir>();
    return match;
  }

  template <int Dir>
  [[gnu::always_inline]] void PassOver() {
    Step<Dir>();
  }

 private:
  template <int Dir>
  [[gnu::always_inline]] void Step() {
    for (std::size_t k = 0; k < static_cast<std::size_t>(K.Rows); ++k) Row[k] += Dir;
  }

  template <int Dir, std::size_t... I>
  [[gnu::always_inline]] void SpreadError(const TErrorCell& error, std::index_sequence<I...>) {
    (AddWeighted<Dir, I / kKernelSpan, static_cast<int>(I % kKernelSpan) - kKernelCentre>(error), ...);
  }

  template <int Dir, std::size_t KernelRow, int Offset>
  [[gnu::always_inline]] void AddWeighted(const TErrorCell& error) {
    constexpr int weight = K.Weights[KernelRow][static_cast<std::size_t>(Offset + kKernelCentre)];
    if constexpr (weight != 0) {
      TErrorCell& cell = Row[KernelRow][Offset * Dir];
      cell.Red += weight * error.Red;
      cell.Green += weight * error.Green;
      cell.Blue += weight * error.Blue;
    }
  }
};

// The rows, cursors and row rotation the kernel engines share.
class TKernelDitherer : public TDitherEngine {
 public:
  void AdvanceRow() override;

  int ErrorDivisor() const { return errorDivisor_; }
  int RowCount() const { return rowCount_; }
  int Reach() const { return reach_; }
  // Error row k (0 this row, 1 the next, ...): RowWidth + 2 x Reach cells,
  // column c is cell c + Reach.
  std::span<const TErrorCell> ErrorRow(int k) const {
    return {rows_[static_cast<std::size_t>(k)], RowCells()};
  }

 protected:
  TKernelDitherer(int width, TColorLookup& lookup, const TDiffusionKernel& kernel);

  template <const TDiffusionKernel& K>
  std::uint8_t DitherPixelWith(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                               std::uint8_t& outGreen, std::uint8_t& outBlue) {
    if (!InRow()) return TDitherEngine::DitherPixel(red, green, blue, outRed, outGreen, outBlue);
    TKernelCursor<K> cursor{cursors_};
    const TColorMatch match = ScanDirection() > 0
                                  ? cursor.template Pixel<1>(IndexLookup(), red, green, blue)
                                  : cursor.template Pixel<-1>(IndexLookup(), red, green, blue);
    cursors_ = cursor.Row;
    StepColumn();
    outRed = match.Red;
    outGreen = match.Green;
    outBlue = match.Blue;
    return match.Index;
  }

  void PassOverPixel() override;

 private:
  friend struct TDitherRowAccess;
  std::size_t RowCells() const { return static_cast<std::size_t>(RowWidth() + 2 * reach_); }
  // All cursors on the current column, the row's first in scan direction.
  void ResetCursors();

  int errorDivisor_;
  int rowCount_;
  int reach_;
  std::unique_ptr<TErrorCell[]> cells_;
  // Where each error row starts, this row first; rotated by AdvanceRow.
  std::array<TErrorCell*, kMaxKernelRows> rows_{};
  std::array<TErrorCell*, kMaxKernelRows> cursors_{};
};

// The three-row family: this row, the next and the one after, two guard cells
// on either side.
class T5by3Ditherer : public TKernelDitherer {
 protected:
  T5by3Ditherer(int width, TColorLookup& lookup, const TDiffusionKernel& kernel);
};

// An engine of a family bound to its kernel, so that the per-pixel step and
// the row loops expand the kernel's weights as constants.
template <class Family, const TDiffusionKernel& K>
class TKernelEngine : public Family {
 public:
  static constexpr const TDiffusionKernel& Kernel = K;
  TKernelEngine(int width, TColorLookup& lookup) : Family(width, lookup, K) {}
  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                           std::uint8_t& outGreen, std::uint8_t& outBlue) override {
    return this->template DitherPixelWith<K>(red, green, blue, outRed, outGreen, outBlue);
  }
};

class TStuckiDitherer final : public TKernelEngine<T5by3Ditherer, kStuckiKernel> {
 public:
  using TKernelEngine::TKernelEngine;
};

class TSierraDitherer final : public TKernelEngine<T5by3Ditherer, kSierraKernel> {
 public:
  using TKernelEngine::TKernelEngine;
};

// Jarvis, Judice and Ninke.
class TJaJuNiDitherer final : public TKernelEngine<T5by3Ditherer, kJaJuNiKernel> {
 public:
  using TKernelEngine::TKernelEngine;
};

// Stevenson and Arce: four rows, three guard cells on either side.
class TSteveArcheDitherer final : public TKernelEngine<TKernelDitherer, kSteveArcheKernel> {
 public:
  using TKernelEngine::TKernelEngine;
};

// Burkes: two rows, two guard cells on either side.
class TBurkesDitherer final : public TKernelEngine<TKernelDitherer, kBurkesKernel> {
 public:
  using TKernelEngine::TKernelEngine;
};

}  // namespace pixolo
