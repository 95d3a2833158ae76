#include "gif/write/AnimationPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

// What the next picture must draw over the screen a disposal leaves: after
// the frame, but inside its area the background (kClear) or what lay there
// before it.
TNeed NeedOver(const TScreen& after, const TScreen& before, const TArea& area, TFrameDisposal disposal,
               const TScreen& next, int width, int height) {
  TNeed need;
  need.Left = width;
  need.Top = height;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const bool rowInArea = disposal != fdKeep && y >= area.Top && y < area.Top + area.Height;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint32_t want = next[at];
      std::uint32_t has = after[at];
      if (rowInArea && x >= area.Left && x < area.Left + area.Width)
        has = disposal == fdRestoreBackground ? kClear : before[at];
      if (want == has) continue;
      if (want == kClear) need.Possible = false;
      ++need.Count;
      need.Left = std::min(need.Left, x);
      need.Right = std::max(need.Right, x);
      need.Top = std::min(need.Top, y);
      need.Bottom = std::max(need.Bottom, y);
    }
  }
  return need;
}

// The screen after a frame over area is disposed of: inside the area the
// background, or what lay there before the frame.
void Dispose(TScreen& screen, const TScreen& before, const TArea& area, TFrameDisposal disposal, int width) {
  if (disposal == fdKeep) return;
  for (int y = area.Top; y < area.Top + area.Height; ++y)
    for (int x = area.Left; x < area.Left + area.Width; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      screen[at] = disposal == fdRestoreBackground ? kClear : before[at];
    }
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

TFramePlan PlanOf(const TNeed& need, const TScreen& screen, const TScreen& next, int width) {
  TFramePlan plan;
  if (need.Count == 0) {
    // Nothing changes: a pixel that stays as it is.
    plan.Area = {0, 0, 1, 1};
    plan.Draw.assign(1, 0);
    return plan;
  }
  plan.Area = {need.Left, need.Top, need.Right - need.Left + 1, need.Bottom - need.Top + 1};
  plan.Draw.resize(static_cast<std::size_t>(plan.Area.Width) * static_cast<std::size_t>(plan.Area.Height));
  std::size_t i = 0;
  for (int y = plan.Area.Top; y < plan.Area.Top + plan.Area.Height; ++y)
    for (int x = plan.Area.Left; x < plan.Area.Left + plan.Area.Width; ++x, ++i) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      plan.Draw[i] = screen[at] != next[at] ? 1 : 0;
    }
  return plan;
}

// The frame's pixels drawn onto the screen.
void Draw(TScreen& screen, const TScreen& picture, const TFramePlan& plan, int width) {
  std::size_t i = 0;
  for (int y = plan.Area.Top; y < plan.Area.Top + plan.Area.Height; ++y)
    for (int x = plan.Area.Left; x < plan.Area.Left + plan.Area.Width; ++x, ++i) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      if (plan.Draw[i] != 0) screen[at] = picture[at];
    }
}

}  // namespace

std::vector<TFramePlan> PlanFrames(const std::vector<TScreen>& shown, int width, int height) {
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
    for (const TFrameDisposal disposal : kDisposals) {
      const TNeed need = NeedOver(after, before, last.Area, disposal, shown[k], width, height);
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
      bestNeed = NeedOver(after, before, last.Area, best, shown[k], width, height);
    }
    last.Disposal = best;
    TScreen screen = std::move(after);
    Dispose(screen, before, last.Area, best, width);
    TFramePlan plan = PlanOf(bestNeed, screen, shown[k], width);
    before = screen;
    Draw(screen, shown[k], plan, width);
    after = std::move(screen);
    plans.push_back(std::move(plan));
  }
  return plans;
}

}  // namespace pixolo::animation
