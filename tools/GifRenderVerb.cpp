// `pixolo-tool render` for GIFs: every frame of one pass, composited exactly
// as the animation painter shows it. A threaded painter with a negative speed
// (no waits) paints over a bitmap of the logical screen filled with the
// background; each time it has shown a frame (OnFrameShown, on this, the
// window thread) the bitmap is copied. Meanwhile this thread runs the
// painter's hand-over requests. A failure of the painter's run ends the tool
// with its message.
#include <chrono>
#include <thread>

#include "gif/model/GIFImage.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

using Frames = std::vector<std::unique_ptr<TBitmap>>;

std::unique_ptr<TBitmap> CopyOf(const TBitmap& bitmap) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(&bitmap);
  return copy;
}

// Runs the hand-over queue until done() holds.
template <class Done>
void PumpUntil(Done done) {
  while (!done())
    if (!CheckSynchronize()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Plays one pass of an animation on canvas and collects what it shows.
Frames PlayOnePass(TGIFImage& gif, TBitmap& canvas) {
  Frames frames;
  bool ended = false;
  std::unique_ptr<Exception> failure;
  SetApplicationExceptionHandler([&](const Exception& e) {
    if (failure == nullptr) failure = e.Clone();
  });
  gif.SpeedPercent = -1;
  gif.OnFrameShown = [&](TObject* sender) {
    frames.push_back(CopyOf(static_cast<TGIFPainter*>(sender)->Target().Target()));
  };
  gif.OnAnimationEnd = [&](TObject*) { ended = true; };
  TGIFPaintFlags flags = gif.PaintFlags;
  flags.Include(gpThreaded);
  flags.Include(gpAnimated);
  flags.Exclude(gpRepeat);
  flags.Exclude(gpRepeatForever);
  flags.Exclude(gpUnbuffered);
  flags.Exclude(gpCheckCanvas);
  TGIFPainter* painter = nullptr;
  gif.CreatePainter(&painter, canvas.Canvas(), flags, Rect(0, 0, canvas.Width(), canvas.Height()));
  if (painter != nullptr) painter->ResumePainting();
  PumpUntil([&] { return painter == nullptr && TGIFPainter::LivePainters() == 0; });
  // A run that did not reach its end failed; its failure reaches the
  // application once the painter's thread has let go of it.
  if (!ended) PumpUntil([&] { return failure != nullptr; });
  SetApplicationExceptionHandler(nullptr);
  if (failure != nullptr) failure->Rethrow();
  return frames;
}

Frames RenderGifFrames(TGraphic& graphic, TColor background) {
  auto* gif = dynamic_cast<TGIFImage*>(&graphic);
  if (gif == nullptr || gif->Empty()) return {};
  // The painter's own background unless one was asked for; then the painter
  // restores to that colour too.
  if (background != clNone) gif->PaintBackground = background;
  const TColor fill = TGIFPainter::ResolveBackgroundColor(*gif);
  const TRect screen = Rect(0, 0, gif->Width(), gif->Height());
  TBitmap canvas(screen.Width(), screen.Height(), TPixelFormat::pf32bit);
  canvas.Canvas().Brush().Color = fill;
  canvas.Canvas().FillRect(screen);
  if (gif->FrameList().ItemCount() > 1) return PlayOnePass(*gif, canvas);
  gif->Draw(canvas.Canvas(), screen);
  Frames frames;
  frames.push_back(CopyOf(canvas));
  return frames;
}

const FrameRendererRegistration kGifFrames{RenderGifFrames};

}  // namespace

}  // namespace pixolo::tool
