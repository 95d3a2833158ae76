// TQtThreadBinding: the toolkit's thread services on Qt's event loop, in one
// place, for the life of the object (the viewer's main and the test programs
// hold one while the application object exists):
//
// - the wake-up hook posts a queued call into Qt's event loop, which runs the
//   waiting hand-over requests of painter threads and then acts on a waiting
//   quit request by leaving the event loop with its exit code;
// - the message pump that synchronous painters call while they wait lets Qt
//   handle its events and answers a taken quit request;
// - a failure that ended a painter thread is shown in the error box of the
//   window whose services were named last (SetErrorServices), else it goes to
//   stderr as the toolkit's default does.
#pragma once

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
};

}  // namespace pixolo
