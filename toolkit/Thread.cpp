#include "toolkit/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <deque>
#include <optional>

namespace pixolo {

namespace {

const std::thread::id g_mainThreadId = std::this_thread::get_id();

struct SyncRequest {
  std::function<void()> Method;
  std::unique_ptr<Exception> Failure;
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
};

// Everything queued for the window thread, under one lock.
class HandOverQueue {
 public:
  static HandOverQueue& Instance() {
    // Never destroyed: a thread that frees itself may still be leaving (and
    // telling the queue so) while the program ends.
    static HandOverQueue& queue = *new HandOverQueue;
    return queue;
  }

  void Push(std::shared_ptr<SyncRequest> request) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
    }
    Wake();
  }

  void PushFailure(std::unique_ptr<Exception> failure) {
    {
      std::lock_guard lock(mutex_);
      failures_.push_back(std::move(failure));
    }
    Wake();
  }

  void PostQuit(int exitCode) {
    {
      std::lock_guard lock(mutex_);
      quit_ = exitCode;
    }
    Wake();
  }

  bool TakeQuit(int& exitCode) {
    std::lock_guard lock(mutex_);
    if (!quit_) return false;
    exitCode = *quit_;
    quit_.reset();
    return true;
  }

  std::shared_ptr<SyncRequest> PopRequest() {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) return nullptr;
    auto request = std::move(requests_.front());
    requests_.pop_front();
    return request;
  }

  std::unique_ptr<Exception> PopFailure() {
    std::lock_guard lock(mutex_);
    if (failures_.empty()) return nullptr;
    auto failure = std::move(failures_.front());
    failures_.pop_front();
    return failure;
  }

  // Blocks until done() holds or, with forWork, something is queued.
  template <class Predicate>
  void WaitUntil(Predicate done, bool forWork) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done() || (forWork && (!requests_.empty() || !failures_.empty())); });
  }

  // Counts every change of the queue and every end of a thread, so that a
  // waiter that looked at its own condition outside the queue's lock can
  // block until something may have changed it since.
  std::uint64_t Generation() {
    std::lock_guard lock(mutex_);
    return generation_;
  }
  // Blocks until the generation differs from seen or something is queued.
  void WaitForChangeSince(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return generation_ != seen || HasWorkLocked(); });
  }

  void NotifyChanged() {
    std::lock_guard lock(mutex_);
    ++generation_;
    changed_.notify_all();
  }

  void SetWake(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(hook);
  }
  void SetPump(TMessagePump pump) {
    std::lock_guard lock(mutex_);
    pump_ = std::move(pump);
  }
  TMessagePump Pump() {
    std::lock_guard lock(mutex_);
    return pump_;
  }
  void SetExceptionHandler(TExceptionHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  TExceptionHandler ExceptionHandler() {
    std::lock_guard lock(mutex_);
    return handler_;
  }

  std::atomic<int> ThreadObjects{0};

 private:
  bool HasWorkLocked() const { return !requests_.empty() || !failures_.empty() || quit_.has_value(); }

  void Wake() {
    std::function<void()> wake;
    {
      std::lock_guard lock(mutex_);
      ++generation_;
      changed_.notify_all();
      wake = wake_;
    }
    if (wake) wake();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<SyncRequest>> requests_;
  std::deque<std::unique_ptr<Exception>> failures_;
  std::optional<int> quit_;
  std::uint64_t generation_ = 0;
  std::function<void()> wake_;
  TMessagePump pump_;
  TExceptionHandler handler_;
};

std::unique_ptr<Exception> CaptureCurrentException() {
  try {
    throw;
  } catch (const Exception& failure) {
    return failure.Clone();
  } catch (const std::exception& failure) {
    return std::make_unique<Exception>(failure.what());
  } catch (...) {
    return std::make_unique<Exception>("unknown failure");
  }
}

void RunRequest(SyncRequest& request) {
  try {
    request.Method();
  } catch (...) {
    request.Failure = CaptureCurrentException();
  }
  std::lock_guard lock(request.Mutex);
  request.Finished = true;
  request.Done.notify_all();
}

void DeliverFailure(const Exception& failure) {
  if (auto handler = HandOverQueue::Instance().ExceptionHandler()) {
    handler(failure);
  } else {
    std::fprintf(stderr, "%s\n", failure.Message().c_str());
  }
}

// Runs the failures that threads handed to the application.
bool DeliverFailures() {
  bool any = false;
  while (auto failure = HandOverQueue::Instance().PopFailure()) {
    any = true;
    DeliverFailure(*failure);
  }
  return any;
}

int NiceValue(TThreadPriority priority) {
  static constexpr std::array<int, 7> kNice{19, 10, 5, 0, -5, -10, -15};
  return kNice[static_cast<std::size_t>(priority)];
}

}  // namespace

// --- the window thread ---------------------------------------------------------

bool IsMainThread() {
  return std::this_thread::get_id() == g_mainThreadId;
}

bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  bool any = DeliverFailures();
  while (auto request = HandOverQueue::Instance().PopRequest()) {
    any = true;
    RunRequest(*request);
  }
  return any;
}

THandOverResult ProcessOneHandOver(int& exitCode) {
  auto& queue = HandOverQueue::Instance();
  if (queue.TakeQuit(exitCode)) return THandOverResult::hoQuit;
  if (auto request = queue.PopRequest()) {
    RunRequest(*request);
    return THandOverResult::hoRan;
  }
  return DeliverFailures() ? THandOverResult::hoRan : THandOverResult::hoNone;
}

bool HandOverQueueExists() {
  return HandOverQueue::Instance().ThreadObjects.load() > 0;
}

bool RunHandOversUntil(const std::function<bool()>& done, int& exitCode) {
  auto& queue = HandOverQueue::Instance();
  for (;;) {
    // Taken before done() is asked: a change after this point ends the wait.
    const std::uint64_t seen = queue.Generation();
    if (done()) return true;
    switch (ProcessOneHandOver(exitCode)) {
      case THandOverResult::hoQuit:
        return false;
      case THandOverResult::hoRan:
        continue;
      case THandOverResult::hoNone:
        break;
    }
    queue.WaitForChangeSince(seen);
  }
}

void SetWakeMainThread(std::function<void()> hook) {
  HandOverQueue::Instance().SetWake(std::move(hook));
}

void PostQuitMessage(int exitCode) {
  HandOverQueue::Instance().PostQuit(exitCode);
}

bool TakeQuitMessage(int& exitCode) {
  return HandOverQueue::Instance().TakeQuit(exitCode);
}

void SetMessagePump(TMessagePump pump) {
  HandOverQueue::Instance().SetPump(std::move(pump));
}

bool PumpMessages(int& exitCode) {
  if (auto pump = HandOverQueue::Instance().Pump()) return pump(exitCode);
  CheckSynchronize();
  return TakeQuitMessage(exitCode);
}

void SetApplicationExceptionHandler(TExceptionHandler handler) {
  HandOverQueue::Instance().SetExceptionHandler(std::move(handler));
}

void HandleApplicationException(std::unique_ptr<Exception> failure) {
  if (!failure) return;
  if (IsMainThread()) {
    DeliverFailure(*failure);
  } else {
    HandOverQueue::Instance().PushFailure(std::move(failure));
  }
}

// --- TEvent --------------------------------------------------------------------

TEvent::TEvent(bool manualReset, bool initialState) : manualReset_(manualReset), signaled_(initialState) {}

void TEvent::SetEvent() {
  std::lock_guard lock(mutex_);
  signaled_ = true;
  if (manualReset_) {
    signal_.notify_all();
  } else {
    signal_.notify_one();
  }
}

void TEvent::ResetEvent() {
  std::lock_guard lock(mutex_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(std::int64_t timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return signaled_; };
  if (timeoutMs < 0) {
    signal_.wait(lock, ready);
  } else if (!signal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return TWaitResult::wrTimeout;
  }
  if (!manualReset_) signaled_ = false;
  return TWaitResult::wrSignaled;
}

// --- TThread -------------------------------------------------------------------

TThread::TThread(bool createSuspended) {
  HandOverQueue::Instance().ThreadObjects.fetch_add(1);
  if (!createSuspended) Resume();
}

TThread::~TThread() {
  if (thread_.joinable()) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();
    } else {
      Terminate();
      {
        std::lock_guard lock(mutex_);
        held_ = false;
      }
      released_.notify_all();
      WaitFor();
      thread_.join();
    }
  }
  auto& queue = HandOverQueue::Instance();
  queue.ThreadObjects.fetch_sub(1);
  // Waiters for a thread object to be gone (a painter count, say) look again.
  queue.NotifyChanged();
}

void TThread::Resume() {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    thread_ = std::thread([this] { Run(); });
    return;
  }
  held_ = false;
  released_.notify_all();
}

void TThread::Suspend() {
  std::lock_guard lock(mutex_);
  if (started_) held_ = true;
}

void TThread::Terminate() {
  terminated_.store(true, std::memory_order_release);
}

bool TThread::Suspended() const {
  std::lock_guard lock(mutex_);
  return !started_ || held_;
}

bool TThread::Started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

int TThread::WaitFor() {
  if (!Started()) return ReturnValue;
  auto& queue = HandOverQueue::Instance();
  if (IsMainThread()) {
    // The thread may be blocked in Synchronize: keep running its requests.
    while (!Finished()) {
      CheckSynchronize();
      queue.WaitUntil([this] { return Finished(); }, true);
    }
  } else {
    queue.WaitUntil([this] { return Finished(); }, false);
  }
  return ReturnValue;
}

TThreadPriority TThread::Priority() const {
  std::lock_guard lock(mutex_);
  return priority_;
}

void TThread::SetPriority(TThreadPriority priority) {
  std::lock_guard lock(mutex_);
  priority_ = priority;
  ApplyPriorityLocked();
}

void TThread::ApplyPriorityLocked() {
  // Raising the priority needs privileges; where the platform refuses, the
  // thread keeps running at the priority it has. Before the thread has told
  // its id, it applies the priority to itself when it starts.
  if (nativeId_ != 0) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(nativeId_), NiceValue(priority_));
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  CheckHold();
  auto request = std::make_shared<SyncRequest>();
  request->Method = method;
  HandOverQueue::Instance().Push(request);
  std::unique_lock lock(request->Mutex);
  request->Done.wait(lock, [&] { return request->Finished; });
  if (request->Failure) request->Failure->Rethrow();
}

void TThread::CheckHold() {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return !held_; });
}

void TThread::KeepFatalFailure(std::unique_ptr<Exception> failure) {
  fatal_ = std::move(failure);
}

void TThread::Run() {
  {
    // Under the lock, so that a priority set meanwhile is neither lost nor
    // overwritten by the one read here.
    std::lock_guard lock(mutex_);
    nativeId_ = static_cast<int>(::syscall(SYS_gettid));
    if (priority_ != TThreadPriority::tpNormal) ApplyPriorityLocked();
  }
  try {
    Execute();
  } catch (...) {
    fatal_ = CaptureCurrentException();
  }
  try {
    if (OnTerminate) Synchronize([this] { OnTerminate(this); });
  } catch (...) {
    if (!fatal_) fatal_ = CaptureCurrentException();
  }
  // The failure is queued for the application before the thread counts as
  // finished (or is gone): whoever waits for the end of the thread finds it
  // there once the wait is over.
  HandleApplicationException(std::move(fatal_));
  const bool freeThread = FreeOnTerminate;
  finished_.store(true, std::memory_order_release);
  HandOverQueue::Instance().NotifyChanged();
  // A free-on-terminate thread owns itself; after this it touches no member.
  if (freeThread) delete this;
}

}  // namespace pixolo
