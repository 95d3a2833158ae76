// The painters of a picture: creating them, holding them still, letting them
// go on, and stopping them.
//
// The painter list's lock is re-entrant: Draw holds it while it waits for its
// painter's first frame, and that painter's clean-up, run on the same thread
// inside the wait, takes it again. The waits below hold it only while they
// look at the list, and carry out the painters' hand-over requests meanwhile,
// blocking until one comes: a stopped painter's clean-up is such a request.

#include <algorithm>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Thread.h"

namespace pixolo {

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
  bool waitForEnd = false;
  {
    auto list = painterList_.LockList();
    if (viewPainter_ != nullptr) {
      viewPainter_->StopPainting();
      // A synchronous run further up the call stack ends by itself.
      waitForEnd = viewPainter_->Threaded();
    }
  }
  // The painter's clean-up, handed over when its run has ended, clears the slot.
  int exitCode = 0;
  if (waitForEnd && !RunHandOversUntil([this] { return viewPainter_ == nullptr; }, exitCode)) {
    PostQuitMessage(exitCode);
    return;
  }
  DropScreenBitmap();
}

void TGIFImage::StopPainters() {
  for (;;) {
    int threaded = 0;
    {
      auto list = painterList_.LockList();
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
    // Each ended painter takes itself off the list in its clean-up, a
    // hand-over request; the list is looked at again after every request.
    int exitCode = 0;
    if (!RunHandOversUntil([this] { return ThreadedPainterCount() < 1; }, exitCode)) {
      // The application is quitting: the painters are let go at once, and
      // the quit request goes back to the application, whose it is.
      PostQuitMessage(exitCode);
      KillThreadedPainters();
      break;
    }
  }
  DropScreenBitmap();
}

int TGIFImage::ThreadedPainterCount() {
  auto list = painterList_.LockList();
  return static_cast<int>(
      std::count_if(list->begin(), list->end(), [](TGIFPainter* p) { return p->Threaded(); }));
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
