// TSvgFence: one run of the SVG drawing helper (pixolo-svg-render), the
// fenced process in which librsvg parses and draws a document (see
// fence/Sandbox.h for what the helper is allowed). The toolkit talks to it
// over a socket (SvgFenceProtocol.h); every exchange has a deadline, so a
// helper that hangs, spins or dies costs at most the time limit and ends as
// a failure of that picture:
//
//   the time limit ran out (CPU or wall clock)   EInvalidGraphic, kind SVGTimeLimit
//   the helper died near its address-space limit EOutOfMemory
//   it died otherwise, or refused the document   EInvalidGraphic "SVG-Grafik ist ungültig."
//   the helper program cannot be started         EOutOfResources, kind SVGHelperMissing
//
// The helper is looked for in PIXOLO_SVG_HELPER (a path), beside the running
// program, and in the folder the build installs it to.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "toolkit/SvgFenceProtocol.h"

namespace pixolo {

struct TSvgFenceLimits {
  int CpuSeconds = 4;
  // Wall-clock time for one run: CPU time plus room for a busy machine.
  std::chrono::milliseconds WallTime{8000};
  std::int64_t AddressSpaceBytes = std::int64_t{1} << 30;
};

class TSvgFence {
 public:
  // The limits every new run gets (tests shorten them).
  static TSvgFenceLimits Limits();
  static void SetLimits(const TSvgFenceLimits& limits);
  // The helper program's path as found now; empty when there is none.
  static std::string HelperPath();

  // Starts the helper. Raises EOutOfResources when it cannot be started.
  TSvgFence();
  // Kills a helper still running and waits for it.
  ~TSvgFence();
  TSvgFence(const TSvgFence&) = delete;
  TSvgFence& operator=(const TSvgFence&) = delete;

  // All of bytes to the helper, or all of into from it, before the deadline;
  // raises (see above) when the helper does not take or give them.
  void Send(std::span<const std::uint8_t> bytes);
  void Receive(std::span<std::uint8_t> into);
  // The helper's answer to a request.
  TSvgAnswer ReceiveAnswer();
  // Waits for the helper to end after its last answer.
  void Finish();

 private:
  enum class Direction { In, Out };
  // How much time is left, or raises when there is none.
  int RemainingMilliseconds();
  void Await(Direction direction);
  [[noreturn]] void Fail(bool timedOut);
  void Reap(bool kill);
  void RelayWarnings();

  pid_t pid_ = -1;
  int socket_ = -1;
  // The helper's standard error: its warning lines, passed on to ours.
  int warnings_ = -1;
  std::size_t relayed_ = 0;
  bool reaped_ = false;
  int status_ = 0;
  std::int64_t peakResidentBytes_ = 0;
  double cpuSeconds_ = 0;
  TSvgFenceLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace pixolo
