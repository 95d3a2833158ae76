/*
 * Counts every opaque pixel in two places: a coarse cell reached by shifting its colour, and,
 * while distinct colours are few, an exact entry found by hashing. Rows reach both through Add,
 * which takes a whole run at a time; Merge joins histograms cell by cell and then colour by
 * colour. Once tooMany_ is set it stays set, the exact tables are released, and Points falls back
 * on the cells.
 */
#include "gif/write/ColorHistogram.h"

#include <bit>

namespace pixolo {

namespace {

constexpr int kCellShift = 8 - TColorHistogram::kCellBits;
constexpr std::size_t kCells = std::size_t{1} << (3 * TColorHistogram::kCellBits);

// The top byte of rgb must be zero: red is not masked, so a stray high bit would index past
// cells_. For 0xFF8040 the parts are 63, 32 and 16, giving 63 * 4096 + 32 * 64 + 16 = 260112.
std::uint32_t CellOf(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) >> kCellShift;
  const std::uint32_t g = ((rgb >> 8) & 0xFF) >> kCellShift;
  const std::uint32_t b = (rgb & 0xFF) >> kCellShift;
  return (r << (2 * TColorHistogram::kCellBits)) | (g << TColorHistogram::kCellBits) | b;
}

// Pixel 10 is read from byte 1, shifted right by 5. Without a mask no pixel is transparent.
bool Transparent(const std::uint8_t* mask, std::size_t x) {
  return mask != nullptr && ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

TColorHistogram::TColorHistogram() : cells_(kCells), set_(kSetSlots, kEmpty) {}

void TColorHistogram::AddRow(std::span<const std::uint8_t> bgr, const std::uint8_t* mask) {
  const std::size_t width = bgr.size() / 3;
  // Runs of one colour, common in drawings and skies, are counted once.
  std::uint32_t run = 0;
  std::uint64_t length = 0;
  for (std::size_t x = 0; x < width; ++x) {
    // A transparent pixel does not end a run: the same colour on both sides of it is still added
    // once.
    if (Transparent(mask, x)) continue;
    const std::uint8_t* p = bgr.data() + 3 * x;
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    if (length > 0 && rgb == run) {
      ++length;
      continue;
    }
    if (length > 0) Add(run, length);
    run = rgb;
    length = 1;
  }
  if (length > 0) Add(run, length);
}

// count must be at least 1, because a zero Count marks a cell not yet listed in occupied_; adding
// zero would let the cell be listed twice.
void TColorHistogram::Add(std::uint32_t rgb, std::uint64_t count) {
  TCell& cell = cells_[CellOf(rgb)];
  if (cell.Count == 0) {
    occupied_.push_back(CellOf(rgb));
    cell.First = rgb;
  } else if (cell.First != rgb) {
    cell.Mixed = true;
  }
  cell.Count += count;
  cell.Red += count * (rgb >> 16);
  cell.Green += count * ((rgb >> 8) & 0xFF);
  cell.Blue += count * (rgb & 0xFF);
  pixels_ += static_cast<std::int64_t>(count);
  if (!tooMany_) NoteColor(rgb, count);
}

void TColorHistogram::NoteColor(std::uint32_t rgb, std::uint64_t count) {
  static_assert((kSetSlots & (kSetSlots - 1)) == 0);
  // The high bits of the product mix all of the colour's bits.
  constexpr int kSlotBits = std::countr_zero(kSetSlots);
  std::size_t slot = (rgb * 2654435761u) >> (32 - kSlotBits);
  // Linear probing ends because at most 32768 of the 65536 slots are ever taken, so a free one is
  // always met.
  while (set_[slot] != kEmpty) {
    TExact& known = few_[set_[slot]];
    if (known.Rgb == rgb) {
      known.Count += count;
      return;
    }
    slot = (slot + 1) & (kSetSlots - 1);
  }
  // Tested only after the lookup fails, so a full table still counts its known colours; the
  // 32769th distinct one ends exact counting.
  if (few_.size() == kMaxExactColors) {
    // A photograph: the cells stand for its colours from now on.
    tooMany_ = true;
    // Swapping with a temporary frees the memory. set_ then has no slots, so NoteColor must not be
    // called again; its callers check tooMany_ first.
    std::vector<TExact>().swap(few_);
    std::vector<std::uint32_t>().swap(set_);
    return;
  }
  set_[slot] = static_cast<std::uint32_t>(few_.size());
  few_.push_back({rgb, count});
}

void TColorHistogram::Merge(const TColorHistogram& other) {
  // The distinct colours first, while both still have them: added as
  // colours they also give the cells their first colour.
  const bool exact = !tooMany_ && !other.tooMany_;
  for (const std::uint32_t at : other.occupied_) {
    const TCell& theirs = other.cells_[at];
    TCell& cell = cells_[at];
    if (cell.Count == 0) {
      occupied_.push_back(at);
      cell.First = theirs.First;
    } else if (cell.First != theirs.First) {
      cell.Mixed = true;
    }
    // Equal first colours are not enough: the other cell may have met further colours after its
    // first.
    cell.Mixed = cell.Mixed || theirs.Mixed;
    cell.Count += theirs.Count;
    cell.Red += theirs.Red;
    cell.Green += theirs.Green;
    cell.Blue += theirs.Blue;
  }
  pixels_ += other.pixels_;
  // If either side has dropped its exact colours, the union cannot be listed exactly.
  if (!exact) {
    tooMany_ = true;
    std::vector<TExact>().swap(few_);
    std::vector<std::uint32_t>().swap(set_);
    return;
  }
  for (const TExact& colour : other.few_) {
    // NoteColor can pass the limit midway through this loop and release the tables, so the flag is
    // checked before each call.
    if (tooMany_) break;
    NoteColor(colour.Rgb, colour.Count);
  }
}

std::vector<TColorPoint> TColorHistogram::Points() const {
  std::vector<TColorPoint> points;
  if (!tooMany_) {
    points.reserve(few_.size());
    for (const TExact& colour : few_) {
      points.push_back({static_cast<float>(colour.Rgb >> 16), static_cast<float>((colour.Rgb >> 8) & 0xFF),
                        static_cast<float>(colour.Rgb & 0xFF), static_cast<double>(colour.Count), true});
    }
    return points;
  }
  points.reserve(occupied_.size());
  for (const std::uint32_t at : occupied_) {
    const TCell& cell = cells_[at];
    TColorPoint point;
    point.Weight = static_cast<double>(cell.Count);
    point.Exact = !cell.Mixed;
    if (point.Exact) {
      point.Red = static_cast<float>(cell.First >> 16);
      point.Green = static_cast<float>((cell.First >> 8) & 0xFF);
      point.Blue = static_cast<float>(cell.First & 0xFF);
    } else {
      // The mean keeps its fraction: one pixel of red 10 and one of red 11 share a cell and give
      // 10.5.
      const double n = static_cast<double>(cell.Count);
      point.Red = static_cast<float>(static_cast<double>(cell.Red) / n);
      point.Green = static_cast<float>(static_cast<double>(cell.Green) / n);
      point.Blue = static_cast<float>(static_cast<double>(cell.Blue) / n);
    }
    points.push_back(point);
  }
  return points;
}

// An empty result also comes from a histogram without pixels; PixelCount tells the two cases
// apart.
std::vector<std::uint32_t> TColorHistogram::FewColors(int limit) const {
  std::vector<std::uint32_t> colours;
  if (tooMany_ || static_cast<int>(few_.size()) > limit) return colours;
  for (const TExact& colour : few_) colours.push_back(colour.Rgb);
  return colours;
}

}  // namespace pixolo
