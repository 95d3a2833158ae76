// Work on independent items spread over threads: each item's result depends on
// the item alone, so the outcome is the same for any number of threads.
//
// The threads are kept between calls (a pool that grows to the most threads
// asked for and ends with the program), so that work split into many short
// calls, such as the rows of each frame of an animation, does not pay for
// starting threads each time.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pixolo {

// The processors this process may run on: fewer than the machine has under
// taskset, a container's CPU set or a batch system's share, where a thread
// per processor of the machine would only take turns.
inline int UsableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The threads a caller asking for threads (0: one per usable processor) gets.
inline int ThreadsFor(int threads) {
  if (threads > 0) return threads;
  static const int usable = UsableProcessors();
  return usable;
}

class TWorkPool {
 public:
  static TWorkPool& Instance() {
    static TWorkPool pool;
    return pool;
  }

  // Calls work(i) for every i in [0, count) on this thread and up to
  // helpers more; returns when all are done, raising the first failure.
  void Run(int count, int helpers, const std::function<void(int)>& work) {
    // One job at a time: callers on other threads wait their turn.
    const std::lock_guard<std::mutex> turn(turn_);
    TJob job{count, &work};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      Grow(helpers);
      job_ = &job;
      job.Wanted = std::min(helpers, static_cast<int>(workers_.size()));
      ++generation_;
    }
    wake_.notify_all();
    Work(job);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return job.Joined == job.Left; });
    job_ = nullptr;
    if (job.Failure) std::rethrow_exception(job.Failure);
  }

  ~TWorkPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // True on one of the pool's threads: work there runs on that thread alone.
  static bool OnWorker() { return onWorker_; }

 private:
  struct TJob {
    TJob(int count, const std::function<void(int)>* work) : Count(count), Work(work) {}
    int Count;
    const std::function<void(int)>* Work;
    std::atomic<int> Next{0};
    std::atomic<bool> Failed{false};
    std::exception_ptr Failure;
    std::mutex FailureLock;
    int Wanted = 0;  // helpers that may join
    int Joined = 0;  // helpers that took part
    int Left = 0;    // helpers that are done
  };

  TWorkPool() = default;

  void Grow(int helpers) {
    while (static_cast<int>(workers_.size()) < helpers) {
      // A system out of threads runs the work on those it gave.
      try {
        workers_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  static void Work(TJob& job) {
    for (int i = job.Next++; i < job.Count && !job.Failed; i = job.Next++) {
      try {
        (*job.Work)(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(job.FailureLock);
        if (!job.Failure) job.Failure = std::current_exception();
        job.Failed = true;
      }
    }
  }

  void Serve() {
    onWorker_ = true;
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (job_ != nullptr && generation_ != seen); });
      if (stopping_) return;
      seen = generation_;
      TJob& job = *job_;
      if (job.Joined >= job.Wanted) continue;
      ++job.Joined;
      lock.unlock();
      Work(job);
      lock.lock();
      ++job.Left;
      done_.notify_all();
    }
  }

  std::mutex turn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  TJob* job_ = nullptr;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  static inline thread_local bool onWorker_ = false;
};

// Calls work(i) for every i in [0, count), on up to threads threads; returns
// when all are done. The first failure is raised once every thread has
// stopped; items not yet begun are then skipped.
template <class Work>
void ParallelFor(int count, int threads, const Work& work) {
  threads = std::min(ThreadsFor(threads), count);
  if (threads <= 1 || TWorkPool::OnWorker()) {
    for (int i = 0; i < count; ++i) work(i);
    return;
  }
  const std::function<void(int)> call = [&work](int i) { work(i); };
  TWorkPool::Instance().Run(count, threads - 1, call);
}

}  // namespace pixolo
