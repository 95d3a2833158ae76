#include "viewer/AnimationControl.h"

#include <algorithm>

#include "gif/PixoloGIF.h"
#include "gif/render/GIFFrameSeeker.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Canvas.h"

namespace pixolo {

TAnimationControl::TAnimationControl() = default;
TAnimationControl::~TAnimationControl() = default;

void TAnimationControl::Attach(TGIFImage* gif, TColor background) {
  seeker_.reset();
  gif_ = gif;
  background_ = background;
  cache_.reset();
  if (gif_ != nullptr && Animated()) WatchFrames();
  held_ = false;
  stepped_ = -1;
  shownWithoutPainter_ = -1;
  speed_ = gif_ != nullptr ? gif_->SpeedPercent : kNormalSpeed;
}

bool TAnimationControl::Animated() const {
  return gif_ != nullptr && gif_->FrameList().ItemCount() > 1;
}

void TAnimationControl::WatchFrames() {
  cache_ = std::make_shared<TFrameCache>();
  cache_->Attach(gif_);
  gif_->OnFrameShown = [cache = cache_, before = gif_->OnFrameShown](TObject* sender) {
    if (const auto* painter = dynamic_cast<const TGIFPainter*>(sender)) cache->Shown(painter->FrameIndex());
    if (before) before(sender);
  };
}

int TAnimationControl::FrameCount() {
  return Animated() ? Seeker().FrameCount() : 0;
}

bool TAnimationControl::PlayedAPass() const {
  if (!Animated() || held_ || cache_ == nullptr) return true;
  if (gif_->ViewPainter() == nullptr && gif_->ScreenBitmap() != nullptr) return true;
  // The last frame of the pass has had its time once the next one is shown.
  return cache_->ShownCount() > TGIFFrameSeeker::PassLength(gif_->FrameList());
}

void TAnimationControl::Hold() {
  if (!Animated() || held_) return;
  held_ = true;
  stepped_ = -1;
  gif_->SuspendPainters();
}

void TAnimationControl::Release() {
  if (!held_) return;
  held_ = false;
  stepped_ = -1;
  gif_->ResumePainters();
}

bool TAnimationControl::Step(int delta) {
  if (!held_ || !Animated()) return false;
  const int count = Seeker().FrameCount();
  if (count == 0) return false;
  const int shown = std::clamp(ShownFrame(), 0, count - 1);
  const int next = ((shown + delta) % count + count) % count;
  GoOnFrom(next);
  stepped_ = next;
  return true;
}

void TAnimationControl::SetSpeedPercent(int percent) {
  // Clamped before the comparison, so asking for 1000 at a speed of 400 changes nothing.
  percent = std::clamp(percent, kSlowestSpeed, kFastestSpeed);
  if (gif_ == nullptr || percent == speed_) return;
  speed_ = percent;
  // Set before GoOnFrom, because the painter made there has to find the new speed.
  gif_->SpeedPercent = percent;
  // A painter keeps the speed it was made with: a new one goes on from the
  // frame on show.
  const int shown = ShownFrame();
  if (Animated() && shown >= 0 && gif_->ViewPainter() != nullptr) GoOnFrom(shown);
}

void TAnimationControl::SetBackground(TColor color) {
  if (color == background_) return;
  background_ = color;
  seeker_.reset();
  const int shown = ShownFrame();
  if (Animated() && shown >= 0) GoOnFrom(shown);
}

int TAnimationControl::ShownFrame() const {
  if (gif_ == nullptr) return -1;
  if (const TGIFPainter* painter = gif_->ViewPainter()) return painter->ShownFrame();
  if (gif_->ScreenBitmap() == nullptr) return -1;  // nothing drawn yet
  // A picture without its painter: the animation has played to its end.
  return shownWithoutPainter_ >= 0 ? shownWithoutPainter_ : LastFrame();
}

int TAnimationControl::LastFrame() const {
  return TGIFFrameSeeker::PassLength(gif_->FrameList()) - 1;
}

void TAnimationControl::GoOnFrom(int index) {
  TGIFFrameSeeker& seeker = Seeker();
  const TBitmap& shown = seeker.Show(index);
  // Composing the frame drew the frames before it: their bitmaps go again.
  if (cache_ != nullptr) {
    cache_->Shown(index);
    cache_->DropUnlisted();
  }
  if (gif_->ViewPainter() != nullptr) {
    gif_->ContinueAnimation(index, shown, seeker.Composition(), held_);
    return;
  }
  // An animation that has ended is not started again: its last picture is
  // only replaced.
  TBitmap* screen = gif_->ScreenBitmap();
  if (screen == nullptr) return;
  const TRect whole = Rect(0, 0, screen->Width(), screen->Height());
  screen->Canvas().StretchBlt(whole, shown, whole, cmSrcCopy);
  screen->Canvas().Changed();
  shownWithoutPainter_ = index;
}

TGIFFrameSeeker& TAnimationControl::Seeker() {
  if (seeker_ == nullptr) seeker_ = std::make_unique<TGIFFrameSeeker>(*gif_, background_);
  return *seeker_;
}

}  // namespace pixolo
