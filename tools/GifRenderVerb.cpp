// `pixolo-tool render` for GIFs: every frame of one pass, composited exactly
// as the animation painter shows it. A threaded painter with a negative speed
// (no waits) paints over a bitmap of the logical screen filled with the
// background; each time it has shown a frame (OnFrameShown, on this, the
// window thread) the bitmap goes to the sink. Meanwhile this thread runs the
// painter's hand-over requests until the painter is gone. A failure of the
// painter's run ends the tool with its message. An animation that shows no
// frame at all (its first frame has no pixels, or the screen is 0 x 0) gives
// the background once, as a viewer would show it.
#include <cstdint>
#include <limits>

#include "gif/model/GIFImage.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

// Keeps the first failure that a thread hands to the application.
class FailureCatcher {
 public:
  FailureCatcher() {
    SetApplicationExceptionHandler([this](const Exception& e) {
      if (failure_ == nullptr) failure_ = e.Clone();
    });
  }
  ~FailureCatcher() { SetApplicationExceptionHandler(nullptr); }
  FailureCatcher(const FailureCatcher&) = delete;
  FailureCatcher& operator=(const FailureCatcher&) = delete;

  void RethrowIfAny() const {
    if (failure_ != nullptr) failure_->Rethrow();
  }

 private:
  std::unique_ptr<Exception> failure_;
};

TGIFPaintFlags OnePassFlags(TGIFPaintFlags flags) {
  flags.Include(gpThreaded);
  flags.Include(gpAnimated);
  flags.Exclude(gpRepeat);
  flags.Exclude(gpRepeatForever);
  flags.Exclude(gpUnbuffered);
  flags.Exclude(gpCheckCanvas);
  return flags;
}

// Plays one pass of an animation on canvas and hands each frame it shows to
// sink; answers how many it showed.
int PlayOnePass(TGIFImage& gif, TBitmap& canvas, const FrameSink& sink) {
  int shown = 0;
  FailureCatcher failure;
  gif.SpeedPercent = -1;
  gif.OnFrameShown = [&](TObject* sender) {
    sink(static_cast<TGIFPainter*>(sender)->Target().Target());
    ++shown;
  };
  TGIFPainter* painter = nullptr;
  gif.CreatePainter(&painter, canvas.Canvas(), OnePassFlags(gif.PaintFlags),
                    Rect(0, 0, canvas.Width(), canvas.Height()));
  if (painter != nullptr) painter->ResumePainting();
  // The painter's clean-up (a hand-over request) clears the slot; its thread
  // object is gone after that, and a failure of its run is queued before.
  int exitCode = 0;
  if (!RunHandOversUntil([&] { return painter == nullptr && TGIFPainter::LivePainters() == 0; }, exitCode))
    PostQuitMessage(exitCode);
  CheckSynchronize();
  failure.RethrowIfAny();
  return shown;
}

bool RenderGifFrames(TGraphic& graphic, TColor background, const FrameSink& sink) {
  auto* gif = dynamic_cast<TGIFImage*>(&graphic);
  if (gif == nullptr || gif->Empty()) return false;
  // The painter's own background unless one was asked for; then the painter
  // restores to that colour too.
  if (background != clNone) gif->PaintBackground = background;
  const TColor fill = TGIFPainter::ResolveBackgroundColor(*gif);
  const TRect screen = Rect(0, 0, gif->Width(), gif->Height());
  const bool animated = gif->FrameList().ItemCount() > 1;
  if (animated) {
    // The painter's buffers are as large as the canvas and are asked for only
    // once the canvas is made and filled: a picture whose showing cannot fit
    // its budget fails before any of it is touched.
    const std::int64_t canvasBytes = TBitmap::PixelBytesFor(screen.Width(), screen.Height(), 32);
    const std::int64_t buffers = TGIFComposition::BufferBytes(*gif, screen, OnePassFlags(gif->PaintFlags));
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    const TMemoryCharge check(gif->MemoryBudget(),
                              buffers > kMost - canvasBytes ? kMost : canvasBytes + buffers);
  }
  // What the viewer's screen bitmap would be: it counts against the picture's memory.
  TBitmap canvas;
  canvas.SetMemoryBudget(gif->MemoryBudget());
  canvas.SetPixelFormat(TPixelFormat::pf32bit);
  canvas.SetSize(screen.Width(), screen.Height());
  canvas.Canvas().Brush().Color = fill;
  canvas.Canvas().FillRect(screen);
  if (animated) {
    if (PlayOnePass(*gif, canvas, sink) == 0) sink(canvas);
    return true;
  }
  gif->Draw(canvas.Canvas(), screen);
  sink(canvas);
  return true;
}

const FrameRendererRegistration kGifFrames{RenderGifFrames};

}  // namespace

}  // namespace pixolo::tool
