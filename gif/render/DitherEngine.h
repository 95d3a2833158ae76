// Error-diffusion dither engines: they map the pixels of a picture, row by
// row, onto the palette of a colour lookup and spread each pixel's error over
// pixels not yet visited.
//
//   TDitherEngine             nearest colour only (the base of the family)
//   TFloydSteinbergDitherer   FloydSteinbergDitherer.h
//   TStuckiDitherer, TSierraDitherer, TJaJuNiDitherer (T5by3Ditherer),
//   TSteveArcheDitherer, TBurkesDitherer                KernelDitherers.h
//
// Calling order for a picture: for every row, DitherPixel (or AdvanceColumn
// for a pixel that is passed over) once per pixel, visiting the pixels from
// ColumnIndex in ScanDirection until ColumnIndex leaves 0 .. RowWidth - 1;
// then AdvanceRow. Rows alternate direction: the first goes left to right,
// the second right to left, and so on, for every engine.
//
// That per-pixel interface is virtual. Whole rows go faster through
// DitherRow.h, which runs the same steps with the engine and the lookup bound
// statically and gives the same indexes bit for bit.
//
// The lookup is not owned and must outlive the engine. Errors are kept in
// integer units of the kernel's weights and divided once, when their pixel is
// visited.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "gif/model/GIFSettings.h"
#include "gif/render/ColorLookup.h"
#include "toolkit/Classes.h"

namespace pixolo {

// The undivided error sums that wait for one pixel, per channel.
struct TErrorCell {
  std::int32_t Red = 0;
  std::int32_t Green = 0;
  std::int32_t Blue = 0;
  friend bool operator==(const TErrorCell&, const TErrorCell&) = default;
};

// Values rarely leave 0 .. 255, so a predicted branch keeps the clamp off the
// chain of dependent steps from one pixel to the next. Unsigned, so that the
// result indexes a table without a sign extension.
constexpr unsigned ClampChannel(int value) {
  const auto v = static_cast<unsigned>(value);
  if (v > 255u) [[unlikely]]
    return value < 0 ? 0u : 255u;
  return v;
}

// The error that reaches a pixel: the sum divided with half the divisor added,
// truncating toward zero also for negative sums (so -8 / 16 gives 0 and
// -24 / 16 gives -1).
template <int Divisor>
constexpr int DivideRounded(int sum) {
  return (sum + Divisor / 2) / Divisor;
}

class TDitherEngine : public TObject {
 public:
  // Width is the number of pixels per row (a negative width counts as 0).
  TDitherEngine(int width, TColorLookup& lookup);

  // The index for the pixel at ColumnIndex, with the error of earlier pixels
  // added; the chosen palette colour goes to the out values. Then moves to the
  // next column in ScanDirection. Outside the row the pixel gets its nearest
  // colour and no error is read or kept.
  virtual std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue);
  // Ends the row: flushes and rotates the error rows, then reverses
  // ScanDirection and puts ColumnIndex at the new row's first pixel.
  virtual void AdvanceRow();
  // Passes over one pixel: it takes no error and gives none, and the error
  // rows stay in step with ColumnIndex.
  void AdvanceColumn();

  int ScanDirection() const { return scanDirection_; }
  int ColumnIndex() const { return columnIndex_; }
  int RowWidth() const { return rowWidth_; }
  TColorLookup& IndexLookup() const { return *indexLookup_; }

 protected:
  bool InRow() const { return static_cast<unsigned>(columnIndex_) < static_cast<unsigned>(rowWidth_); }
  void StepColumn() { columnIndex_ += scanDirection_; }
  // Reverses the direction and sets ColumnIndex to the new row's start.
  void TurnRow();
  // Steps the error cursors over a pixel that is passed over; called only
  // inside the row, before ColumnIndex moves.
  virtual void PassOverPixel() {}
  // Zeroed error cells; raises the toolkit's out-of-memory error on failure.
  static std::unique_ptr<TErrorCell[]> AllocateCells(std::size_t count);

 private:
  friend struct TDitherRowAccess;

  int scanDirection_ = 1;
  int columnIndex_ = 0;
  TColorLookup* indexLookup_;
  int rowWidth_;
};

// The engine for a dither kind over the lookup, for rows of the given width;
// nullptr for a value that names no kind.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TGIFDitherKind kind, int width, TColorLookup& lookup);

// The per-pixel step of the plain engine in the form the row loops use.
struct TNearestColorCursor {
  template <int Dir, class Lookup>
  [[gnu::always_inline]] TColorMatch Pixel(Lookup& lookup, int red, int green, int blue) {
    return FindNearest(lookup, red, green, blue);
  }
  template <int Dir>
  [[gnu::always_inline]] void PassOver() {}
};

}  // namespace pixolo
