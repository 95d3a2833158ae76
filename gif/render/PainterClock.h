// The clock and the waits of the animation painters, and the arithmetic of a
// frame's wait.
//
// Painters read the time and wait through a TPainterClock taken when they are
// created, so that tests can replace real time by a clock of their own and
// check the timing rules exactly. The program uses the system clock
// (timeGetTime, the toolkit's events and Sleep).
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/Thread.h"

namespace pixolo {

// Milliseconds waited per delay unit (1/100 s). 12, not 10: at speed 100 an
// animation runs at 10/12 of its nominal pace.
inline constexpr int DelayUnitMs = 12;
// Units used for a frame without graphic control extension or with delay 0.
inline constexpr int DelayIfUnset = 10;
// Smallest delay in units.
inline constexpr int DelayFloor = 3;
// Largest delay in units in synchronous mode; DelayCeiling x DelayUnitMs is
// also the synchronous wait when the speed is 0 or less.
inline constexpr int DelayCeiling = 1000;

class TPainterClock {
 public:
  virtual ~TPainterClock() = default;
  // Milliseconds; wraps like timeGetTime.
  virtual std::uint32_t Now() = 0;
  // Waits until event is set or timeoutMs have passed (negative: no time-out);
  // true when the event was set.
  virtual bool WaitForWake(TEvent& event, std::int64_t timeoutMs) = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

std::shared_ptr<TPainterClock> SystemPainterClock();
// The clock of painters created from now on; nullptr restores the system clock.
void SetPainterClock(std::shared_ptr<TPainterClock> clock);
std::shared_ptr<TPainterClock> CurrentPainterClock();

// What a painter's run keeps between two waits.
struct TFrameTiming {
  std::uint32_t WaitMark = 0;  // when the previous wait started
  int LastWait = 0;            // how long it was meant to last
};

// The wait before a frame whose predecessor asked for pendingDelay units
// (pendingDelay > 0), at now: with a positive speed, the delay in
// milliseconds less half of the time that passed since the previous wait was
// due to end, scaled by 100 / speed (Win32 MulDiv rounding); LastWait
// becomes that wait. Otherwise -1 (no time-out) in threaded mode and
// DelayCeiling x DelayUnitMs in synchronous mode. WaitMark becomes now.
int NextFrameWait(TFrameTiming& timing, int pendingDelay, int speedPercent, bool threaded, std::uint32_t now);

// A frame's delay in units as the painter applies it: DelayIfUnset for none
// or 0, at least DelayFloor, and in synchronous mode at most DelayCeiling.
int EffectiveFrameDelay(int frameDelay, bool hasControl, bool threaded);

}  // namespace pixolo
