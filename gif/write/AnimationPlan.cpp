#include "gif/write/AnimationPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "gif/write/ParallelFor.h"

namespace pixolo::animation {

namespace {

// What a pixel that stays as it is costs in a frame's data beside one that is
// drawn: inside the rectangle it still takes part in the strings, as a run
// of the transparent index.
constexpr double kKeptPixelCost = 0.25;

struct TNeed {
  bool Possible = true;
  std::int64_t Count = 0;
  int Left = 0, Top = 0, Right = -1, Bottom = -1;  // the bounds of what must be drawn
  double Cost() const {
    if (Count == 0) return 0;
    const double area = static_cast<double>(Right - Left + 1) * (Bottom - Top + 1);
    return static_cast<double>(Count) + kKeptPixelCost * (area - static_cast<double>(Count));
  }
};

void Include(TNeed& need, int x, int y) {
  ++need.Count;
  need.Left = std::min(need.Left, x);
  need.Right = std::max(need.Right, x);
  need.Top = std::min(need.Top, y);
  need.Bottom = std::max(need.Bottom, y);
}

TNeed Empty(int width, int height) {
  TNeed need;
  need.Left = width;
  need.Top = height;
  return need;
}

TNeed Joined(const TNeed& a, const TNeed& b) {
  TNeed need = a;
  need.Possible = a.Possible && b.Possible;
  need.Count = a.Count + b.Count;
  need.Left = std::min(a.Left, b.Left);
  need.Top = std::min(a.Top, b.Top);
  need.Right = std::max(a.Right, b.Right);
  need.Bottom = std::max(a.Bottom, b.Bottom);
  return need;
}

// What the next picture must draw over the screens the disposals leave:
// after the frame, but inside its area the background (kClear) or what lay
// there before it. Outside the area all three agree, so the screen is read
// once and the area once more for the two that differ there.
std::array<TNeed, 3> NeedsOverRows(const TScreen& after, const TScreen& before, const TArea& area,
                                   const TScreen& next, int width, int height, int top, int bottom) {
  TNeed outside = Empty(width, height);
  std::array<TNeed, 3> inside{Empty(width, height), Empty(width, height), Empty(width, height)};
  const auto note = [](TNeed& need, std::uint32_t want, std::uint32_t has, int x, int y) {
    if (want == has) return;
    if (want == kClear) need.Possible = false;
    Include(need, x, y);
  };
  for (int y = top; y < bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const bool rowInArea = y >= area.Top && y < area.Top + area.Height;
    // Outside the frame's area a row the next picture shows as it stands
    // needs nothing, and is compared whole.
    if (!rowInArea && std::memcmp(next.data() + row, after.data() + row,
                                  static_cast<std::size_t>(width) * sizeof(std::uint32_t)) == 0)
      continue;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint32_t want = next[at];
      if (rowInArea && x >= area.Left && x < area.Left + area.Width) {
        note(inside[0], want, after[at], x, y);
        note(inside[1], want, kClear, x, y);
        note(inside[2], want, before[at], x, y);
      } else {
        note(outside, want, after[at], x, y);
      }
    }
  }
  return {Joined(outside, inside[0]), Joined(outside, inside[1]), Joined(outside, inside[2])};
}

std::array<TNeed, 3> NeedsOver(const TScreen& after, const TScreen& before, const TArea& area,
                               const TScreen& next, int width, int height, int threads) {
  const int bands = std::clamp(ThreadsFor(threads), 1, height);
  std::vector<std::array<TNeed, 3>> parts(static_cast<std::size_t>(bands));
  ParallelFor(bands, threads, [&](int band) {
    parts[static_cast<std::size_t>(band)] = NeedsOverRows(after, before, area, next, width, height,
                                                          height * band / bands, height * (band + 1) / bands);
  });
  std::array<TNeed, 3> needs = parts[0];
  for (std::size_t band = 1; band < parts.size(); ++band)
    for (std::size_t d = 0; d < 3; ++d) needs[d] = Joined(needs[d], parts[band][d]);
  return needs;
}

// The area that also holds every opaque pixel of after that next wants clear.
TArea Grown(const TArea& area, const TScreen& after, const TScreen& next, int width, int height) {
  int left = area.Left, top = area.Top, right = area.Left + area.Width - 1,
      bottom = area.Top + area.Height - 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      if (next[at] != kClear || after[at] == kClear) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return {left, top, right - left + 1, bottom - top + 1};
}

// The last frame disposed of, the plan of the next, and the next drawn:
// after becomes the screen after it, before the screen it was drawn on. Rows
// are independent, so bands of them go on threads.
TFramePlan Advance(TScreen& after, TScreen& before, const TFramePlan& last, const TNeed& need,
                   const TScreen& next, int width, int height, int threads) {
  TFramePlan plan;
  if (need.Count == 0) {
    // Nothing changes: a pixel that stays as it is.
    plan.Area = {0, 0, 1, 1};
    plan.Draw.assign(1, 0);
  } else {
    plan.Area = {need.Left, need.Top, need.Right - need.Left + 1, need.Bottom - need.Top + 1};
    plan.Draw.resize(static_cast<std::size_t>(plan.Area.Width) * static_cast<std::size_t>(plan.Area.Height));
  }
  const TArea& gone = last.Area;
  const int bands = std::clamp(ThreadsFor(threads), 1, height);
  ParallelFor(bands, threads, [&](int band) {
    for (int y = height * band / bands; y < height * (band + 1) / bands; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      if (last.Disposal != fdKeep && y >= gone.Top && y < gone.Top + gone.Height)
        for (int x = gone.Left; x < gone.Left + gone.Width; ++x)
          after[row + static_cast<std::size_t>(x)] =
              last.Disposal == fdRestoreBackground ? kClear : before[row + static_cast<std::size_t>(x)];
      std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(row), width,
                  before.begin() + static_cast<std::ptrdiff_t>(row));
      if (need.Count == 0 || y < plan.Area.Top || y >= plan.Area.Top + plan.Area.Height) continue;
      std::uint8_t* draw = plan.Draw.data() + static_cast<std::size_t>(y - plan.Area.Top) *
                                                  static_cast<std::size_t>(plan.Area.Width);
      for (int x = plan.Area.Left; x < plan.Area.Left + plan.Area.Width; ++x, ++draw) {
        const std::size_t at = row + static_cast<std::size_t>(x);
        *draw = after[at] != next[at] ? 1 : 0;
        if (*draw != 0) after[at] = next[at];
      }
    }
  });
  return plan;
}

}  // namespace

std::vector<TFramePlan> PlanFrames(const std::vector<TScreen>& shown, int width, int height, int threads) {
  std::vector<TFramePlan> plans;
  if (shown.empty() || width <= 0 || height <= 0) return plans;
  // The first frame covers the screen, so that every decoder starts from it
  // whatever it shows where no frame has drawn.
  TScreen before(shown[0].size(), kClear);
  TFramePlan first;
  first.Area = {0, 0, width, height};
  first.Draw.resize(shown[0].size());
  for (std::size_t i = 0; i < shown[0].size(); ++i) first.Draw[i] = shown[0][i] != kClear ? 1 : 0;
  plans.push_back(std::move(first));
  TScreen after = shown[0];
  for (std::size_t k = 1; k < shown.size(); ++k) {
    TFramePlan& last = plans.back();
    constexpr std::array<TFrameDisposal, 3> kDisposals{fdKeep, fdRestoreBackground, fdRestorePrevious};
    TFrameDisposal best = fdKeep;
    TNeed bestNeed;
    double bestCost = std::numeric_limits<double>::infinity();
    const std::array<TNeed, 3> needs = NeedsOver(after, before, last.Area, shown[k], width, height, threads);
    for (std::size_t d = 0; d < kDisposals.size(); ++d) {
      const TFrameDisposal disposal = kDisposals[d];
      const TNeed& need = needs[d];
      if (need.Possible && need.Cost() < bestCost) {
        bestCost = need.Cost();
        best = disposal;
        bestNeed = need;
      }
    }
    if (!std::isfinite(bestCost)) {
      // The frame before grows over the pixels the next one wants clear (it
      // draws nothing new there) and clears its area after it is shown.
      const TArea grown = Grown(last.Area, after, shown[k], width, height);
      TFramePlan wider;
      wider.Area = grown;
      wider.Disposal = fdRestoreBackground;
      wider.Draw.assign(static_cast<std::size_t>(grown.Width) * static_cast<std::size_t>(grown.Height), 0);
      std::size_t i = 0;
      for (int y = grown.Top; y < grown.Top + grown.Height; ++y)
        for (int x = grown.Left; x < grown.Left + grown.Width; ++x, ++i)
          if (last.Area.Contains(x, y))
            wider.Draw[i] = last.Draw[static_cast<std::size_t>(y - last.Area.Top) *
                                          static_cast<std::size_t>(last.Area.Width) +
                                      static_cast<std::size_t>(x - last.Area.Left)];
      last = std::move(wider);
      best = fdRestoreBackground;
      bestNeed = NeedsOver(after, before, last.Area, shown[k], width, height, threads)[1];
    }
    last.Disposal = best;
    plans.push_back(Advance(after, before, last, bestNeed, shown[k], width, height, threads));
  }
  return plans;
}

}  // namespace pixolo::animation
