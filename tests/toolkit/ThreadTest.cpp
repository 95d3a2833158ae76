// The toolkit's threads: hand-over to the window thread, failures carried
// back, cooperative holding, events, the quit request. Every wait is bounded.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <thread>

#include "tests/support/Watchdog.h"
#include "toolkit/Thread.h"

namespace pixolo {
namespace {

using namespace std::chrono_literals;

// A thread whose work is a function given by the test. It is created suspended, so a test can set
// its fields and priority before Resume. The function receives the thread itself, and the using
// lines let it call CheckHold and Synchronize from outside the class.
class TLambdaThread : public TThread {
 public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> body, std::atomic<bool>* destroyed = nullptr)
      : TThread(true), body_(std::move(body)), destroyed_(destroyed) {}
  // The flag is set before the base class's destructor runs, so it tells that destruction has
  // begun. The flag has to outlive the thread object.
  ~TLambdaThread() override {
    if (destroyed_ != nullptr) destroyed_->store(true);
  }
  using TThread::CheckHold;
  using TThread::Synchronize;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(TLambdaThread&)> body_;
  std::atomic<bool>* destroyed_;
};

// Runs the window thread's queue until pred holds; false on time-out.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the time, so one that already holds succeeds without pumping.
  // With a condition that is never true, the call simply pumps for the given time, as several
  // tests use it.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Sleeps only when nothing was waiting, so queued steps run one after another without a pause.
    if (!CheckSynchronize()) std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(Synchronize, RunsTheStepOnTheWindowThread) {
  std::thread::id ranOn;
  TLambdaThread worker(
      [&](TLambdaThread& self) { self.Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
  worker.Resume();
  // Nothing else pumps here: the worker stays in Synchronize until its step has run, so WaitFor
  // has to serve the queue itself or both would wait for ever.
  worker.WaitFor();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(IsMainThread());
}

// A toolkit exception must arrive in the worker as the class that was thrown; a standard one
// arrives as a plain Exception with its text kept. The narrower class is caught first, since the
// general handler would otherwise take both.
TEST(Synchronize, CarriesTheFailureBackAsItsOwnClass) {
  struct Case {
    std::function<void()> step;
    std::string expectedMessage;
    bool expectInvalidGraphic;
  };
  const Case cases[] = {
      {[] { throw EInvalidGraphic("Invalid GIF signature"); }, "Invalid GIF signature", true},
      {[] { throw std::runtime_error("plain failure"); }, "plain failure", false},
  };
  for (const auto& c : cases) {
    std::string message;
    bool wasInvalidGraphic = false;
    TLambdaThread worker([&](TLambdaThread& self) {
      try {
        self.Synchronize(c.step);
      } catch (const EInvalidGraphic& e) {
        wasInvalidGraphic = true;
        message = e.Message();
      } catch (const Exception& e) {
        message = e.Message();
      }
    });
    worker.Resume();
    worker.WaitFor();
    EXPECT_EQ(message, c.expectedMessage);
    EXPECT_EQ(wasInvalidGraphic, c.expectInvalidGraphic);
  }
}

TEST(Synchronize, CallsTheWakeHookFromTheWorker) {
  std::atomic<int> wakes{0};
  SetWakeMainThread([&] { ++wakes; });
  TLambdaThread worker([](TLambdaThread& self) { self.Synchronize([] {}); });
  worker.Resume();
  worker.WaitFor();
  // The hook refers to the local counter, so it is removed before the counter goes out of scope.
  SetWakeMainThread(nullptr);
  EXPECT_GE(wakes.load(), 1);
}

TEST(TThreadHold, StopsBetweenStepsAndGoesOnAfterResume) {
  std::atomic<int> steps{0};
  TLambdaThread worker([&](TLambdaThread& self) {
    while (!self.Terminated()) self.Synchronize([&] { ++steps; });
  });
  worker.Resume();
  ASSERT_TRUE(PumpUntil([&] { return steps >= 3; }));
  worker.Suspend();
  // A step already handed over still runs; none after it.
  PumpUntil([] { return false; }, 50ms);
  // The count is taken only after 50 ms of pumping, so a step queued before the hold is already in
  // it. The next 100 ms of pumping must add nothing.
  const int held = steps;
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(steps.load(), held);
  EXPECT_TRUE(worker.Suspended());
  worker.Resume();
  // Counting from held shows new steps after Resume, which the earlier ones could not satisfy.
  ASSERT_TRUE(PumpUntil([&] { return steps >= held + 3; }));
  worker.Terminate();
  worker.WaitFor();
}

TEST(TThreadHold, ADestroyedHeldThreadIsReleasedAndEnds) {
  std::atomic<int> steps{0};
  auto worker = std::make_unique<TLambdaThread>([&](TLambdaThread& self) {
    while (!self.Terminated()) {
      // This loop hands nothing over, so CheckHold is the point at which a suspended worker stops.
      self.CheckHold();
      ++steps;
      std::this_thread::sleep_for(1ms);
    }
  });
  worker->Resume();
  ASSERT_TRUE(PumpUntil([&] { return steps >= 2; }));
  worker->Suspend();
  worker.reset();  // must not hang
  SUCCEED();
}

TEST(TThread, FreeOnTerminateRunsTheHandlerOnTheWindowThreadThenFreesItself) {
  std::atomic<bool> destroyed{false};
  std::thread::id handlerThread;
  auto* worker = new TLambdaThread([](TLambdaThread&) {}, &destroyed);
  // Both fields are set before Resume, because the empty body may end at once. From Resume on the
  // object can free itself at any moment, so the pointer is not used again.
  worker->FreeOnTerminate = true;
  worker->OnTerminate = [&](TObject*) { handlerThread = std::this_thread::get_id(); };
  worker->Resume();
  ASSERT_TRUE(PumpUntil([&] { return destroyed.load(); }));
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(TThread, AFailureLeavingExecuteReachesTheApplicationOnTheWindowThread) {
  std::string reported;
  std::thread::id reportedOn;
  SetApplicationExceptionHandler([&](const Exception& e) {
    reported = e.Message();
    reportedOn = std::this_thread::get_id();
  });
  {
    // The worker is gone by the end of this block, while the report may be delivered only by the
    // pumping after it, so the failure must not depend on the thread object.
    TLambdaThread worker([](TLambdaThread&) { throw EOutOfResources("Systemressourcen erschöpft."); });
    worker.Resume();
    worker.WaitFor();
  }
  ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }));
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(reported, "Systemressourcen erschöpft.");
  EXPECT_EQ(reportedOn, std::this_thread::get_id());
}

TEST(TThread, DestroyingARunningThreadTerminatesAndWaitsForIt) {
  // Declared outside the block so that it outlives the worker, which writes it as its last step.
  std::atomic<bool> ended{false};
  {
    TLambdaThread worker([&](TLambdaThread& self) {
      while (!self.Terminated()) self.Synchronize([] {});
      ended = true;
    });
    worker.Resume();
    PumpUntil([] { return false; }, 20ms);
  }
  EXPECT_TRUE(ended.load());
}

TEST(TThread, HandOverQueueLivesWhileAThreadObjectExists) {
  // Compared with the earlier state, not with false, so the test does not depend on what ran
  // before it. The thread is never resumed: the object alone has to keep the queue.
  const bool before = HandOverQueueExists();
  {
    TLambdaThread idle([](TLambdaThread&) {});
    EXPECT_TRUE(HandOverQueueExists());
  }
  EXPECT_EQ(HandOverQueueExists(), before);
}

TEST(TEvent, AutoResetLetsOneWaitPassPerSignal) {
  TEvent event;
  event.SetEvent();
  // A wait of 0 only polls. The first takes the signal away, so the second finds none.
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event.WaitFor(40), TWaitResult::wrTimeout);
  // 35 ms and not the full 40 leaves room for rounding in the timers.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 35ms);
}

TEST(TEvent, ASignalFromAnotherThreadEndsAnEndlessWait) {
  TEvent event;
  std::thread setter([&] {
    // The pause lets the wait begin first as a rule. If the signal comes earlier the test still
    // passes, since it stays set until a wait takes it.
    std::this_thread::sleep_for(20ms);
    event.SetEvent();
  });
  EXPECT_EQ(event.WaitFor(INFINITE), TWaitResult::wrSignaled);
  setter.join();
}

double ThreadCpuSeconds() {
  // Counts the processor time of the calling thread only: time asleep adds nothing, and neither
  // does the worker's own use.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(RunHandOversUntil, BlocksUntilARequestMakesItsConditionTrue) {
  test::Watchdog watchdog(30s, "the hand-over wait");
  // A plain bool is enough: the step that sets it and the condition that reads it both run on this
  // thread.
  bool done = false;
  int ran = 0;
  TLambdaThread worker([&](TLambdaThread& self) {
    std::this_thread::sleep_for(300ms);
    self.Synchronize([&] { ++ran; });
    self.Synchronize([&] { done = true; });
  });
  worker.Resume();
  const double cpu = ThreadCpuSeconds();
  int exitCode = 0;
  EXPECT_TRUE(RunHandOversUntil([&] { return done; }, exitCode));
  // Asleep while nothing was queued: a spinning wait would have used about
  // the 300 ms of the worker's pause.
  EXPECT_LT(ThreadCpuSeconds() - cpu, 0.1);
  // The first request ran without fulfilling the condition, so the wait had to go on to the
  // second.
  EXPECT_EQ(ran, 1);
  worker.WaitFor();
}

TEST(RunHandOversUntil, WakesWhenAThreadObjectIsGone) {
  test::Watchdog watchdog(30s, "the wait for a thread's end");
  std::atomic<bool> destroyed{false};
  auto* worker = new TLambdaThread([](TLambdaThread&) { std::this_thread::sleep_for(50ms); }, &destroyed);
  worker->FreeOnTerminate = true;  // no termination handler: nothing is handed over
  worker->Resume();
  int exitCode = 0;
  // With nothing handed over, only the end of the thread object can wake this wait.
  EXPECT_TRUE(RunHandOversUntil([&] { return destroyed.load(); }, exitCode));
}

TEST(RunHandOversUntil, AQuitRequestEndsTheWaitWithItsCode) {
  test::Watchdog watchdog(30s, "the hand-over wait");
  TLambdaThread worker([](TLambdaThread&) {
    std::this_thread::sleep_for(50ms);
    PostQuitMessage(9);
  });
  worker.Resume();
  int exitCode = 0;
  // The condition never holds, so the answer false can come only from the quit request, which is
  // posted by another thread.
  EXPECT_FALSE(RunHandOversUntil([] { return false; }, exitCode));
  EXPECT_EQ(exitCode, 9);
  worker.WaitFor();
}

// The thread's nice value as the system has it.
int NiceOf(pid_t thread) {
  // -1 is both a possible nice value and the answer on error; only errno, cleared beforehand, can
  // tell them apart.
  errno = 0;
  // Linux keeps a nice value for each thread, and PRIO_PROCESS accepts a thread's id.
  return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

TEST(TThreadPriority, APrioritySetWhileTheThreadStartsIsTheOneItRunsAt) {
  test::Watchdog watchdog(60s, "the priority test");
  // Lowering needs no privileges: tpLower is nice 5, tpLowest nice 10.
  if (NiceOf(static_cast<pid_t>(::syscall(SYS_gettid))) > 5)
    GTEST_SKIP() << "running at a nice value above 5";
  // Whether the second SetPriority meets the thread's start depends on timing, so the race is
  // tried twenty times.
  for (int round = 0; round < 20; ++round) {
    TEvent set;
    int nice = 0;
    TLambdaThread worker([&](TLambdaThread&) {
      // Holds the worker until the second SetPriority has returned, so the value read next is the
      // final one.
      set.WaitFor(INFINITE);
      nice = NiceOf(static_cast<pid_t>(::syscall(SYS_gettid)));
    });
    worker.SetPriority(TThreadPriority::tpLowest);
    worker.Resume();  // starts and applies its priority while this thread sets another
    worker.SetPriority(TThreadPriority::tpLower);
    set.SetEvent();
    worker.WaitFor();
    EXPECT_EQ(worker.Priority(), TThreadPriority::tpLower);
    EXPECT_EQ(nice, 5);
  }
}

// A request is used up by whichever call takes it: ProcessOneHandOver answers 7 and then finds
// nothing, and PumpMessages answers true with 3 and then false.
TEST(QuitRequest, IsTakenBeforeHandOversAndOnlyOnce) {
  int code = 0;
  PostQuitMessage(7);
  EXPECT_EQ(ProcessOneHandOver(code), THandOverResult::hoQuit);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(ProcessOneHandOver(code), THandOverResult::hoNone);
  PostQuitMessage(3);
  EXPECT_TRUE(PumpMessages(code));
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(PumpMessages(code));
}

}  // namespace
}  // namespace pixolo
