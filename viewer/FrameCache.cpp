#include "viewer/FrameCache.h"

#include <algorithm>
#include <mutex>

#include "gif/PixoloGIF.h"

namespace pixolo {

void TFrameCache::Attach(TGIFImage* gif) {
  gif_ = gif;
  shown_.clear();
  kept_ = 0;
  shownCount_ = 0;
}

std::int64_t TFrameCache::FrameBytes(int index) const {
  const TGIFSubImage& frame = *gif_->FrameList().FrameAt(index);
  // An 8-bit bitmap of the frame, and its 1-bit mask when it has transparency.
  const int width = frame.FrameWidth();
  const std::int64_t rows = frame.FrameHeight();
  const std::int64_t mask = frame.IsTransparent() ? AlignedRowBytes(width, 1, 32) * rows : 0;
  return AlignedRowBytes(width, 8, 32) * rows + mask;
}

void TFrameCache::Drop(int index) {
  TGIFSubImage& frame = *gif_->FrameList().FrameAt(index);
  frame.DropBitmap();
  frame.DropMask();
}

void TFrameCache::Shown(int index) {
  if (gif_ == nullptr || index < 0 || index >= gif_->FrameList().ItemCount()) return;
  ++shownCount_;
  const auto listed = std::find(shown_.begin(), shown_.end(), index);
  if (listed != shown_.end()) {
    shown_.erase(listed);
  } else {
    kept_ += FrameBytes(index);
  }
  shown_.push_back(index);
  // The frame on show always stays, however large.
  while (kept_ > budget_ && shown_.size() > 1) {
    const int oldest = shown_.front();
    shown_.pop_front();
    kept_ -= FrameBytes(oldest);
    Drop(oldest);
  }
}

void TFrameCache::DropUnlisted() {
  if (gif_ == nullptr) return;
  // Under the render lock a painter thread's build is either done or not
  // yet published, so whether a frame has a bitmap is read safely.
  const std::unique_lock lock(gif_->RenderLock());
  const int count = gif_->FrameList().ItemCount();
  for (int i = 0; i < count; ++i) {
    if (std::find(shown_.begin(), shown_.end(), i) != shown_.end()) continue;
    const TGIFSubImage& frame = *gif_->FrameList().FrameAt(i);
    if (frame.HasFrameBitmap() || frame.MaskHandle() != nullptr) Drop(i);
  }
}

}  // namespace pixolo
