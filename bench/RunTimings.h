// The CPU time per pass of each benchmark, from which the benchmark programs
// print their ratios at the end. The machines are shared and change speed for
// minutes at a time, so one run's ratio can be off by a fifth either way. Run
// with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true,
// each benchmark counts with the median of its runs, and both sides of a
// ratio have been measured by turns over the same minutes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pixolo::bench {

class TRunTimings {
 public:
  // One run of the benchmark key: iterations passes in cpuNanoseconds.
  void Add(const std::string& key, std::int64_t iterations, double cpuNanoseconds) {
    if (iterations <= 0) return;
    TRuns& runs = runs_[key];
    // Google Benchmark finds the iteration count with shorter runs first;
    // only runs of the final count (every repetition has it) are measured.
    if (iterations < runs.Iterations) return;
    if (iterations > runs.Iterations) runs = TRuns{iterations, {}};
    runs.PerPass.push_back(cpuNanoseconds / static_cast<double>(iterations));
  }
  // CPU nanoseconds per pass: the median of the measured runs.
  std::optional<double> PerPass(const std::string& key) const {
    const auto it = runs_.find(key);
    if (it == runs_.end()) return std::nullopt;
    std::vector<double> times = it->second.PerPass;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  }
  // How many times faster ours ran than reference, when both have run.
  std::optional<double> Ratio(const std::string& reference, const std::string& ours) const {
    const auto r = PerPass(reference);
    const auto o = PerPass(ours);
    if (!r || !o || *o <= 0) return std::nullopt;
    return *r / *o;
  }

 private:
  struct TRuns {
    std::int64_t Iterations = 0;
    std::vector<double> PerPass;
  };
  std::map<std::string, TRuns> runs_;
};

}  // namespace pixolo::bench
