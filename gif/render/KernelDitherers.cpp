/*
 * Keeps the kernel engines' error rows as pointers into one block of cells, so that moving down a
 * row rotates pointers instead of copying cells.
 */
#include "gif/render/KernelDitherers.h"

#include <algorithm>

namespace pixolo {

// RowCells reads reach_, so reach_ must stay declared ahead of cells_.
TKernelDitherer::TKernelDitherer(int width, TColorLookup& lookup, const TDiffusionKernel& kernel)
    : TDitherEngine(width, lookup),
      errorDivisor_(kernel.ErrorDivisor),
      rowCount_(kernel.Rows),
      reach_(kernel.Reach),
      cells_(AllocateCells(RowCells() * static_cast<std::size_t>(kernel.Rows))) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(rowCount_); ++k)
    rows_[k] = cells_.get() + k * RowCells();
  ResetCursors();
}

void TKernelDitherer::PassOverPixel() {
  for (std::size_t k = 0; k < static_cast<std::size_t>(rowCount_); ++k) cursors_[k] += ScanDirection();
}

void TKernelDitherer::AdvanceRow() {
  // The finished row's buffer, cleared, becomes the last row below.
  std::fill_n(rows_[0], RowCells(), TErrorCell{});
  // With three rows, A B C becomes B C A.
  std::rotate(rows_.begin(), rows_.begin() + 1, rows_.begin() + rowCount_);
  TurnRow();
  ResetCursors();
}

void TKernelDitherer::ResetCursors() {
  // Width 10 and reach 2 give cell 2 going right, and cell 11 (column 9) going left.
  const int first = ScanDirection() > 0 ? reach_ : RowWidth() + reach_ - 1;
  for (std::size_t k = 0; k < static_cast<std::size_t>(rowCount_); ++k) cursors_[k] = rows_[k] + first;
}

T5by3Ditherer::T5by3Ditherer(int width, TColorLookup& lookup, const TDiffusionKernel& kernel)
    : TKernelDitherer(width, lookup, kernel) {}

}  // namespace pixolo
