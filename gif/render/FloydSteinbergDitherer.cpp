#include "gif/render/FloydSteinbergDitherer.h"

namespace pixolo {

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup)
    : TDitherEngine(width, lookup), cells_(AllocateCells(static_cast<std::size_t>(RowWidth()) + 2)) {
  ResetCursor();
}

std::uint8_t TFloydSteinbergDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                  std::uint8_t& outRed, std::uint8_t& outGreen,
                                                  std::uint8_t& outBlue) {
  if (!InRow()) return TDitherEngine::DitherPixel(red, green, blue, outRed, outGreen, outBlue);
  const TColorMatch match = ScanDirection() > 0 ? cursor_.Pixel<1>(IndexLookup(), red, green, blue)
                                                : cursor_.Pixel<-1>(IndexLookup(), red, green, blue);
  StepColumn();
  outRed = match.Red;
  outGreen = match.Green;
  outBlue = match.Blue;
  return match.Index;
}

void TFloydSteinbergDitherer::PassOverPixel() {
  if (ScanDirection() > 0)
    cursor_.PassOver<1>();
  else
    cursor_.PassOver<-1>();
}

void TFloydSteinbergDitherer::AdvanceRow() {
  // The last column's cell still waits for what its own pixel and the one
  // before it give below; the below-ahead share of the last pixel falls off.
  *cursor_.Cell = cursor_.BelowPrevSum;
  TurnRow();
  ResetCursor();
}

void TFloydSteinbergDitherer::ResetCursor() {
  cursor_.Cell = ScanDirection() > 0 ? cells_.get() : cells_.get() + RowWidth() + 1;
  cursor_.CarrySum = {};
  cursor_.BelowSum = {};
  cursor_.BelowPrevSum = {};
}

}  // namespace pixolo
