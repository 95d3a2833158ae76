// The colours of a picture as weighted points, for fitting a palette to it.
//
// Pixels are counted in cells of 6 bits per channel (64^3 cells), each with
// its pixel count, the sums of its channels and the first colour it met. A
// point is a cell: the exact colour when every pixel of the cell has it (the
// flat areas of a drawing or a screenshot), else the cell's mean. Counting
// into cells bounds the memory and the time of everything after it whatever
// the picture's size, and a cell of 4 x 4 x 4 levels is far finer than the
// distance between the colours of any 256-colour palette.
//
// Besides the cells the histogram counts the picture's distinct colours
// while they are not too many (at most kMaxExactColors): a screenshot's or a
// drawing's few hundred colours, antialiased text among them, then become
// exact points of their own instead of cells that would blend neighbouring
// shades.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixolo {

// A colour of the picture and how many pixels show it (or lie in its cell).
struct TColorPoint {
  float Red = 0;
  float Green = 0;
  float Blue = 0;
  double Weight = 0;
  // The cell holds this one colour only (0x00RRGGBB); the point is exact.
  bool Exact = false;
};

class TColorHistogram {
 public:
  static constexpr int kCellBits = 6;
  static constexpr int kMaxExactColors = 1 << 15;

  TColorHistogram();

  // Counts a row of pixels stored blue, green, red. mask, when given, holds
  // one bit per pixel, leftmost in the high bit, 1 for a transparent pixel,
  // which is left out.
  void AddRow(std::span<const std::uint8_t> bgr, const std::uint8_t* mask = nullptr);

  // Counts one pixel of a colour (0x00RRGGBB).
  void AddColor(std::uint32_t rgb, std::uint64_t count = 1) { Add(rgb, count); }

  // Counts other's pixels too (histograms of parts of a picture made apart).
  void Merge(const TColorHistogram& other);

  std::int64_t PixelCount() const { return pixels_; }
  // One exact point per distinct colour when there are at most
  // kMaxExactColors of them, else one point per cell that holds a pixel; in
  // the order they were met.
  std::vector<TColorPoint> Points() const;
  // The distinct colours (0x00RRGGBB) in the order they were met, when there
  // are at most limit of them; empty otherwise.
  std::vector<std::uint32_t> FewColors(int limit) const;

 private:
  struct TCell {
    std::uint64_t Count = 0;
    std::uint64_t Red = 0;
    std::uint64_t Green = 0;
    std::uint64_t Blue = 0;
    std::uint32_t First = 0;
    bool Mixed = false;
  };

  void Add(std::uint32_t rgb, std::uint64_t count);
  void NoteColor(std::uint32_t rgb, std::uint64_t count);

  std::vector<TCell> cells_;
  std::vector<std::uint32_t> occupied_;
  std::int64_t pixels_ = 0;
  // The distinct colours met so far and their pixels, while there are not too
  // many: an open-addressing table of slots into few_ (kEmpty: free).
  struct TExact {
    std::uint32_t Rgb;
    std::uint64_t Count;
  };
  static constexpr std::size_t kSetSlots = 2 * kMaxExactColors;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> set_;
  std::vector<TExact> few_;
  bool tooMany_ = false;
};

}  // namespace pixolo
