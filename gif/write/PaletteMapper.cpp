#include "gif/write/PaletteMapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gif/write/ParallelFor.h"

namespace pixolo {

namespace {

// Neighbours that differ by more than this in a channel stand on an edge or in
// texture, where banding does not show and diffused noise would.
constexpr int kEdge = 16;
// An error of at most this in every channel does not show: it is not passed on.
constexpr int kQuiet = 1;
// The most error a pixel is given, per channel, in levels.
constexpr int kMaxCarry = 40;
// The share of a pixel's error that is passed on, in sixteenths: the whole
// error would put noise into the picture that the eye does not need to see the
// gradient.
constexpr int kShare = 10;
constexpr int kScale = 16;  // errors are carried in sixteenths of a level

int SquaredGap(int value, int low, int high) {
  const int gap = value < low ? low - value : value > high ? value - high : 0;
  return gap * gap;
}

int SquaredReach(int value, int low, int high) {
  const int reach = std::max(std::abs(value - low), std::abs(value - high));
  return reach * reach;
}

bool Transparent(const std::uint8_t* mask, int x) {
  return mask != nullptr && ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

TNearestColor::TNearestColor(std::span<const TPaletteEntry> palette)
    : fine_(std::size_t{1} << (3 * kFineBits), kUnbuilt),
      coarse_(std::size_t{1} << (3 * kCoarseBits), kUnbuilt) {
  for (const TPaletteEntry& entry : palette) {
    all_.push_back(static_cast<std::uint8_t>(entries_.size()));
    entries_.push_back({entry.peRed, entry.peGreen, entry.peBlue, 0});
  }
}

std::size_t TNearestColor::AppendCandidates(std::vector<std::uint8_t>& out,
                                            std::span<const std::uint8_t> from, const int (&low)[3],
                                            int size) const {
  const int high[3] = {low[0] + size - 1, low[1] + size - 1, low[2] + size - 1};
  // No colour of the box is further from its nearest entry than the least
  // farthest-corner distance of any entry; entries nearer than that to the
  // box are the only ones that can be nearest to one of its colours.
  int bound = std::numeric_limits<int>::max();
  for (const std::uint8_t e : from) {
    const TEntry& entry = entries_[e];
    bound = std::min(bound, SquaredReach(entry.Red, low[0], high[0]) +
                                SquaredReach(entry.Green, low[1], high[1]) +
                                SquaredReach(entry.Blue, low[2], high[2]));
  }
  const std::size_t before = out.size();
  for (const std::uint8_t e : from) {
    const TEntry& entry = entries_[e];
    if (SquaredGap(entry.Red, low[0], high[0]) + SquaredGap(entry.Green, low[1], high[1]) +
            SquaredGap(entry.Blue, low[2], high[2]) <=
        bound)
      out.push_back(e);
  }
  return out.size() - before;
}

std::uint64_t TNearestColor::Candidates(std::span<const std::uint8_t> from, const int (&low)[3], int size) {
  const std::uint64_t offset = pool_.size();
  const std::size_t count = AppendCandidates(pool_, from, low, size);
  return offset << kCountBits | count;
}

std::uint64_t TNearestColor::Coarse(std::uint32_t cell) {
  if (coarse_[cell] == kUnbuilt) {
    const int mask = (1 << kCoarseBits) - 1;
    const int low[3] = {static_cast<int>(cell >> (2 * kCoarseBits)) << kCoarseShift,
                        static_cast<int>((cell >> kCoarseBits) & mask) << kCoarseShift,
                        static_cast<int>(cell & mask) << kCoarseShift};
    coarse_[cell] = Candidates(all_, low, 1 << kCoarseShift);
  }
  return coarse_[cell];
}

std::uint64_t TNearestColor::BuildFine(std::uint32_t cell) {
  const int mask = (1 << kFineBits) - 1;
  const int low[3] = {static_cast<int>(cell >> (2 * kFineBits)) << kFineShift,
                      static_cast<int>((cell >> kFineBits) & mask) << kFineShift,
                      static_cast<int>(cell & mask) << kFineShift};
  const std::uint64_t coarse =
      Coarse(static_cast<std::uint32_t>((low[0] >> kCoarseShift) << (2 * kCoarseBits) |
                                        (low[1] >> kCoarseShift) << kCoarseBits | (low[2] >> kCoarseShift)));
  // The coarse list is copied first: pool_ may move while the fine one is appended.
  scratch_.assign(pool_.begin() + (coarse >> kCountBits),
                  pool_.begin() + (coarse >> kCountBits) + (coarse & kCountMask));
  std::uint64_t list = Candidates(scratch_, low, 1 << kFineShift);
  if ((list & kCountMask) == 1) {
    list = kSingle | pool_.back();
    pool_.pop_back();
  }
  fine_[cell] = list;
  return list;
}

template <class From>
void TNearestColor::BuildCells(std::vector<std::uint64_t>& table, std::span<const std::uint32_t> cells,
                               int bits, const From& from, int threads) {
  if (cells.empty()) return;
  // Parts of some cells each, so that a few cells do not wake every thread.
  constexpr std::size_t kCellsAPart = 256;
  const int parts =
      std::clamp(static_cast<int>((cells.size() + kCellsAPart - 1) / kCellsAPart), 1, ThreadsFor(threads));
  struct TPart {
    std::vector<std::uint8_t> Pool;
    std::vector<std::uint64_t> Lists;
  };
  std::vector<TPart> made(static_cast<std::size_t>(parts));
  const int shift = 8 - bits;
  const int mask = (1 << bits) - 1;
  ParallelFor(parts, threads, [&](int part) {
    TPart& mine = made[static_cast<std::size_t>(part)];
    const std::size_t first = cells.size() * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
    const std::size_t last =
        cells.size() * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
    for (std::size_t i = first; i < last; ++i) {
      const std::uint32_t cell = cells[i];
      const int low[3] = {static_cast<int>(cell >> (2 * bits)) << shift,
                          static_cast<int>((cell >> bits) & static_cast<std::uint32_t>(mask)) << shift,
                          static_cast<int>(cell & static_cast<std::uint32_t>(mask)) << shift};
      const std::uint64_t offset = mine.Pool.size();
      mine.Lists.push_back(offset << kCountBits | AppendCandidates(mine.Pool, from(low), low, 1 << shift));
    }
  });
  // The parts' pools one after the other in the shared one.
  std::size_t i = 0;
  for (const TPart& part : made) {
    const std::uint64_t base = pool_.size();
    pool_.insert(pool_.end(), part.Pool.begin(), part.Pool.end());
    for (const std::uint64_t list : part.Lists) {
      const std::uint64_t at = base + (list >> kCountBits);
      // A fine cell of one candidate keeps it in itself, as BuildFine does.
      const bool single = bits == kFineBits && (list & kCountMask) == 1;
      table[cells[i++]] = single ? kSingle | pool_[at] : at << kCountBits | (list & kCountMask);
    }
  }
}

void TNearestColor::PrepareAll(std::span<const std::uint32_t> colours, int threads) {
  std::vector<std::uint8_t> wanted(fine_.size(), 0);
  std::vector<std::uint8_t> wantedCoarse(coarse_.size(), 0);
  std::vector<std::uint32_t> fine;
  std::vector<std::uint32_t> coarse;
  for (const std::uint32_t rgb : colours) {
    if (rgb > 0xFFFFFFu) continue;
    const int red = static_cast<int>(rgb >> 16), green = static_cast<int>((rgb >> 8) & 0xFF),
              blue = static_cast<int>(rgb & 0xFF);
    const std::uint32_t f = CellOf(red, green, blue, kFineBits);
    if (fine_[f] != kUnbuilt || wanted[f] != 0) continue;
    wanted[f] = 1;
    fine.push_back(f);
    const std::uint32_t c = CellOf(red, green, blue, kCoarseBits);
    if (coarse_[c] != kUnbuilt || wantedCoarse[c] != 0) continue;
    wantedCoarse[c] = 1;
    coarse.push_back(c);
  }
  BuildCells(
      coarse_, coarse, kCoarseBits, [&](const int(&)[3]) { return std::span<const std::uint8_t>(all_); },
      threads);
  // The coarse lists are in the pool now, and it does not change while the
  // fine ones are made from them.
  BuildCells(
      fine_, fine, kFineBits,
      [&](const int(&low)[3]) {
        const std::uint64_t list = coarse_[CellOf(low[0], low[1], low[2], kCoarseBits)];
        return std::span<const std::uint8_t>(pool_.data() + (list >> kCountBits),
                                             static_cast<std::size_t>(list & kCountMask));
      },
      threads);
}

void TNearestColor::Prepare(int red, int green, int blue) {
  const auto cell = static_cast<std::uint32_t>((red >> kFineShift) << (2 * kFineBits) |
                                               (green >> kFineShift) << kFineBits | (blue >> kFineShift));
  if (fine_[cell] == kUnbuilt) BuildFine(cell);
}

std::uint8_t TNearestColor::FindShared(int red, int green, int blue) const {
  const auto cell = static_cast<std::uint32_t>((red >> kFineShift) << (2 * kFineBits) |
                                               (green >> kFineShift) << kFineBits | (blue >> kFineShift));
  const std::uint64_t list = fine_[cell];
  if (list == kUnbuilt) return NearestOf(all_.data(), all_.size(), red, green, blue);
  if (list & kSingle) return static_cast<std::uint8_t>(list);
  return NearestOf(pool_.data() + (list >> kCountBits), static_cast<std::size_t>(list & kCountMask), red,
                   green, blue);
}

TPaletteMapper::TPaletteMapper(std::span<const TPaletteEntry> palette, int width, TPaletteDither dither)
    : TPaletteMapper(palette, width, dither, std::make_unique<TNearestColor>(palette), nullptr) {}

TPaletteMapper::TPaletteMapper(std::span<const TPaletteEntry> palette, int width, TPaletteDither dither,
                               TNearestColor& nearest)
    : TPaletteMapper(palette, width, dither, nullptr, &nearest) {}

TPaletteMapper::TPaletteMapper(std::span<const TPaletteEntry> palette, int width, TPaletteDither dither,
                               std::unique_ptr<TNearestColor> own, TNearestColor* shared)
    : palette_(palette.begin(), palette.end()),
      own_(std::move(own)),
      nearest_(own_ != nullptr ? *own_ : *shared),
      width_(width),
      dither_(dither),
      here_(3 * static_cast<std::size_t>(width + 2)),
      below_(3 * static_cast<std::size_t>(width + 2)),
      above_(3 * static_cast<std::size_t>(width)) {}

void TPaletteMapper::MapRow(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes) {
  if (dither_ == TPaletteDither::pdDiffuse) {
    MapDiffused(bgr, mask, indexes);
  } else {
    MapNearest(bgr, mask, indexes);
  }
  ++row_;
}

void TPaletteMapper::MapNearest(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes) {
  std::uint32_t last = 0xFFFFFFFFu;
  std::uint8_t lastIndex = 0;
  for (int x = 0; x < width_; ++x) {
    if (Transparent(mask, x)) {
      indexes[x] = 0;
      continue;
    }
    const std::uint8_t* p = bgr + 3 * x;
    const std::uint32_t colour = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                 static_cast<std::uint32_t>(p[2]) << 16;
    if (colour != last) {
      last = colour;
      lastIndex = Nearest(p[2], p[1], p[0]);
    }
    indexes[x] = lastIndex;
  }
}

void TPaletteMapper::MapDiffused(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes) {
  std::fill(below_.begin(), below_.end(), 0);
  if (row_ % 2 == 0) {
    DiffuseRow<1>(bgr, mask, indexes);
  } else {
    DiffuseRow<-1>(bgr, mask, indexes);
  }
  std::memcpy(above_.data(), bgr, above_.size());
  std::swap(here_, below_);
}

template <int kStep>
void TPaletteMapper::DiffuseRow(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes) {
  // Column x's errors are at 3 x + 3: a pixel of room on either side.
  int* const here = here_.data() + 3;
  int* const below = below_.data() + 3;
  const std::uint8_t* const above = row_ > 0 ? above_.data() : nullptr;
  const int first = kStep > 0 ? 0 : width_ - 1;
  const int end = kStep > 0 ? width_ : -1;
  // The pixel met before this one; none at the row's start or after a
  // transparent pixel.
  int before[3] = {-1, -1, -1};
  for (int x = first; x != end; x += kStep) {
    if (Transparent(mask, x)) {
      indexes[x] = 0;
      before[0] = -1;
      continue;
    }
    const std::uint8_t* p = bgr + 3 * x;
    const int source[3] = {p[2], p[1], p[0]};
    if (before[0] < 0) std::copy(source, source + 3, before);
    // A gradient is smooth from pixel to pixel, along the row and from the row above.
    int contrast = 0;
    for (int c = 0; c < 3; ++c) {
      contrast = std::max(contrast, std::abs(source[c] - before[c]));
      if (above != nullptr) contrast = std::max(contrast, std::abs(source[c] - above[3 * x + 2 - c]));
      before[c] = source[c];
    }
    // Decided without branches: in a photograph's grain they would go either
    // way from pixel to pixel. Off a gradient no error comes in or goes out.
    const int smooth = contrast <= kEdge ? 1 : 0;
    int* const carried = here + 3 * x;
    int total[3];
    int want[3];
    for (int c = 0; c < 3; ++c) {
      total[c] =
          source[c] * kScale + smooth * std::clamp(carried[c], -kMaxCarry * kScale, kMaxCarry * kScale);
      want[c] = std::clamp((total[c] + kScale / 2) / kScale, 0, 255);
    }
    const std::uint8_t index = Nearest(want[0], want[1], want[2]);
    indexes[x] = index;
    const TPaletteEntry& chosen = palette_[index];
    const int error[3] = {total[0] - chosen.peRed * kScale, total[1] - chosen.peGreen * kScale,
                          total[2] - chosen.peBlue * kScale};
    // An error no larger than the picture's own variation here is hidden by
    // it (a photograph's grain), as one of a level is by any picture.
    const int largest = std::max({std::abs(error[0]), std::abs(error[1]), std::abs(error[2])});
    const int share = largest > std::max(kQuiet, contrast) * kScale ? smooth * kShare : 0;
    int* const ahead = carried + 3 * kStep;
    int* const under = below + 3 * x;
    for (int c = 0; c < 3; ++c) {
      // Floyd and Steinberg's 7, 3, 5 and 1 sixteenths of the share passed on.
      const int e = error[c] * share;
      ahead[c] += e * 7 / 256;
      under[c - 3 * kStep] += e * 3 / 256;
      under[c] += e * 5 / 256;
      under[c + 3 * kStep] += e / 256;
    }
  }
}

}  // namespace pixolo
