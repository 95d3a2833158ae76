// Threads and the hand-over of work to the window thread.
//
// The window thread owns every picture and canvas. A worker thread that needs
// one of them calls Synchronize: the step goes into the hand-over queue, the
// wake-up hook tells the window thread's event loop, and the worker blocks
// until the window thread has run the step (CheckSynchronize). A failure of the
// step travels back to the worker as its own exception class.
//
// Holding a thread still is cooperative: Suspend only marks it held, and the
// thread stops at its next hold point (the start of Synchronize, or an explicit
// CheckHold), never while it holds a lock or has a step handed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "toolkit/Classes.h"
#include "toolkit/Exceptions.h"

namespace pixolo {

// --- the window thread ---------------------------------------------------------

// True on the thread that started the program (the window thread).
bool IsMainThread();

// Runs every waiting hand-over request on the window thread; true if any ran.
bool CheckSynchronize();

enum class THandOverResult { hoNone, hoRan, hoQuit };
// Takes one item from the queue: the quit request (answered first, its exit
// code in exitCode, and removed from the queue) or one hand-over request,
// which it runs. hoNone when nothing was waiting.
THandOverResult ProcessOneHandOver(int& exitCode);

// The queue exists while at least one TThread object exists (the GIF unit keeps
// an idle one for the unit's whole life); waits that need it ask first.
bool HandOverQueueExists();

// Window thread: carries out hand-over requests as they arrive until done()
// holds, and blocks while nothing is queued. done is asked before the first
// request, after every request, and whenever the queue changes otherwise (a
// failure or a quit request arrives, a thread ends, a thread object is
// destroyed), so anything that makes it true must happen in a request or be
// followed by one of those. False when the application's quit request was
// taken first (its exit code in exitCode): the caller decides what becomes of
// it. done runs on the window thread without any toolkit lock held.
bool RunHandOversUntil(const std::function<bool()>& done, int& exitCode);

// Called (from any thread) whenever something is queued for the window thread.
// The viewer binds it to a queued call into Qt's event loop.
void SetWakeMainThread(std::function<void()> hook);

// The application's quit request with its exit code. Posting it wakes the
// window thread; whoever takes it and does not act on it posts it again.
void PostQuitMessage(int exitCode);
bool TakeQuitMessage(int& exitCode);

// The message pump that synchronous work calls while it waits, so the window
// stays responsive. Answers true and the exit code when it took a quit request.
// The default runs the hand-over queue and takes the quit request.
using TMessagePump = std::function<bool(int& exitCode)>;
void SetMessagePump(TMessagePump pump);
bool PumpMessages(int& exitCode);

// Failures that end a thread reach the application here, on the window thread
// (the viewer shows its error box). Without a handler they are written to stderr.
using TExceptionHandler = std::function<void(const Exception& failure)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
// From any thread: hands the failure to the window thread's handler.
void HandleApplicationException(std::unique_ptr<Exception> failure);

// --- events --------------------------------------------------------------------

enum class TWaitResult { wrSignaled, wrTimeout };
inline constexpr std::int64_t INFINITE = -1;

// A Win32-style event. Auto-reset by default: one waiter passes per SetEvent.
class TEvent {
 public:
  explicit TEvent(bool manualReset = false, bool initialState = false);
  void SetEvent();
  void ResetEvent();
  // timeoutMs < 0 waits without time-out.
  TWaitResult WaitFor(std::int64_t timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool manualReset_;
  bool signaled_;
};

// --- threads -------------------------------------------------------------------

enum class TThreadPriority : std::uint8_t {
  tpIdle,
  tpLowest,
  tpLower,
  tpNormal,
  tpHigher,
  tpHighest,
  tpTimeCritical
};

class TThread : public TObject {
 public:
  explicit TThread(bool createSuspended);
  // Waits for a running thread to end (draining the hand-over queue on the
  // window thread meanwhile); a thread that frees itself only detaches.
  ~TThread() override;

  // Starts a thread created suspended, or releases a held one.
  void Resume();
  // Holds the thread still at its next hold point.
  void Suspend();
  void Terminate();
  // Waits until Execute and the termination handler have run; returns the exit code.
  int WaitFor();

  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  bool Suspended() const;
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  bool Started() const;

  // The priority is kept under the thread's lock: the window thread sets it
  // while the thread may be starting and applying it to itself.
  TThreadPriority Priority() const;
  void SetPriority(TThreadPriority priority);

  bool FreeOnTerminate = false;
  // Runs on the window thread after Execute has returned.
  TNotifyEvent OnTerminate;
  int ReturnValue = 0;

 protected:
  virtual void Execute() = 0;
  // Runs method on the window thread and waits for it; its failure is raised here.
  void Synchronize(const std::function<void()>& method);
  // A hold point: returns at once unless the thread is held, else waits for Resume.
  void CheckHold();
  // A failure to hand to the application when the thread has ended (the
  // thread's own Execute escaping with one counts as well).
  void KeepFatalFailure(std::unique_ptr<Exception> failure);

 private:
  void Run();
  // Gives the native thread the priority; call with mutex_ held.
  void ApplyPriorityLocked();

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  bool held_ = false;
  bool started_ = false;
  TThreadPriority priority_ = TThreadPriority::tpNormal;
  int nativeId_ = 0;
  std::unique_ptr<Exception> fatal_;
};

}  // namespace pixolo
