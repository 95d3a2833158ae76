// TGIFImage's side of showing a GIF: Draw, the screen bitmap, and handing a
// copy of what it shows to a bitmap.
//
// A still picture is drawn straight from its first frame. An animation is
// composed by a painter into the screen bitmap (the logical screen's size),
// once per frame; every repaint then costs one copy of that bitmap.
#include <mutex>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"

namespace pixolo {

namespace {

// Stretched over rect, or with tiled unscaled copies from its top-left corner
// on, as long as a copy starts inside rect.
void ShowBitmap(TCanvas& canvas, const TRect& rect, TBitmap& bitmap, bool tiled, int width, int height) {
  if (!tiled) {
    canvas.StretchDraw(rect, bitmap);
    return;
  }
  if (width <= 0 || height <= 0) return;
  for (std::int64_t x = rect.Left; x < rect.Right; x += width)
    for (std::int64_t y = rect.Top; y < rect.Bottom; y += height)
      canvas.StretchDraw(Bounds(static_cast<int>(x), static_cast<int>(y), width, height), bitmap);
}

// Clears the draw-busy flag however Draw ends, unless the picture is gone.
class DrawBusyGuard {
 public:
  DrawBusyGuard(bool& flag, std::shared_ptr<bool> alive) : flag_(flag), alive_(std::move(alive)) {
    flag_ = true;
  }
  ~DrawBusyGuard() {
    if (*alive_) flag_ = false;
  }
  DrawBusyGuard(const DrawBusyGuard&) = delete;
  DrawBusyGuard& operator=(const DrawBusyGuard&) = delete;

 private:
  bool& flag_;
  std::shared_ptr<bool> alive_;
};

}  // namespace

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) {
  if (drawBusy_ || GetEmpty()) return;
  const std::shared_ptr<bool> alive = lifeToken_;
  DrawBusyGuard busy(drawBusy_, alive);
  const TGIFPaintFlags flags = PaintFlags;
  const bool tiled = flags.Contains(gpTiled);
  if (frameList_->ItemCount() == 1 || !flags.Contains(gpAnimated)) {
    frameList_->FrameAt(0)->DrawFrame(canvas, rect, flags.Contains(gpTransparency), tiled);
    return;
  }
  const bool unbuffered = flags.Contains(gpUnbuffered);
  if (screenBitmap_ != nullptr && !unbuffered) {
    ShowBitmap(canvas, rect, *screenBitmap_, tiled, Width(), Height());
    return;
  }

  auto list = painterList_.LockList();
  if (viewPainter_ != nullptr && &viewPainter_->Target() == &canvas && viewPainter_->TargetRect() == rect)
    return;  // already painting there
  StopViewPainter();
  TCanvas* target = &canvas;
  TRect targetRect = rect;
  if (!unbuffered) {
    // What the picture covers on screen becomes the background under its
    // transparent pixels.
    target = &PrepareScreenBitmap()->Canvas();
    targetRect = Rect(0, 0, Width(), Height());
    target->SetCopyMode(cmSrcCopy);
    target->CopyRect(targetRect, canvas, rect);
  }
  CreatePainter(&viewPainter_, *target, flags, targetRect);
  if (!*alive || viewPainter_ == nullptr) return;
  viewPainter_->ResumePainting();
  if (unbuffered) return;

  // Until the first frame is in the screen bitmap, the window thread carries
  // out only the painters' hand-over requests. The first frame is painted in
  // one of them; a painter that ends without painting hands over its
  // clean-up, which clears the slot.
  int exitCode = 0;
  const bool painted = RunHandOversUntil(
      [&] {
        return !*alive || viewPainter_ == nullptr || viewPainter_->Terminated() || viewPainter_->HasPainted();
      },
      exitCode);
  if (!painted) {
    PostQuitMessage(exitCode);
    return;
  }
  if (!*alive) return;
  if (TBitmap* screen = RenderScreenBitmap()) ShowBitmap(canvas, rect, *screen, tiled, Width(), Height());
}

void TGIFImage::ContinueAnimation(int shownFrame, const TBitmap& shown, const TGIFComposition& state,
                                  bool held) {
  const TGIFPaintFlags flags = PaintFlags;
  if (GetEmpty() || frameList_->ItemCount() < 2 || !flags.Contains(gpAnimated) ||
      !flags.Contains(gpThreaded) || flags.Contains(gpUnbuffered))
    return;
  if (shownFrame < 0 || shownFrame >= frameList_->ItemCount()) return;
  StopViewPainter();
  auto list = painterList_.LockList();
  TBitmap* screen = PrepareScreenBitmap();
  const TRect whole = Rect(0, 0, Width(), Height());
  screen->Canvas().StretchBlt(whole, shown, whole, cmSrcCopy);
  CreatePainter(&viewPainter_, screen->Canvas(), flags, whole);
  if (viewPainter_ == nullptr) return;
  viewPainter_->GoOnAfter(shownFrame, state);
  if (!held) viewPainter_->ResumePainting();
  screen->Canvas().Changed();
}

TBitmap* TGIFImage::RenderScreenBitmap() {
  if (GetEmpty()) return nullptr;
  if (screenBitmap_ != nullptr) return screenBitmap_.get();
  auto bitmap = NewBitmap(memoryBudget_);
  bitmap->OnChange = [this](TObject* sender) { Changed(sender); };
  TGIFSubImage* first = frameList_->FrameAt(0);
  if (first->FrameWidth() == Width() && first->FrameHeight() == Height()) {
    if (TBitmap* rendered = first->RenderedBitmap()) bitmap->Assign(rendered);
  } else {
    bitmap->SetPalette(CopyPalette(GetPalette()));
    bitmap->SetSize(Width(), Height());
    first->DrawFrame(bitmap->Canvas(), Rect(0, 0, Width(), Height()), false, false);
  }
  // Published only when complete: a painter thread may ask for the picture's
  // palette, which is the screen bitmap's when it has one.
  std::lock_guard lock(renderLock_);
  screenBitmap_ = std::move(bitmap);
  return screenBitmap_.get();
}

TBitmap* TGIFImage::PrepareScreenBitmap() {
  if (screenBitmap_ != nullptr) return screenBitmap_.get();
  auto bitmap = NewBitmap(memoryBudget_);
  bitmap->OnChange = [this](TObject* sender) { Changed(sender); };
  bitmap->SetPalette(CopyPalette(GetPalette()));
  bitmap->SetSize(Width(), Height());
  std::lock_guard lock(renderLock_);
  screenBitmap_ = std::move(bitmap);
  return screenBitmap_.get();
}

void TGIFImage::DropScreenBitmap() {
  if (viewPainter_ != nullptr) viewPainter_->StopPainting();
  TBitmapHandle dropped;
  {
    std::lock_guard lock(renderLock_);
    dropped = std::move(screenBitmap_);
  }
}

void TGIFImage::AssignTo(TPersistent* dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(const_cast<TGIFImage*>(this)->RenderScreenBitmap());
    return;
  }
  TGraphic::AssignTo(dest);
}

}  // namespace pixolo
