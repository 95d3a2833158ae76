// Mapping a picture onto a palette: the nearest entry of each pixel, with
// error diffusion where it keeps a gradient from banding.
//
// TNearestColor answers the entry nearest to a colour (squared distance in
// red, green and blue; the lowest index of equally near ones), exactly, as a
// search of all entries would. The colour space is cut into cells; a cell keeps the few entries that can be
// nearest to any colour in it (those no further from the cell than the cell's farthest corner is from the
// best entry), made when a colour of the cell is first asked for: a photograph's colours are compared with
// two or three entries each.
//
// TPaletteMapper walks the rows in serpentine order and diffuses part of each
// pixel's error to its neighbours with Floyd and Steinberg's weights, but only
// where the error would show as a band in a smooth gradient: where the
// palette holds the colour, across edges and texture (which hide banding but
// would show the noise), and where the picture's own grain is larger than the
// error, a pixel takes its nearest entry and passes nothing on. Carried
// errors are bounded, so that no error bleeds across a picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "toolkit/Palette.h"

namespace pixolo {

class TNearestColor {
 public:
  explicit TNearestColor(std::span<const TPaletteEntry> palette);

  std::uint8_t Find(int red, int green, int blue) {
    const auto cell = static_cast<std::uint32_t>((red >> kFineShift) << (2 * kFineBits) |
                                                 (green >> kFineShift) << kFineBits | (blue >> kFineShift));
    std::uint64_t list = fine_[cell];
    if (list == kUnbuilt) list = BuildFine(cell);
    // Most cells of a photograph have one candidate, kept in the cell itself.
    if (list & kSingle) return static_cast<std::uint8_t>(list);
    return NearestOf(pool_.data() + (list >> kCountBits), static_cast<std::size_t>(list & kCountMask), red,
                     green, blue);
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  // Makes the candidates of the cell of a colour now.
  void Prepare(int red, int green, int blue);
  // The same for many colours (0x00RRGGBB; values above 24 bits are passed
  // over), the cells made on threads (0: one per usable processor): the lists
  // are those Prepare makes, in another order in the pool.
  void PrepareAll(std::span<const std::uint32_t> colours, int threads);
  // What Find answers, changing nothing, so that threads may share the
  // search: from the cell's candidates when they are made (Prepare), else
  // from every entry.
  std::uint8_t FindShared(int red, int green, int blue) const;

 private:
  // Cells of 6 bits a channel hold the candidates a colour is compared with;
  // each is found among those of its cell of 5 bits, which are found among
  // all entries (a smaller cell's candidates are among its larger cell's).
  static constexpr int kFineBits = 6;
  static constexpr int kFineShift = 8 - kFineBits;
  static constexpr int kCoarseBits = 5;
  static constexpr int kCoarseShift = 8 - kCoarseBits;
  // A cell's list: its offset in pool_ above kCountBits, its length below.
  static constexpr int kCountBits = 16;
  static constexpr std::uint64_t kCountMask = (std::uint64_t{1} << kCountBits) - 1;
  static constexpr std::uint64_t kUnbuilt = ~std::uint64_t{0};
  // A cell's list that is one entry: the entry's index with this bit.
  static constexpr std::uint64_t kSingle = std::uint64_t{1} << 62;

  struct TEntry {
    int Red;
    int Green;
    int Blue;
    int Unused;
  };

  int DistanceTo(std::uint8_t index, int red, int green, int blue) const {
    const TEntry& entry = entries_[index];
    const int r = red - entry.Red;
    const int g = green - entry.Green;
    const int b = blue - entry.Blue;
    return r * r + g * g + b * b;
  }
  // Distance and index in one key, so the least is found without a branch
  // per candidate (which a photograph's colours would take either way) and
  // equally near entries go to the lowest index.
  std::uint8_t NearestOf(const std::uint8_t* candidate, std::size_t count, int red, int green,
                         int blue) const {
    std::uint32_t best = ~0u;
    for (std::size_t i = 0; i < count; ++i)
      best = std::min(
          best, static_cast<std::uint32_t>(DistanceTo(candidate[i], red, green, blue)) << 8 | candidate[i]);
    return static_cast<std::uint8_t>(best);
  }
  std::uint64_t BuildFine(std::uint32_t cell);
  // The candidates of the box at low, size long, among from, appended to out;
  // answers how many.
  std::size_t AppendCandidates(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> from,
                               const int (&low)[3], int size) const;
  // Builds the lists of cells (unbuilt ones of table, of bits a channel)
  // on threads, each from the candidates list(cell) gives.
  template <class From>
  void BuildCells(std::vector<std::uint64_t>& table, std::span<const std::uint32_t> cells, int bits,
                  const From& from, int threads);
  static std::uint32_t CellOf(int red, int green, int blue, int bits) {
    const int shift = 8 - bits;
    return static_cast<std::uint32_t>((red >> shift) << (2 * bits) | (green >> shift) << bits |
                                      (blue >> shift));
  }
  std::uint64_t Coarse(std::uint32_t cell);
  // The entries of from that can be nearest to a colour of the box whose low
  // corner is low and whose sides are size long, appended to pool_.
  std::uint64_t Candidates(std::span<const std::uint8_t> from, const int (&low)[3], int size);

  std::vector<TEntry> entries_;
  std::vector<std::uint8_t> all_;
  // Per cell: the offset of its candidates in pool_ and their number, or kUnbuilt.
  std::vector<std::uint64_t> fine_;
  std::vector<std::uint64_t> coarse_;
  std::vector<std::uint8_t> pool_;
  std::vector<std::uint8_t> scratch_;
};

// How the mapping spreads errors.
enum class TPaletteDither : std::uint8_t {
  pdNearest,  // each pixel its nearest entry
  pdDiffuse,  // error diffusion where a gradient would band
};

class TPaletteMapper {
 public:
  TPaletteMapper(std::span<const TPaletteEntry> palette, int width, TPaletteDither dither);
  // With a search of the same palette made beforehand, which mappers on
  // other threads may share (it is only read: FindShared).
  TPaletteMapper(std::span<const TPaletteEntry> palette, int width, TPaletteDither dither,
                 TNearestColor& nearest);

  // Maps the next row (rows come top to bottom): bgr holds width pixels stored
  // blue, green, red; mask, when given, one bit per pixel (leftmost in the
  // high bit), 1 where the pixel is transparent: such pixels get index 0 and
  // take no part in the diffusion.
  void MapRow(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes);

 private:
  TPaletteMapper(std::span<const TPaletteEntry> palette, int width, TPaletteDither dither,
                 std::unique_ptr<TNearestColor> own, TNearestColor* shared);
  std::uint8_t Nearest(int red, int green, int blue) {
    return own_ != nullptr ? nearest_.Find(red, green, blue) : nearest_.FindShared(red, green, blue);
  }
  void MapNearest(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes);
  void MapDiffused(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes);
  template <int kStep>
  void DiffuseRow(const std::uint8_t* bgr, const std::uint8_t* mask, std::uint8_t* indexes);

  std::vector<TPaletteEntry> palette_;
  std::unique_ptr<TNearestColor> own_;
  TNearestColor& nearest_;
  int width_;
  TPaletteDither dither_;
  int row_ = 0;
  // The errors carried into this row and the next, three channels a pixel,
  // in sixteenths, with a pixel of room at either end.
  std::vector<int> here_;
  std::vector<int> below_;
  // The row above, for telling a gradient from an edge.
  std::vector<std::uint8_t> above_;
};

}  // namespace pixolo
