#include "gif/render/GIFPainter.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>

#include "gif/model/GIFApplicationExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"

namespace pixolo {

namespace {

std::atomic<int> g_livePainters{0};

}  // namespace

struct TGIFPainter::RunState {
  int PassesLeft = 1;
  int RestartIndex = 0;
  bool LoopSeen = false;
  // The delay of the frame painted before, in units; what the next wait is for.
  int PendingDelay = 0;
  // The delay of the frame being painted, read with its extensions.
  int NextDelay = 0;
  TFrameTiming Timing;
};

// --- creation and end ---------------------------------------------------------------

TGIFPainter::TGIFPainter(TGIFImage* source, TCanvas& target, const TRect& targetRect, TGIFPaintFlags flags)
    : TThread(true),
      source_(source),
      target_(&target),
      targetRect_(targetRect),
      flags_(flags),
      speedPercent_(source->SpeedPercent),
      clock_(CurrentPainterClock()) {
  FreeOnTerminate = true;
  OnTerminate = [this](TObject*) { DetachFromSource(); };
  if (Threaded() && flags_.Contains(gpAnimated) && source->FrameList().ItemCount() > 1 && speedPercent_ >= 0)
    wakeEvent_ = std::make_unique<TEvent>();
  backgroundColor_ = ResolveBackgroundColor(*source);
  CreateBuffers();
}

std::unique_ptr<TGIFPainter> TGIFPainter::CreateWithSlot(TGIFPainter** slot, TGIFImage* source,
                                                         TCanvas& target, const TRect& targetRect,
                                                         TGIFPaintFlags flags) {
  auto painter = std::make_unique<TGIFPainter>(source, target, targetRect, flags);
  painter->ownerSlot_ = slot;
  if (slot != nullptr) *slot = painter.get();
  return painter;
}

TGIFPainter::~TGIFPainter() {
  // A started threaded painter ran its clean-up as its termination handler
  // on the window thread; it is destroyed on its own thread afterwards.
  if (!Threaded() || !Started()) DetachFromSource();
}

TGIFPainter::LiveCount::LiveCount() {
  g_livePainters.fetch_add(1);
}

TGIFPainter::LiveCount::~LiveCount() {
  g_livePainters.fetch_sub(1);
}

int TGIFPainter::LivePainters() {
  return g_livePainters.load();
}

TColor TGIFPainter::ResolveBackgroundColor(TGIFImage& image) {
  if (image.PaintBackground != clNone) return ColorToRGB(image.PaintBackground);
  if (image.GlobalColors().EntryCount() >= 1) return image.BackdropColor();
  return ColorToRGB(clWindow);
}

void TGIFPainter::CreateBuffers() {
  // Which disposal methods the frames use (all eight values of the field).
  std::bitset<8> used;
  if (flags_.Contains(gpClearEachPass)) used.set(fdRestoreBackground);
  const TGIFImageList& frames = source_->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i)
    if (const TGIFGraphicControlExtension* control = frames.FrameAt(i)->GraphicControl())
      used.set(control->FrameDisposal() & 7);
  const bool restoresBackground = used.test(fdRestoreBackground);
  if (!restoresBackground && !used.test(fdRestorePrevious)) return;

  const int width = targetRect_.Width();
  const int height = targetRect_.Height();
  const TRect whole = Rect(0, 0, width, height);
  const bool snapshot = restoresBackground && flags_.Contains(gpTransparency);
  // The buffers belong to the picture's showing: all of them count against
  // its budget at once, before the first is made and filled.
  const std::int64_t count = snapshot ? 3 : 2;
  const std::int64_t each = TBitmap::PixelBytesFor(width, height, BitsPerPixel(TPixelFormat::pfDevice));
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  buffersCharge_ = TMemoryCharge(source_->MemoryBudget(), each > kMost / count ? kMost : each * count);
  const auto newBuffer = [&] {
    auto buffer = std::make_unique<TBitmap>(width, height, TPixelFormat::pfDevice);
    buffer->Canvas().SetCopyMode(cmSrcCopy);
    return buffer;
  };
  const auto makeBuffer = [&] {
    auto buffer = newBuffer();
    buffer->Canvas().Brush().Color = backgroundColor_;
    return buffer;
  };
  if (snapshot) {
    backgroundSnapshot_ = newBuffer();
    backgroundSnapshot_->Canvas().CopyRect(whole, *target_, targetRect_);
  }
  compositionBuffer_ = makeBuffer();
  compositionBuffer_->Canvas().CopyRect(whole, *target_, targetRect_);
  scratchBuffer_ = makeBuffer();
}

void TGIFPainter::DetachFromSource() {
  if (source_ != nullptr) {
    {
      auto list = source_->PainterList().LockList();
      if (ownerSlot_ != nullptr && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    }
    source_->PainterList().Remove(this);
    std::lock_guard lock(sourceMutex_);
    source_ = nullptr;
  }
  compositionBuffer_.reset();
  scratchBuffer_.reset();
  backgroundSnapshot_.reset();
  buffersCharge_.Reset();
  wakeEvent_.reset();
}

void TGIFPainter::DetachFromImage() {
  if (ownerSlot_ != nullptr && *ownerSlot_ == this) *ownerSlot_ = nullptr;
  ownerSlot_ = nullptr;
  {
    // Waits for a section of the painter's thread that reads the picture.
    std::lock_guard lock(sourceMutex_);
    source_ = nullptr;
  }
  StopPainting();
}

// --- control --------------------------------------------------------------------------

void TGIFPainter::ResumePainting() {
  if (Threaded()) Resume();
}

void TGIFPainter::StopPainting() {
  Terminate();
  if (!Threaded()) return;
  if (wakeEvent_ != nullptr) wakeEvent_->SetEvent();
  if (Priority() != TThreadPriority::tpNormal) SetPriority(TThreadPriority::tpNormal);
  // Held, or never started: either way it must run to its end to clean up.
  if (Suspended()) Resume();
}

// --- the run --------------------------------------------------------------------------

void TGIFPainter::Execute() {
  try {
    Run();
  } catch (const Exception& failure) {
    if (Threaded()) {
      Terminate();
      keptFailure_ = failure.Clone();
    }
  }
  // Reaches the application's error handling on the window thread once the
  // thread has ended and cleaned up.
  if (Threaded() && keptFailure_ != nullptr) KeepFatalFailure(keptFailure_->Clone());
}

void TGIFPainter::Run() {
  if (flags_.Contains(gpCheckCanvas)) watchedDC_ = target_;
  SetFrameIndex(0);
  FireEvent(OnAnimationStart);
  hasPainted_.store(false, std::memory_order_release);
  RunState run;
  run.RestartIndex = FrameIndex();
  run.PendingDelay = Threaded() ? 0 : 1;
  previousDisposal_ = fdKeep;
  run.Timing.WaitMark = clock_->Now();
  const bool repeats = flags_.Contains(gpAnimated) && flags_.Contains(gpRepeat);
  while ((run.PassesLeft != 0 || flags_.Contains(gpRepeatForever)) && !Terminated()) {
    SetFrameIndex(run.RestartIndex);
    if (HasPainted()) FireEvent(OnRepeat);
    PlayPass(run);
    if (run.PassesLeft > 0) --run.PassesLeft;
    if (!repeats) break;
  }
  SetFrameIndex(-1);
  FireEvent(OnAnimationEnd);
}

void TGIFPainter::PlayPass(RunState& run) {
  while (!Terminated()) {
    if (LookUpFrame(run.PendingDelay > 0) != FrameLookup::Found) return;
    WaitBeforeFrame(run);
    if (Terminated()) return;
    FireEvent(OnFrameDue);
    if (Terminated()) return;
    if (!ReadFrameExtensions(run)) return;
    RunInMainThread(&TGIFPainter::PaintFrame);
    previousDisposal_ = currentDisposal_;
    if (Terminated()) return;
    run.PendingDelay = run.NextDelay;
    const int shown = FrameIndex();
    FireEvent(OnFrameShown);
    if (Terminated()) return;
    // A handler that set FrameIndex chose the next frame itself.
    if (FrameIndex() == shown) SetFrameIndex(shown + 1);
    if (!flags_.Contains(gpAnimated)) return;
  }
}

TGIFPainter::FrameLookup TGIFPainter::LookUpFrame(bool buildBitmap) {
  std::lock_guard lock(sourceMutex_);
  if (source_ == nullptr) return FrameLookup::Detached;
  const TGIFImageList& frames = source_->FrameList();
  const int index = FrameIndex();
  if (index >= frames.ItemCount()) return FrameLookup::PastEnd;
  // A negative index raises the list's index error, which ends the run.
  TGIFSubImage* frame = frames.FrameAt(index);
  if (frame->IsEmpty()) return FrameLookup::Empty;
  // Built here, on the painter's thread, so that the step handed to the
  // window thread only draws; the time it takes comes off the wait.
  if (buildBitmap) frame->RenderedBitmap();
  return FrameLookup::Found;
}

bool TGIFPainter::ReadFrameExtensions(RunState& run) {
  std::lock_guard lock(sourceMutex_);
  if (source_ == nullptr) return false;
  const TGIFSubImage* frame = source_->FrameList().FrameAt(FrameIndex());
  TFrameDisposal disposal = fdKeep;
  const TGIFExtensionList& extensions = frame->ExtensionBlocks();
  for (int i = 0; i < extensions.ItemCount(); ++i) {
    TGIFExtension* extension = extensions.ExtensionAt(i);
    if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension)) {
      // Only the first looping extension of the run counts.
      if (run.LoopSeen) continue;
      run.LoopSeen = true;
      run.PassesLeft = loop->LoopCount();
      if ((loop->LoopCount() == 0 || flags_.Contains(gpRepeatForever)) && Threaded()) run.PassesLeft = -1;
      run.RestartIndex = FrameIndex();
    } else if (const auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(extension)) {
      disposal = control->FrameDisposal();
    }
  }
  currentDisposal_ = disposal;
  const TGIFGraphicControlExtension* control = frame->GraphicControl();
  run.NextDelay =
      EffectiveFrameDelay(control != nullptr ? control->FrameDelay() : 0, control != nullptr, Threaded());
  return true;
}

void TGIFPainter::WaitBeforeFrame(RunState& run) {
  if (run.PendingDelay <= 0) {
    clock_->Sleep(0);
    return;
  }
  const int wait = NextFrameWait(run.Timing, run.PendingDelay, speedPercent_, Threaded(), clock_->Now());
  if (!Threaded()) {
    WaitSynchronously(wait);
    return;
  }
  // A negative speed never waits; speed 0 waits until StopPainting.
  if ((wait > 0 || speedPercent_ == 0) && wakeEvent_ != nullptr) {
    if (clock_->WaitForWake(*wakeEvent_, wait)) {
      run.Timing.LastWait = 0;
      run.Timing.WaitMark = clock_->Now();
    }
  }
}

void TGIFPainter::WaitSynchronously(int wait) {
  int remaining = std::max(wait, 1);
  std::uint32_t mark = clock_->Now();
  while (remaining > 0 && !Terminated()) {
    clock_->Sleep(static_cast<std::uint32_t>(std::min(remaining, 100)));
    const std::uint32_t now = clock_->Now();
    remaining -= static_cast<std::int32_t>(now - mark);
    mark = now;
    // The window stays responsive; a quit request taken here is the
    // application's, so it goes back into the queue and the painter ends.
    int exitCode = 0;
    if (!Terminated() && PumpMessages(exitCode)) {
      PostQuitMessage(exitCode);
      Terminate();
    }
  }
}

// --- the window thread's steps ------------------------------------------------------------

void TGIFPainter::RunInMainThread(void (TGIFPainter::*step)()) {
  if (Terminated()) return;
  if (!Threaded()) {
    (this->*step)();
    return;
  }
  Synchronize([this, step] {
    if (!Terminated()) (this->*step)();
  });
}

void TGIFPainter::FireEvent(const TNotifyEvent& handler) {
  if (!handler) return;
  pendingEvent_ = &handler;
  try {
    RunInMainThread(&TGIFPainter::InvokePendingEvent);
  } catch (...) {
    pendingEvent_ = nullptr;
    throw;
  }
  pendingEvent_ = nullptr;
}

void TGIFPainter::InvokePendingEvent() {
  if (pendingEvent_ != nullptr && *pendingEvent_) (*pendingEvent_)(this);
}

TGIFSubImage* TGIFPainter::CurrentFrame() const {
  if (source_ == nullptr) return nullptr;
  return source_->FrameList().FrameAt(FrameIndex());
}

void TGIFPainter::PaintFrame() {
  if (compositionBuffer_ != nullptr) {
    PaintFrameBuffered();
  } else {
    PaintFrameDirect();
  }
}

void TGIFPainter::PaintFrameDirect() {
  TGIFSubImage* frame = CurrentFrame();
  if (frame == nullptr) return;
  frame->DrawFrame(*target_, targetRect_, flags_.Contains(gpTransparency), flags_.Contains(gpTiled));
  hasPainted_.store(true, std::memory_order_release);
}

void TGIFPainter::PaintFrameBuffered() {
  // A window's surface only: a painter drawing into a bitmap stops here.
  if (flags_.Contains(gpCheckCanvas) && (watchedDC_ == nullptr || watchedDC_->ObjectType() != OBJ_DC)) {
    Terminate();
    return;
  }
  TGIFSubImage* frame = CurrentFrame();
  if (frame == nullptr) return;
  const bool clearFirst = flags_.Contains(gpClearEachPass) && FrameIndex() == 0;
  const TRect whole = Rect(0, 0, targetRect_.Width(), targetRect_.Height());

  // Where the frame is drawn and what is shown, by its disposal method and its
  // predecessor's: the composition buffer always holds what the next frame
  // must be drawn over.
  TCanvas* drawOn = nullptr;
  TRect drawRect = whole;
  TBitmap* show = nullptr;
  bool composeFromBuffer = false;
  switch (currentDisposal_) {
    case fdUnspecified:
    case fdKeep:
    case fdRestoreBackground:
      drawOn = &compositionBuffer_->Canvas();
      show = compositionBuffer_.get();
      break;
    case fdRestorePrevious:
      if (previousDisposal_ == fdUnspecified || previousDisposal_ == fdKeep) {
        // The target equals the composition so far: the frame goes on top of it.
        drawOn = target_;
        drawRect = targetRect_;
      } else if (previousDisposal_ == fdRestoreBackground || previousDisposal_ == fdRestorePrevious) {
        // The target still shows what the composition no longer has.
        drawOn = &scratchBuffer_->Canvas();
        show = scratchBuffer_.get();
        composeFromBuffer = true;
      }
      break;
    default:
      break;
  }

  HPALETTE previousPalette;
  if (drawOn != nullptr) {
    HPALETTE palette = frame->ObtainPalette();
    if (palette == nullptr) palette = SystemPalette16();
    previousPalette = drawOn->SelectPalette(std::move(palette));
    drawOn->RealizePalette();
  }
  if (clearFirst) RestoreFrameArea();
  if (composeFromBuffer) scratchBuffer_->Canvas().CopyRect(whole, compositionBuffer_->Canvas(), whole);
  if (drawOn != nullptr)
    frame->DrawFrame(*drawOn, drawRect, flags_.Contains(gpTransparency), flags_.Contains(gpTiled));
  if (show != nullptr) {
    target_->SetCopyMode(cmSrcCopy);
    target_->CopyRect(targetRect_, show->Canvas(), whole);
  }
  if (drawOn != nullptr && previousPalette != nullptr) drawOn->SelectPalette(std::move(previousPalette));
  if (currentDisposal_ == fdRestoreBackground) RestoreFrameArea();
  hasPainted_.store(true, std::memory_order_release);
}

void TGIFPainter::RestoreFrameArea() {
  TGIFSubImage* frame = CurrentFrame();
  if (frame == nullptr || compositionBuffer_ == nullptr) return;
  TCanvas& canvas = compositionBuffer_->Canvas();
  const auto restore = [&](const TRect& area) {
    if (flags_.Contains(gpTransparency) && backgroundSnapshot_ != nullptr) {
      canvas.CopyRect(area, backgroundSnapshot_->Canvas(), area);
    } else {
      canvas.Brush().Color = backgroundColor_;
      canvas.FillRect(area);
    }
  };
  const int width = targetRect_.Width();
  const int height = targetRect_.Height();
  if (!flags_.Contains(gpTiled)) {
    restore(frame->ScaledFrameRect(Rect(0, 0, width, height)));
    return;
  }
  // The frame's rectangle in every tile that it was drawn into.
  const int stepX = std::max(source_->Width(), 1);
  const int stepY = std::max(source_->Height(), 1);
  for (int x = frame->FrameLeft(); x < width; x += stepX)
    for (int y = frame->FrameTop(); y < height; y += stepY)
      restore(Bounds(x, y, frame->FrameWidth(), frame->FrameHeight()));
}

}  // namespace pixolo
