#include "toolkit/SvgFence.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"

extern char** environ;

namespace pixolo {

namespace {

constexpr const char* kHelperName = "pixolo-svg-render";

std::mutex& LimitsLock() {
  static std::mutex lock;
  return lock;
}

TSvgFenceLimits& CurrentLimits() {
  static TSvgFenceLimits limits;
  return limits;
}

bool Executable(const std::filesystem::path& path) {
  return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// A helper that dies with most of its address space in use most likely ran
// into the limit: that is worth saying as the memory it is.
bool NearAddressLimit(std::int64_t peakResident, std::int64_t limit) {
  return peakResident >= limit / 4;
}

// A document can warn without end; a log should not grow with it.
constexpr std::size_t kMaxRelayedWarnings = 64 * 1024;

}  // namespace

TSvgFenceLimits TSvgFence::Limits() {
  std::lock_guard lock(LimitsLock());
  return CurrentLimits();
}

void TSvgFence::SetLimits(const TSvgFenceLimits& limits) {
  std::lock_guard lock(LimitsLock());
  CurrentLimits() = limits;
}

std::string TSvgFence::HelperPath() {
  if (const char* chosen = std::getenv("PIXOLO_SVG_HELPER"); chosen != nullptr && *chosen != '\0')
    return Executable(chosen) ? chosen : std::string();
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && Executable(self.parent_path() / kHelperName))
    return (self.parent_path() / kHelperName).string();
  const std::filesystem::path installed = std::filesystem::path(PIXOLO_SVG_HELPER_DIR) / kHelperName;
  return Executable(installed) ? installed.string() : std::string();
}

TSvgFence::TSvgFence() : limits_(Limits()) {
  const std::string path = HelperPath();
  if (path.empty())
    throw EOutOfResources(FailureKind::SVGHelperMissing, Format(msg::SSVGHelperMissing, kHelperName));
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw EOutOfResources(msg::SOutOfResources);
  socket_ = ends[0];
  // The helper may write no file at all (its file-size limit is 0), and our
  // standard error may be one (2>log): its warnings come through a pipe. Its
  // end does not block, so a helper that warns faster than we read loses
  // warnings, not time.
  int warnings[2];
  if (::pipe2(warnings, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    throw EOutOfResources(msg::SOutOfResources);
  }
  warnings_ = warnings[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, warnings[1], 2);
  const std::string cpu = std::to_string(limits_.CpuSeconds);
  const std::string space = std::to_string(limits_.AddressSpaceBytes);
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(cpu.c_str()),
                  const_cast<char*>(space.c_str()), nullptr};
  const int spawned = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  ::close(warnings[1]);
  if (spawned != 0) {
    ::close(socket_);
    ::close(warnings_);
    throw EOutOfResources(FailureKind::SVGHelperMissing, Format(msg::SSVGHelperMissing, kHelperName));
  }
  deadline_ = std::chrono::steady_clock::now() + limits_.WallTime;
}

TSvgFence::~TSvgFence() {
  if (socket_ >= 0) ::close(socket_);
  Reap(true);
  if (warnings_ >= 0) ::close(warnings_);
}

int TSvgFence::RemainingMilliseconds() {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) Fail(true);
  return static_cast<int>(left.count());
}

void TSvgFence::Await(Direction direction) {
  for (;;) {
    pollfd watched[2] = {{socket_, static_cast<short>(direction == Direction::In ? POLLIN : POLLOUT), 0},
                         {warnings_, POLLIN, 0}};
    const int ready = ::poll(watched, warnings_ >= 0 ? 2 : 1, RemainingMilliseconds());
    if (ready > 0 && watched[1].revents != 0) RelayWarnings();
    if (ready > 0 && watched[0].revents != 0) return;
    if (ready == 0) Fail(true);
    if (ready < 0 && errno != EINTR) Fail(false);
  }
}

void TSvgFence::RelayWarnings() {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(warnings_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;  // nothing more for now
    if (n == 0) {       // the helper is gone
      ::close(warnings_);
      warnings_ = -1;
      return;
    }
    const auto got = static_cast<std::size_t>(n);
    const std::size_t room = relayed_ < kMaxRelayedWarnings ? kMaxRelayedWarnings - relayed_ : 0;
    std::string_view passed(chunk, std::min(got, room));
    // Cut where a line ends, so the note below starts a line of its own.
    if (passed.size() < got) passed = passed.substr(0, passed.rfind('\n') + 1);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, passed.data(), passed.size());
    if (passed.size() < got && relayed_ <= kMaxRelayedWarnings) {
      const std::string_view note = msg::SSVGWarningsLeftOut;
      [[maybe_unused]] const ssize_t noted = ::write(STDERR_FILENO, note.data(), note.size());
    }
    relayed_ += got;
  }
}

void TSvgFence::Send(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    Await(Direction::Out);
    // MSG_NOSIGNAL: a helper that died must not take this program with it.
    const ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) Fail(false);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

void TSvgFence::Receive(std::span<std::uint8_t> into) {
  while (!into.empty()) {
    Await(Direction::In);
    const ssize_t n = ::recv(socket_, into.data(), into.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) Fail(false);
    into = into.subspan(static_cast<std::size_t>(n));
  }
}

TSvgAnswer TSvgFence::ReceiveAnswer() {
  TSvgAnswer answer;
  Receive({reinterpret_cast<std::uint8_t*>(&answer), sizeof answer});
  return answer;
}

void TSvgFence::Finish() {
  ::close(socket_);
  socket_ = -1;
  // The helper ends right after its last answer; one that lingers is
  // stopped at the deadline all the same.
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (process >= 0) {
    pollfd watched{process, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    int ready = -1;
    do {
      ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    ::close(process);
    Reap(ready == 0);
    if (ready == 0) Fail(true);
  } else {
    Reap(false);
  }
}

void TSvgFence::Reap(bool kill) {
  if (reaped_ || pid_ <= 0) return;
  if (kill) ::kill(pid_, SIGKILL);
  rusage usage{};
  pid_t done = -1;
  do {
    done = ::wait4(pid_, &status_, 0, &usage);
  } while (done < 0 && errno == EINTR);
  reaped_ = true;
  // Gone, so what it wrote is all there is.
  if (warnings_ >= 0) RelayWarnings();
  peakResidentBytes_ = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
  cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void TSvgFence::Fail(bool timedOut) {
  ::close(socket_);
  socket_ = -1;
  // A helper that closed its end is gone or going, one that ran out of time
  // is stopped here; killing one that is already dying changes nothing it
  // says about why.
  Reap(true);
  const bool signalled = WIFSIGNALED(status_);
  const bool cpuLimit =
      signalled && (WTERMSIG(status_) == SIGXCPU ||
                    (WTERMSIG(status_) == SIGKILL && cpuSeconds_ >= limits_.CpuSeconds - 0.1));
  if (timedOut || cpuLimit) throw EInvalidGraphic(FailureKind::SVGTimeLimit, msg::SSVGTimeLimit);
  if (signalled && NearAddressLimit(peakResidentBytes_, limits_.AddressSpaceBytes)) throw EOutOfMemory();
  throw EInvalidGraphic(FailureKind::InvalidSVG, msg::SInvalidSVG);
}

}  // namespace pixolo
