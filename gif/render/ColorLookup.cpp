#include "gif/render/ColorLookup.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "toolkit/Exceptions.h"

namespace pixolo {

namespace {

// Larger than any sum of three channel differences (at most 765), so the
// first entry searched always improves on it.
constexpr int kNoDistance = 196608;

int ReadPaletteCount(const HPALETTE& palette) {
  if (!palette) return 0;
  return std::min(palette->Count(), 256);
}

}  // namespace

TFastColorLookup::TFastColorLookup(const HPALETTE& palette) : TColorLookup(ReadPaletteCount(palette)) {
  GetPaletteEntries(palette, 0, ColorCount(), entryTable_.data());
  try {
    cellCache_ = std::make_unique<std::array<std::int16_t, kCellCount>>();
    cellMatches_ = std::make_unique<std::array<std::uint32_t, kCellCount>>();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  cellCache_->fill(kEmptyCell);
  unknownMatch_ = MatchOf(255) ^ 1;
  cellMatches_->fill(unknownMatch_);
  // An entry claims its own cell only when no earlier entry has: of several
  // entries in one cell the first answers for all of them.
  for (int i = 0; i < ColorCount(); ++i) {
    const TPaletteEntry& entry = entryTable_[static_cast<std::size_t>(i)];
    const auto key = static_cast<std::size_t>(CellKey(entry.peRed, entry.peGreen, entry.peBlue));
    if ((*cellCache_)[key] != kEmptyCell) continue;
    (*cellCache_)[key] = static_cast<std::int16_t>(i);
    (*cellMatches_)[key] = MatchOf(i);
  }
}

std::uint32_t TFastColorLookup::MatchOf(int index) const {
  const TPaletteEntry& entry = entryTable_[static_cast<std::size_t>(index)];
  return static_cast<std::uint32_t>(entry.peRed) | static_cast<std::uint32_t>(entry.peGreen) << 8 |
         static_cast<std::uint32_t>(entry.peBlue) << 16 | static_cast<std::uint32_t>(index) << 24;
}

std::uint32_t TFastColorLookup::SearchMatch(int key, int red, int green, int blue) {
  return MatchOf(SearchAndCache(key, red, green, blue));
}

std::int16_t TFastColorLookup::SearchAndCache(int key, int red, int green, int blue) {
  // Without entries the answer is entry 0 of the zeroed table, black: a
  // defined value for a caller that ignored ColorCount.
  int best = 0;
  int bestDistance = kNoDistance;
  for (int i = 0; i < ColorCount(); ++i) {
    const TPaletteEntry& entry = entryTable_[static_cast<std::size_t>(i)];
    const int distance =
        std::abs(red - entry.peRed) + std::abs(green - entry.peGreen) + std::abs(blue - entry.peBlue);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  const auto cell = static_cast<std::int16_t>(best);
  (*cellCache_)[static_cast<std::size_t>(key)] = cell;
  (*cellMatches_)[static_cast<std::size_t>(key)] = MatchOf(best);
  return cell;
}

TNetscapeColorLookup::TNetscapeColorLookup(const HPALETTE& /*palette*/) : TColorLookup(216) {}

TGrayScaleLookup::TGrayScaleLookup(const HPALETTE& /*palette*/) : TColorLookup(256) {}

TMonochromeLookup::TMonochromeLookup(const HPALETTE& /*palette*/) : TColorLookup(2) {}

}  // namespace pixolo
