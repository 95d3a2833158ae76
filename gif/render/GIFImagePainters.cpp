// The painters of a picture: creating them, holding them still, letting them
// go on, and stopping them.
//
// The painter list's lock is re-entrant: Draw holds it while it waits for its
// painter's first frame, and that painter's clean-up, run on the same thread
// inside the wait, takes it again. The waits below hold it only while they
// look at the list, and carry out the painters' hand-over requests meanwhile.
#include <thread>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Thread.h"

namespace pixolo {

namespace {

// Carries out the waiting hand-over requests until none is waiting. False
// when the application's quit request was taken instead (its exit code in
// exitCode): the caller decides what becomes of it.
bool RunWaitingHandOvers(int& exitCode) {
  for (;;) {
    switch (ProcessOneHandOver(exitCode)) {
      case THandOverResult::hoQuit:
        return false;
      case THandOverResult::hoNone:
        return true;
      case THandOverResult::hoRan:
        break;
    }
  }
}

}  // namespace

TGIFPainter* TGIFImage::CreatePainter(TGIFPainter** slot, TCanvas& canvas, TGIFPaintFlags flags,
                                      const TRect& rect) {
  if (GetEmpty() || rect.IsEmpty()) {
    if (slot != nullptr) *slot = nullptr;
    return nullptr;
  }
  if (frameList_->ItemCount() == 1) {
    flags.Exclude(gpThreaded);
    flags.Exclude(gpAnimated);
  }
  auto painter = TGIFPainter::CreateWithSlot(slot, this, canvas, rect, flags);
  painterList_.Add(painter.get());
  painter->OnAnimationStart = OnAnimationStart;
  painter->OnFrameDue = OnFrameDue;
  painter->OnFrameShown = OnFrameShown;
  painter->OnRepeat = OnRepeat;
  painter->OnAnimationEnd = OnAnimationEnd;
  if (flags.Contains(gpThreaded)) {
    painter->SetPriority(PainterPriority);
    // From here on the painter owns itself: it frees itself when its run ends.
    return painter.release();
  }
  // The whole animation, here on the window thread; its waits keep the
  // window's messages moving. A handler may destroy this picture meanwhile.
  const std::shared_ptr<bool> alive = lifeToken_;
  painter->Execute();
  painter.reset();
  if (*alive && slot != nullptr) *slot = nullptr;
  return nullptr;
}

void TGIFImage::StopViewPainter() {
  for (;;) {
    {
      auto list = painterList_.LockList();
      if (viewPainter_ == nullptr) break;
      viewPainter_->StopPainting();
      // A synchronous run further up the call stack ends by itself.
      if (!viewPainter_->Threaded()) break;
    }
    int exitCode = 0;
    if (!RunWaitingHandOvers(exitCode)) {
      PostQuitMessage(exitCode);
      return;
    }
    std::this_thread::yield();
  }
  DropScreenBitmap();
}

void TGIFImage::StopPainters() {
  for (;;) {
    int threaded = 0;
    {
      auto list = painterList_.LockList();
      if (list->empty()) break;
      for (auto it = list->rbegin(); it != list->rend(); ++it) {
        if ((*it)->Threaded()) ++threaded;
        (*it)->StopPainting();
      }
    }
    if (threaded == 0) break;
    if (!HandOverQueueExists()) {
      KillThreadedPainters();
      break;
    }
    int exitCode = 0;
    if (!RunWaitingHandOvers(exitCode)) {
      // The application is quitting: the painters are let go at once, and
      // the quit request goes back to the application, whose it is.
      PostQuitMessage(exitCode);
      KillThreadedPainters();
      break;
    }
    std::this_thread::yield();
  }
  DropScreenBitmap();
}

void TGIFImage::KillThreadedPainters() {
  auto list = painterList_.LockList();
  for (std::size_t i = list->size(); i-- > 0;) {
    TGIFPainter* painter = (*list)[i];
    if (!painter->Threaded()) continue;
    // Detached first: the painter ends on its own and never touches this
    // picture again, so the picture may be destroyed right afterwards.
    painter->DetachFromImage();
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void TGIFImage::SuspendPainters() {
  auto list = painterList_.LockList();
  for (TGIFPainter* painter : *list)
    if (painter->Threaded()) painter->Suspend();
}

void TGIFImage::ResumePainters() {
  auto list = painterList_.LockList();
  for (TGIFPainter* painter : *list) painter->ResumePainting();
}

void TGIFImage::DetachPainters() {
  auto list = painterList_.LockList();
  for (std::size_t i = list->size(); i-- > 0;) (*list)[i]->DetachFromImage();
}

}  // namespace pixolo
