/*
 * Supplies the plain nearest-colour engine and the column and direction bookkeeping that the
 * error-diffusing engines build on, plus the factory that picks an engine by kind. A pixel is
 * matched through the lookup, then the column moves one step; ending a row flips the direction.
 */
#include "gif/render/DitherEngine.h"

#include <new>

#include "gif/render/FloydSteinbergDitherer.h"
#include "gif/render/KernelDitherers.h"
#include "toolkit/Exceptions.h"

namespace pixolo {

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup)
    : indexLookup_(&lookup), rowWidth_(std::max(width, 0)) {}

// Has no range check of its own, which lets a derived engine fall back on it for pixels outside
// the row.
std::uint8_t TDitherEngine::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  const std::uint8_t index = indexLookup_->NearestIndex(red, green, blue, outRed, outGreen, outBlue);
  StepColumn();
  return index;
}

void TDitherEngine::AdvanceRow() {
  TurnRow();
}

void TDitherEngine::AdvanceColumn() {
  // Outside the row there are no cells to keep in step with.
  if (InRow()) PassOverPixel();
  StepColumn();
}

void TDitherEngine::TurnRow() {
  // Flipped first, since the start column depends on the new direction: with width 5, rows start
  // at 0, 4, 0 and so on.
  scanDirection_ = -scanDirection_;
  columnIndex_ = scanDirection_ > 0 ? 0 : rowWidth_ - 1;
}

std::unique_ptr<TErrorCell[]> TDitherEngine::AllocateCells(std::size_t count) {
  try {
    return std::make_unique<TErrorCell[]>(count);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

std::unique_ptr<TDitherEngine> CreateDitherEngine(TGIFDitherKind kind, int width, TColorLookup& lookup) {
  switch (kind) {
    case TGIFDitherKind::dkClosest:
      return std::make_unique<TDitherEngine>(width, lookup);
    case TGIFDitherKind::dkFloydSteinberg:
      return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case TGIFDitherKind::dkStucki:
      return std::make_unique<TStuckiDitherer>(width, lookup);
    case TGIFDitherKind::dkSierra:
      return std::make_unique<TSierraDitherer>(width, lookup);
    case TGIFDitherKind::dkJarvisJudiceNinke:
      return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case TGIFDitherKind::dkSteveArche:
      return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case TGIFDitherKind::dkBurkes:
      return std::make_unique<TBurkesDitherer>(width, lookup);
  }
  // Reached only by a value cast from outside the enumeration, so callers with unchecked kinds
  // must test for null.
  return nullptr;
}

}  // namespace pixolo
