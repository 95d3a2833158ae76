/*
 * Holds the process-wide choice of clock and works out how long a painter waits before a frame.
 * The choice sits behind a mutex and is handed out as a shared pointer, so a replaced clock lives
 * on while someone holds it. The timing functions keep no state of their own.
 */
#include "gif/render/PainterClock.h"

#include <algorithm>
#include <mutex>

#include "toolkit/Types.h"

namespace pixolo {

namespace {

class TSystemPainterClock final : public TPainterClock {
 public:
  std::uint32_t Now() override { return timeGetTime(); }
  bool WaitForWake(TEvent& event, std::int64_t timeoutMs) override {
    return event.WaitFor(timeoutMs) == TWaitResult::wrSignaled;
  }
  // The qualifier is needed: a plain Sleep would find this member and recurse without end.
  void Sleep(std::uint32_t ms) override { pixolo::Sleep(ms); }
};

struct ClockSetting {
  std::mutex Mutex;
  std::shared_ptr<TPainterClock> Clock;
};

ClockSetting& Setting() {
  static ClockSetting setting;
  return setting;
}

}  // namespace

std::shared_ptr<TPainterClock> SystemPainterClock() {
  static const auto clock = std::make_shared<TSystemPainterClock>();
  return clock;
}

void SetPainterClock(std::shared_ptr<TPainterClock> clock) {
  std::lock_guard lock(Setting().Mutex);
  Setting().Clock = std::move(clock);
}

std::shared_ptr<TPainterClock> CurrentPainterClock() {
  std::lock_guard lock(Setting().Mutex);
  return Setting().Clock != nullptr ? Setting().Clock : SystemPainterClock();
}

int NextFrameWait(TFrameTiming& timing, int pendingDelay, int speedPercent, bool threaded,
                  std::uint32_t now) {
  int wait = 0;
  if (speedPercent > 0) {
    // The clock wraps: the elapsed time is the difference taken modulo 2^32.
    const auto elapsed = static_cast<std::int64_t>(static_cast<std::int32_t>(now - timing.WaitMark));
    // With delay 10, speed 100 and a last wait of 120 ms, 140 ms elapsed gives a wait of 110, and
    // 100 ms elapsed gives 130.
    const auto half = static_cast<int>((elapsed - timing.LastWait) / 2);
    wait = MulDiv(pendingDelay * DelayUnitMs - half, 100, speedPercent);
    timing.LastWait = wait;
  } else {
    wait = threaded ? -1 : DelayCeiling * DelayUnitMs;
  }
  timing.WaitMark = now;
  return wait;
}

int EffectiveFrameDelay(int frameDelay, bool hasControl, bool threaded) {
  // Zero is settled before the floor applies, so delay 0 gives 10 units but delay 1 gives 3.
  if (!hasControl || frameDelay <= 0) return DelayIfUnset;
  int delay = std::max(frameDelay, DelayFloor);
  if (!threaded) delay = std::min(delay, DelayCeiling);
  return delay;
}

}  // namespace pixolo
