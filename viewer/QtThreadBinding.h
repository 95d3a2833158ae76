// TQtThreadBinding: the toolkit's thread services on Qt's event loop, in one
// place, for the life of the object (the viewer's main and the test programs
// hold one while the application object exists):
//
// - the wake-up hook signals an event counter (eventfd) that Qt's event loop
//   watches; the loop then runs the waiting hand-over requests of painter
//   threads and acts on a waiting quit request by leaving the event loop with
//   its exit code. The signal is a system call that carries no data: what is
//   handed over travels through the toolkit's own locked queue, so nothing
//   passes between threads through Qt's event queue, whose locks a
//   ThreadSanitizer run cannot see (Qt is not built for it), and many wake-ups
//   before the loop gets round to them cost one pass;
// - the message pump that synchronous painters call while they wait lets Qt
//   handle its events and answers a taken quit request;
// - a failure that ended a painter thread is shown in the error box of the
//   window whose services were named last (SetErrorServices), else it goes to
//   stderr as the toolkit's default does.
#pragma once

#include <memory>

class QSocketNotifier;

namespace pixolo {

class TViewerServices;

class TQtThreadBinding {
 public:
  TQtThreadBinding();
  ~TQtThreadBinding();
  TQtThreadBinding(const TQtThreadBinding&) = delete;
  TQtThreadBinding& operator=(const TQtThreadBinding&) = delete;

  // Where threads' failures are shown from now on; nullptr: nowhere but stderr.
  // Window thread only.
  static void SetErrorServices(TViewerServices* services);
  static TViewerServices* ErrorServices();

 private:
  class TWakeCounter;
  // Shared with the wake-up hook, which a thread may still be calling while
  // the binding goes: the counter is closed when the last user lets go.
  std::shared_ptr<TWakeCounter> counter_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pixolo
