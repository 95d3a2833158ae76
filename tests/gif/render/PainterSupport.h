// What the painter and drawing tests share: the GIF unit for the whole run, a
// bounded pump of the hand-over queue, a clock the tests control, an event
// log, and running a painter to its end.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gif/render/GIFPainter.h"
#include "tests/support/GifFixtures.h"
#include "toolkit/Thread.h"

namespace pixolo::test {

using namespace std::chrono_literals;

class GIFUnitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { GIFUnitStart(); }
  void TearDown() override { GIFUnitEnd(); }
};

inline TGIFPaintFlags Flags(std::initializer_list<TGIFPaintFlag> members) {
  TGIFPaintFlags flags;
  for (TGIFPaintFlag member : members) flags.Include(member);
  return flags;
}

// Runs the window thread's hand-over queue until done() holds; false on time-out.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!CheckSynchronize()) std::this_thread::sleep_for(200us);
  }
  return true;
}

// Lets ended painters finish on their threads (their clean-up is handed over).
inline bool DrainPainters(std::chrono::milliseconds limit = 10s) {
  return PumpUntil([] { return TGIFPainter::LivePainters() == 0; }, limit);
}

// Lines written by events on the window thread and by the clock on a
// painter's thread; the painter waits while its events run, so the order is
// the order things happened in.
class TLog {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t Count(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& line : lines_) n += line.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Time that passes only when a painter waits: a wait or sleep advances the
// clock by its length at once. Waits that would not end by themselves (speed
// 0) wait for real, bounded.
class TFakeClock : public TPainterClock {
 public:
  explicit TFakeClock(TLog* log = nullptr) : log_(log) {}

  std::uint32_t Now() override { return now_.load(); }
  bool WaitForWake(TEvent& event, std::int64_t timeoutMs) override {
    const int number = waits_.fetch_add(1);
    if (log_ != nullptr) log_->Add("wait " + std::to_string(timeoutMs));
    if (event.WaitFor(0) == TWaitResult::wrSignaled) return true;
    if (timeoutMs < 0) return event.WaitFor(10000) == TWaitResult::wrSignaled;
    now_ += static_cast<std::uint32_t>(timeoutMs);
    if (ExtraDuringWait) now_ += static_cast<std::uint32_t>(ExtraDuringWait(number));
    return false;
  }
  void Sleep(std::uint32_t ms) override {
    if (ms != 0 && log_ != nullptr) log_->Add("sleep " + std::to_string(ms));
    now_ += ms;
    if (ms != 0) sleptMs_ += ms;
  }
  void Advance(std::uint32_t ms) { now_ += ms; }
  std::int64_t SleptMs() const { return sleptMs_.load(); }

  // Extra milliseconds that pass during wait number n (counted from 0), as if
  // the painter had been held; set before the painter starts.
  std::function<int(int)> ExtraDuringWait;

 private:
  TLog* log_;
  std::atomic<std::uint32_t> now_{1000};
  std::atomic<int> waits_{0};
  std::atomic<std::int64_t> sleptMs_{0};
};

// Installs a clock for the painters created while it lives.
class ScopedPainterClock {
 public:
  explicit ScopedPainterClock(std::shared_ptr<TPainterClock> clock) { SetPainterClock(std::move(clock)); }
  ~ScopedPainterClock() { SetPainterClock(nullptr); }
  ScopedPainterClock(const ScopedPainterClock&) = delete;
  ScopedPainterClock& operator=(const ScopedPainterClock&) = delete;
};

// Writes the five events of image's painters into log.
inline void LogEvents(TGIFImage& image, TLog& log) {
  const auto line = [&log](const char* name) {
    return [&log, name](TObject* sender) {
      log.Add(std::string(name) + " " + std::to_string(static_cast<TGIFPainter*>(sender)->FrameIndex()));
    };
  };
  image.OnAnimationStart = line("start");
  image.OnFrameDue = line("due");
  image.OnFrameShown = line("shown");
  image.OnRepeat = line("repeat");
  image.OnAnimationEnd = line("end");
}

// Creates a painter for the whole of canvas and plays it to its end: a
// threaded one is started and the hand-over queue run until it is gone.
inline bool PlayToEnd(TGIFImage& image, TCanvas& canvas, TGIFPaintFlags flags,
                      std::chrono::milliseconds limit = 10s) {
  TGIFPainter* painter = nullptr;
  const TRect rect = Rect(0, 0, canvas.Target().Width(), canvas.Target().Height());
  image.CreatePainter(&painter, canvas, flags, rect);
  if (painter == nullptr) return true;
  painter->ResumePainting();
  return PumpUntil([&] { return painter == nullptr; }, limit);
}

// Only the lines that start with one of the prefixes.
inline std::vector<std::string> Filtered(const std::vector<std::string>& lines,
                                         std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        break;
      }
  return out;
}

}  // namespace pixolo::test
