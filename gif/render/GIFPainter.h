// TGIFPainter: shows one TGIFImage on one canvas, frame after frame, waiting
// out each frame's delay, applying its disposal method, repeating as the
// looping extension says, and firing five events around these steps.
//
// Two modes, chosen by gpThreaded:
//   threaded     the run executes on the painter's own thread (started with
//                ResumePainting); every drawing step, every event and the
//                final clean-up are handed to the window thread through
//                Synchronize, and the painter frees itself when its run ends.
//   synchronous  the creator calls Execute on the window thread; the waits
//                pump the window thread's messages; the creator destroys the
//                painter afterwards (TGIFImage::CreatePainter does both).
//
// Threads and the picture. The painter's thread reads the picture (its
// frames, their extensions, and builds frame bitmaps) only inside short
// sections under the painter's own lock, never while waiting or inside
// Synchronize. DetachFromImage takes that lock, so once it returns the
// painter never touches the picture again, whatever its thread is doing; a
// picture may then be destroyed at once. A frame built there reports its
// progress on the painter's thread with that lock held (it keeps the picture
// alive meanwhile) but not the picture's render lock, which the window thread
// needs to draw: a progress handler may hand work to the window thread and
// wait for it, except while the window thread lets its painters go at once
// (KillThreadedPainters, when the application quits). Every step handed to the window
// thread checks the terminated flag again when it starts there, so nothing
// handed over before StopPainting draws or fires afterwards.
//
// Failures. An Exception raised in the run ends it. Synchronous mode drops it
// (the call of Execute returns normally). Threaded mode keeps a copy
// (KeptFailure) and hands it to the application's error handling on the
// window thread when the thread has ended (HandleApplicationException): no
// exception leaves the thread, and none is raised from a destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFSettings.h"
#include "gif/render/GIFComposition.h"
#include "gif/render/PainterClock.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"

namespace pixolo {

class TGIFImage;
class TGIFSubImage;

class TGIFPainter : public TThread {
 public:
  // Creates the painter with its thread not started: buffers, background
  // snapshot and wake event as the picture's frames and the flags require.
  TGIFPainter(TGIFImage* source, TCanvas& target, const TRect& targetRect, TGIFPaintFlags flags);
  // As above; slot, when given, holds the painter while it lives.
  static std::unique_ptr<TGIFPainter> CreateWithSlot(TGIFPainter** slot, TGIFImage* source, TCanvas& target,
                                                     const TRect& targetRect, TGIFPaintFlags flags);
  // Synchronous mode: runs DetachFromSource. Never raises.
  ~TGIFPainter() override;

  // The run. Threaded mode: the thread's body. Synchronous mode: called once
  // by the creator on the window thread.
  void Execute() override;
  // Threaded mode: starts the thread, or releases it when held; synchronous: nothing.
  void ResumePainting();
  // Before the run starts (window thread): the target already shows frame
  // shown, composed as state (a composition of the same picture and size)
  // holds it. The run then goes on with the next frame after shown's delay,
  // and its later passes start where an uninterrupted run's would; looping
  // extensions up to shown count as met, and the passes are counted anew.
  void GoOnAfter(int shown, const TGIFComposition& state);
  // Asks the run to end: the terminated flag; threaded mode also wakes a wait
  // between frames, sets normal priority and releases a held (or not yet
  // started) thread so that it can end. Window thread.
  void StopPainting();
  // Ends the painter's business with its picture for good (window thread):
  // clears its slot and its picture reference under its lock, then stops it.
  // Its clean-up then leaves the picture alone.
  void DetachFromImage();

  // --- state ----------------------------------------------------------------------
  TGIFImage* Source() const { return source_; }  // window thread
  TCanvas& Target() const { return *target_; }
  const TRect& TargetRect() const { return targetRect_; }
  TGIFPaintFlags Flags() const { return flags_; }
  bool Threaded() const { return flags_.Contains(gpThreaded); }
  int SpeedPercent() const { return speedPercent_; }
  // The frame being shown; -1 before and after a run. Event handlers may set it.
  int FrameIndex() const { return frameIndex_.load(std::memory_order_relaxed); }
  void SetFrameIndex(int value) { frameIndex_.store(value, std::memory_order_relaxed); }
  TFrameDisposal CurrentDisposal() const { return currentDisposal_; }
  TFrameDisposal PreviousDisposal() const { return previousDisposal_; }
  // True once a frame has been painted in the current run.
  bool HasPainted() const { return hasPainted_.load(std::memory_order_acquire); }
  // The frame the target shows: the last one painted, or the one GoOnAfter
  // named; -1 before. Window thread.
  int ShownFrame() const { return shownFrame_; }
  TColor BackgroundColor() const { return backgroundColor_; }
  bool HasBuffers() const { return composition_ != nullptr && composition_->Buffered(); }
  const TBitmap* BackgroundSnapshot() const {
    return composition_ != nullptr ? composition_->BackgroundSnapshot() : nullptr;
  }
  bool HasWakeEvent() const { return wakeEvent_ != nullptr; }
  // The copy of the exception that ended a threaded run, or none.
  const Exception* KeptFailure() const { return keptFailure_.get(); }

  // The background colour a painter of image fills with: PaintBackground
  // unless clNone, else the GIF's background colour when it has a global
  // colour table, else the window colour.
  static TColor ResolveBackgroundColor(TGIFImage& image);
  // How many painter objects exist: a program that ends, or a test, can wait
  // (handling hand-over requests) until the threads of stopped painters are gone.
  static int LivePainters();

  // Copied from the picture's events when the painter is created; the sender
  // is always the painter.
  TNotifyEvent OnAnimationStart;
  TNotifyEvent OnFrameDue;
  TNotifyEvent OnFrameShown;
  TNotifyEvent OnRepeat;
  TNotifyEvent OnAnimationEnd;

 private:
  struct RunState;
  enum class FrameLookup { Found, PastEnd, Empty, Detached };

  void Run();
  void PlayPass(RunState& run);
  FrameLookup LookUpFrame(bool buildBitmap);
  bool ReadFrameExtensions(RunState& run);
  void NoteLoop(RunState& run, const TGIFSubImage& frame, int index) const;
  // The run's start when GoOnAfter was called: loops met, restart index, the
  // shown frame's delay and disposal.
  void GoOnFromShown(RunState& run);
  void WaitBeforeFrame(RunState& run);
  void WaitSynchronously(int wait);

  void RunInMainThread(void (TGIFPainter::*step)());
  void FireEvent(const TNotifyEvent& handler);
  void InvokePendingEvent();
  void PaintFrame();
  void PaintFrameDirect();
  void PaintFrameBuffered();
  void NoteShown();
  // The termination handler (threaded, on the window thread) and the
  // synchronous destructor's first step.
  void DetachFromSource();

  TGIFSubImage* CurrentFrame() const;

  // Counts this object among the live painters from construction to destruction.
  struct LiveCount {
    LiveCount();
    ~LiveCount();
    LiveCount(const LiveCount&) = delete;
    LiveCount& operator=(const LiveCount&) = delete;
  };

  LiveCount liveCount_;
  std::mutex sourceMutex_;
  TGIFImage* source_;
  TCanvas* target_;
  TRect targetRect_;
  TGIFPaintFlags flags_;
  int speedPercent_;
  std::atomic<int> frameIndex_{-1};
  TFrameDisposal currentDisposal_ = fdKeep;
  TFrameDisposal previousDisposal_ = fdKeep;
  std::unique_ptr<TGIFComposition> composition_;
  int shownFrame_ = -1;
  // The frame GoOnAfter named; -1: the run starts at frame 0.
  int goOnAfter_ = -1;
  TCanvas* watchedDC_ = nullptr;
  std::atomic<bool> hasPainted_{false};
  TGIFPainter** ownerSlot_ = nullptr;
  std::unique_ptr<TEvent> wakeEvent_;
  std::unique_ptr<Exception> keptFailure_;
  const TNotifyEvent* pendingEvent_ = nullptr;
  TColor backgroundColor_ = clWhite;
  std::shared_ptr<TPainterClock> clock_;
};

}  // namespace pixolo
