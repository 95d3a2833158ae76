#include "gif/write/PaletteFitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "gif/write/ParallelFor.h"

namespace pixolo {

namespace {

// A colour of the palette is kept exactly when it holds more than this share
// of its group's pixels.
constexpr double kExactShare = 0.5;
// Rounds end when they improve the error by less than this share.
constexpr double kSettled = 1e-3;

float Channel(const TColorPoint& point, int axis) {
  return axis == 0 ? point.Red : axis == 1 ? point.Green : point.Blue;
}

double Distance(const TColorPoint& p, const TFittedColor& c) {
  const double r = p.Red - c.Red;
  const double g = p.Green - c.Green;
  const double b = p.Blue - c.Blue;
  return r * r + g * g + b * b;
}

double Distance(const TFittedColor& a, const TFittedColor& b) {
  const double r = a.Red - b.Red;
  const double g = a.Green - b.Green;
  const double bl = a.Blue - b.Blue;
  return r * r + g * g + bl * bl;
}

// The weighted sums of a set of points, from which its squared error about its
// mean follows.
struct TMoments {
  double Weight = 0;
  double Red = 0;
  double Green = 0;
  double Blue = 0;
  double Squares = 0;

  void Add(const TColorPoint& p) {
    Weight += p.Weight;
    Red += p.Weight * p.Red;
    Green += p.Weight * p.Green;
    Blue += p.Weight * p.Blue;
    Squares += p.Weight * (static_cast<double>(p.Red) * p.Red + static_cast<double>(p.Green) * p.Green +
                           static_cast<double>(p.Blue) * p.Blue);
  }
  TMoments& operator+=(const TMoments& o) {
    Weight += o.Weight;
    Red += o.Red;
    Green += o.Green;
    Blue += o.Blue;
    Squares += o.Squares;
    return *this;
  }
  TMoments operator-(const TMoments& o) const {
    return {Weight - o.Weight, Red - o.Red, Green - o.Green, Blue - o.Blue, Squares - o.Squares};
  }
  double Error() const {
    if (Weight <= 0) return 0;
    return std::max(0.0, Squares - (Red * Red + Green * Green + Blue * Blue) / Weight);
  }
  TFittedColor Mean() const { return {Red / Weight, Green / Weight, Blue / Weight}; }
};

struct TBox {
  std::size_t Begin = 0;
  std::size_t End = 0;
  TMoments Sums;
  // False once no cut is found (all its points share every channel's value).
  bool Splittable = true;
};

struct TCut {
  int Axis = -1;
  std::size_t At = 0;
  double Error = std::numeric_limits<double>::infinity();
};

class TBoxSplitter {
 public:
  static constexpr int kLevels = 256;

  explicit TBoxSplitter(std::span<const TColorPoint> points) : points_(points), order_(points.size()) {
    std::iota(order_.begin(), order_.end(), 0u);
  }

  std::vector<TBox> Split(int colours) {
    std::vector<TBox> boxes{Whole()};
    while (static_cast<int>(boxes.size()) < colours) {
      std::size_t worst = boxes.size();
      double worstError = 0;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const bool splittable = boxes[i].Splittable && boxes[i].End - boxes[i].Begin > 1;
        const double error = splittable ? boxes[i].Sums.Error() : 0;
        if (error > worstError) {
          worst = i;
          worstError = error;
        }
      }
      if (worst == boxes.size()) break;  // every box is one colour
      if (auto second = Cut(boxes[worst])) boxes.push_back(*second);
    }
    return boxes;
  }

 private:
  TBox Whole() const {
    TBox box{0, points_.size(), {}};
    for (const TColorPoint& p : points_) box.Sums.Add(p);
    return box;
  }

  static int Level(const TColorPoint& point, int axis) {
    return std::clamp(static_cast<int>(Channel(point, axis)), 0, kLevels - 1);
  }

  // The best cut along one axis, between two levels of the channel: the box's
  // points summed per level, the cut that leaves the least summed error.
  TCut BestAlong(const TBox& box, int axis) {
    std::array<TMoments, kLevels> levels{};
    for (std::size_t i = box.Begin; i < box.End; ++i) {
      const TColorPoint& p = points_[order_[i]];
      levels[static_cast<std::size_t>(Level(p, axis))].Add(p);
    }
    TCut cut;
    cut.Axis = axis;
    TMoments left;
    for (int level = 0; level + 1 < kLevels; ++level) {
      left += levels[static_cast<std::size_t>(level)];
      // Every point weighs a pixel at least; less is rounding.
      if (left.Weight < 0.5) continue;
      const TMoments right = box.Sums - left;
      if (right.Weight < 0.5) break;
      const double error = left.Error() + right.Error();
      if (error < cut.Error) {
        cut.Error = error;
        cut.At = static_cast<std::size_t>(level);
      }
    }
    return cut;
  }

  // Cuts box in two: box keeps the first part, the second is answered
  // (none when the box cannot be cut).
  std::optional<TBox> Cut(TBox& box) {
    TCut best;
    for (int axis = 0; axis < 3; ++axis) {
      const TCut cut = BestAlong(box, axis);
      if (cut.Error < best.Error) best = cut;
    }
    if (best.Axis < 0) {
      box.Splittable = false;
      return std::nullopt;
    }
    const auto begin = order_.begin() + static_cast<std::ptrdiff_t>(box.Begin);
    const auto end = order_.begin() + static_cast<std::ptrdiff_t>(box.End);
    const auto middle = std::partition(begin, end, [&](std::uint32_t i) {
      return Level(points_[i], best.Axis) <= static_cast<int>(best.At);
    });
    TBox second{static_cast<std::size_t>(middle - order_.begin()), box.End, {}};
    box.End = second.Begin;
    box.Sums = {};
    for (std::size_t i = box.Begin; i < box.End; ++i) box.Sums.Add(points_[order_[i]]);
    for (std::size_t i = second.Begin; i < second.End; ++i) second.Sums.Add(points_[order_[i]]);
    return second;
  }

  std::span<const TColorPoint> points_;
  std::vector<std::uint32_t> order_;
};

// For each colour, the others ordered by their distance from it.
struct TNeighbours {
  std::size_t Count = 0;
  // Row c: (squared distance, colour), nearest first.
  std::vector<std::pair<double, std::uint32_t>> Rows;

  explicit TNeighbours(std::span<const TFittedColor> colours) : Count(colours.size()) {
    Rows.resize(Count * Count);
    for (std::size_t c = 0; c < Count; ++c) {
      auto* row = Rows.data() + c * Count;
      for (std::size_t k = 0; k < Count; ++k)
        row[k] = {Distance(colours[c], colours[k]), static_cast<std::uint32_t>(k)};
      std::sort(row, row + Count);
    }
  }
};

}  // namespace

TPaletteFitter::TPaletteFitter(std::span<const TColorPoint> points, int threads)
    : points_(points.begin(), points.end()), threads_(threads) {}

std::vector<TFittedColor> TPaletteFitter::Split(int colours) const {
  std::vector<TFittedColor> means;
  if (points_.empty() || colours < 1) return means;
  TBoxSplitter splitter(points_);
  for (const TBox& box : splitter.Split(colours)) means.push_back(box.Sums.Mean());
  return means;
}

void TPaletteFitter::Assign(std::span<const TFittedColor> colours) {
  const std::size_t count = colours.size();
  if (owner_.size() != points_.size()) {
    // First assignment: every colour is looked at.
    owner_.assign(points_.size(), 0);
    ForEachChunk([&](std::size_t i) {
      double best = std::numeric_limits<double>::infinity();
      for (std::size_t c = 0; c < count; ++c) {
        const double d = Distance(points_[i], colours[c]);
        if (d < best) {
          best = d;
          owner_[i] = static_cast<std::uint32_t>(c);
        }
      }
    });
    return;
  }
  // Later ones start from the colour a point had. A colour k can be nearer
  // only when it is nearer to that colour than twice the point's distance
  // from it (the triangle inequality), and the colours are looked at in the
  // order of that distance.
  const TNeighbours neighbours(colours);
  ForEachChunk([&](std::size_t i) {
    const std::uint32_t was = owner_[i];
    const double from = Distance(points_[i], colours[was]);
    const double reach = 4 * from;
    double best = from;
    std::uint32_t owner = was;
    const auto* row = neighbours.Rows.data() + static_cast<std::size_t>(was) * count;
    for (std::size_t n = 1; n < count && row[n].first < reach; ++n) {
      const double d = Distance(points_[i], colours[row[n].second]);
      if (d < best) {
        best = d;
        owner = row[n].second;
      }
    }
    owner_[i] = owner;
  });
}

template <class Visit>
void TPaletteFitter::ForEachChunk(const Visit& visit) const {
  // Each point is assigned on its own: chunks of them go on threads.
  constexpr std::size_t kChunk = 4096;
  const auto chunks = static_cast<int>((points_.size() + kChunk - 1) / kChunk);
  ParallelFor(chunks, threads_, [&](int chunk) {
    const std::size_t first = static_cast<std::size_t>(chunk) * kChunk;
    const std::size_t last = std::min(points_.size(), first + kChunk);
    for (std::size_t i = first; i < last; ++i) visit(i);
  });
}

double TPaletteFitter::Refine(std::vector<TFittedColor>& colours) {
  if (colours.empty()) return 0;
  Assign(colours);
  std::vector<TMoments> sums(colours.size());
  for (std::size_t i = 0; i < points_.size(); ++i) sums[owner_[i]].Add(points_[i]);
  for (std::size_t c = 0; c < colours.size(); ++c)
    if (sums[c].Weight > 0) colours[c] = sums[c].Mean();
  double total = 0;
  std::vector<double> errors(points_.size());
  for (std::size_t i = 0; i < points_.size(); ++i) {
    errors[i] = points_[i].Weight * Distance(points_[i], colours[owner_[i]]);
    total += errors[i];
  }
  // A colour without points serves the worst-served point from now on; the
  // error of this round stays what it is, the next can only be less.
  for (std::size_t c = 0; c < colours.size(); ++c) {
    if (sums[c].Weight > 0) continue;
    const auto worst =
        static_cast<std::size_t>(std::max_element(errors.begin(), errors.end()) - errors.begin());
    if (errors[worst] <= 0) break;
    const TColorPoint& p = points_[worst];
    colours[c] = {p.Red, p.Green, p.Blue};
    errors[worst] = 0;
  }
  return total;
}

void TPaletteFitter::RefineUntilSettled(std::vector<TFittedColor>& colours, int rounds) {
  double last = std::numeric_limits<double>::infinity();
  for (int round = 0; round < rounds; ++round) {
    const double error = Refine(colours);
    if (last - error <= kSettled * last) break;
    last = error;
  }
}

double TPaletteFitter::TotalError(std::span<const TFittedColor> colours) const {
  double total = 0;
  for (const TColorPoint& p : points_) {
    double best = std::numeric_limits<double>::infinity();
    for (const TFittedColor& c : colours) best = std::min(best, Distance(p, c));
    total += p.Weight * best;
  }
  return total;
}

std::vector<TPaletteEntry> TPaletteFitter::Entries(std::span<const TFittedColor> colours) {
  std::vector<TPaletteEntry> entries;
  if (colours.empty()) return entries;
  Assign(colours);
  std::vector<double> weight(colours.size(), 0);
  std::vector<std::int64_t> heaviest(colours.size(), -1);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const std::uint32_t c = owner_[i];
    weight[c] += points_[i].Weight;
    if (heaviest[c] < 0 || points_[i].Weight > points_[static_cast<std::size_t>(heaviest[c])].Weight)
      heaviest[c] = static_cast<std::int64_t>(i);
  }
  const auto level = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (std::size_t c = 0; c < colours.size(); ++c) {
    if (heaviest[c] >= 0) {
      const TColorPoint& p = points_[static_cast<std::size_t>(heaviest[c])];
      if (p.Exact && p.Weight > kExactShare * weight[c]) {
        entries.push_back({level(p.Red), level(p.Green), level(p.Blue), 0});
        continue;
      }
    }
    entries.push_back({level(colours[c].Red), level(colours[c].Green), level(colours[c].Blue), 0});
  }
  return entries;
}

std::vector<TPaletteEntry> FitPaletteEntries(std::span<const TColorPoint> points, int colours, int rounds,
                                             int threads) {
  TPaletteFitter fitter(points, threads);
  std::vector<TFittedColor> fitted = fitter.Split(colours);
  fitter.RefineUntilSettled(fitted, rounds);
  return fitter.Entries(fitted);
}

}  // namespace pixolo
