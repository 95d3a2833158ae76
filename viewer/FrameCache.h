// TFrameCache: keeps the bitmaps of an animation's frames within a budget.
//
// A frame's bitmap (and mask) is a cache of its colour indexes, made when the
// frame is first drawn and, left alone, kept for the picture's life: a long
// animation then holds a second copy of all its frames once it has played
// through. The window tells this cache each frame its painter shows; the
// frames shown longest ago lose their bitmaps while the ones kept pass the
// budget, and are made again from their indexes when they come round. An
// animation whose bitmaps all fit keeps them all, so a short loop costs
// nothing again; a frame the painter is about to show is not touched, so its
// bitmap, made ahead on the painter's thread, is still there to draw.
//
// Window thread only (the painters hand their frame-shown events to it).
#pragma once

#include <cstdint>
#include <deque>

namespace pixolo {

class TGIFImage;

class TFrameCache {
 public:
  static constexpr std::int64_t kDefaultBudget = std::int64_t{16} << 20;

  explicit TFrameCache(std::int64_t budget = kDefaultBudget) : budget_(budget) {}

  // The animation on show (nullptr: none); nothing is known of it yet.
  void Attach(TGIFImage* gif);
  // Its painter showed frame index.
  void Shown(int index);
  // Frames whose bitmaps were made otherwise (the frames composed to step to
  // one) lose them, except those kept for being shown last.
  void DropUnlisted();

  // How many frames were shown since Attach.
  int ShownCount() const { return shownCount_; }
  // The bytes the bitmaps of the frames kept take, by their sizes.
  std::int64_t KeptBytes() const { return kept_; }
  std::int64_t Budget() const { return budget_; }

 private:
  std::int64_t FrameBytes(int index) const;
  void Drop(int index);

  std::int64_t budget_;
  TGIFImage* gif_ = nullptr;
  std::deque<int> shown_;  // the frames kept, shown longest ago first
  std::int64_t kept_ = 0;
  int shownCount_ = 0;
};

}  // namespace pixolo
