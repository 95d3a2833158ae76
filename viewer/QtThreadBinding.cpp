#include "viewer/QtThreadBinding.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdint>
#include <cstdio>

#include "toolkit/Thread.h"
#include "viewer/ApplicationErrors.h"
#include "viewer/ViewerServices.h"

namespace pixolo {

namespace {

TViewerServices* g_errorServices = nullptr;
// While a synchronous painter pumps Qt's events, a quit request is its
// business: the queued wake-up call must leave it to the pump, or the painter
// would never learn that the application is to end.
int g_pumpDepth = 0;

void RunHandOvers() {
  CheckSynchronize();
  int exitCode = 0;
  if (g_pumpDepth == 0 && TakeQuitMessage(exitCode)) QCoreApplication::exit(exitCode);
}

bool PumpQtEvents(int& exitCode) {
  ++g_pumpDepth;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  CheckSynchronize();
  --g_pumpDepth;
  return TakeQuitMessage(exitCode);
}

void ShowThreadFailure(const Exception& failure) {
  if (g_errorServices != nullptr) {
    RunGuarded([&failure] { failure.Rethrow(); },
               [](const std::string& text) { g_errorServices->ShowError(text); });
  } else {
    std::fprintf(stderr, "%s\n", failure.Message().c_str());
  }
}

}  // namespace

// An event counter: any thread adds to it, the window thread's event loop
// sees it become readable and takes the count.
class TQtThreadBinding::TWakeCounter {
 public:
  TWakeCounter() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~TWakeCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  TWakeCounter(const TWakeCounter&) = delete;
  TWakeCounter& operator=(const TWakeCounter&) = delete;

  int Handle() const { return fd_; }
  void Add() const {
    const std::uint64_t one = 1;
    // A full counter (2^64 - 2 wake-ups not yet taken) already wakes the loop.
    (void)::write(fd_, &one, sizeof one);
  }
  void Take() const {
    std::uint64_t count = 0;
    (void)::read(fd_, &count, sizeof count);
  }

 private:
  int fd_;
};

TQtThreadBinding::TQtThreadBinding() : counter_(std::make_shared<TWakeCounter>()) {
  notifier_ = std::make_unique<QSocketNotifier>(counter_->Handle(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [counter = counter_.get()] {
    counter->Take();
    RunHandOvers();
  });
  SetWakeMainThread([counter = std::shared_ptr<const TWakeCounter>(counter_)] { counter->Add(); });
  SetMessagePump(&PumpQtEvents);
  SetApplicationExceptionHandler(&ShowThreadFailure);
}

TQtThreadBinding::~TQtThreadBinding() {
  SetApplicationExceptionHandler(nullptr);
  SetMessagePump(nullptr);
  SetWakeMainThread(nullptr);
  notifier_.reset();
}

void TQtThreadBinding::SetErrorServices(TViewerServices* services) {
  g_errorServices = services;
}

TViewerServices* TQtThreadBinding::ErrorServices() {
  return g_errorServices;
}

}  // namespace pixolo
