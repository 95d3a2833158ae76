// Running a program with limits, as an attacker's file is tried: a wall-clock
// limit that kills a hanging run (SIGALRM, which survives exec), an address
// space limit where the build allows one, and the run's CPU time and peak
// resident memory as the kernel counted them.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ToolRunner.h"

namespace pixolo::test {

// Sanitizers reserve terabytes of address space and run several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

struct BoundedResult {
  RunResult run;
  bool hung = false;      // killed by the wall-clock limit
  double cpuSeconds = 0;  // user + system
  std::int64_t peakResidentBytes = 0;
};

struct RunLimits {
  unsigned wallSeconds = 60;
  std::int64_t addressSpaceBytes = 0;  // 0: none
  // Largest file the run may write (0: no limit); a write past it fails as a
  // full disk would, with EFBIG instead of the signal.
  std::int64_t fileSizeBytes = 0;
};

inline BoundedResult RunBounded(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                                const RunLimits& limits) {
  const auto outPath = scratch / "stdout.txt";
  const auto errPath = scratch / "stderr.txt";
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  BoundedResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (limits.addressSpaceBytes > 0 && !kSanitized) {
      const rlimit space{static_cast<rlim_t>(limits.addressSpaceBytes),
                         static_cast<rlim_t>(limits.addressSpaceBytes)};
      ::setrlimit(RLIMIT_AS, &space);
    }
    if (limits.fileSizeBytes > 0) {
      const rlimit size{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
      ::setrlimit(RLIMIT_FSIZE, &size);
      ::signal(SIGXFSZ, SIG_IGN);  // ignored signals stay ignored across exec
    }
    ::alarm(limits.wallSeconds);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    result.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    result.run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakResidentBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
  }
  result.run.out = ReadText(outPath);
  result.run.err = ReadText(errPath);
  return result;
}

}  // namespace pixolo::test
