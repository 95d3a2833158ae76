// TGIFFrameSeeker: the frames of one pass of an animation, each exactly as the
// animation painter shows it over a plain background, reachable in any order
// (stepping forwards and backwards through a paused animation).
//
// It composes through the painter's own TGIFComposition on a bitmap made like
// the picture's screen bitmap. Going back does not play the pass from its
// start: the composition is kept every Interval() frames (a checkpoint), and a
// frame is composed from the nearest checkpoint before it, or from the frame
// on show when that is nearer. The checkpoints' memory stays within a budget:
// the interval grows with the picture's size and frame count.
//
// Window thread only; the picture must outlive the seeker and keep its
// frames meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gif/model/GIFGraphicControlExtension.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Types.h"

namespace pixolo {

class TGIFComposition;
class TGIFImage;
class TGIFImageList;

class TGIFFrameSeeker {
 public:
  static constexpr std::int64_t kDefaultCheckpointBudget = std::int64_t{48} << 20;
  static constexpr int kMinInterval = 8;

  // background: the colour under the picture, where a painter would find
  // the screen it was started on.
  TGIFFrameSeeker(TGIFImage& image, TColor background,
                  std::int64_t checkpointBudget = kDefaultCheckpointBudget);
  ~TGIFFrameSeeker();
  TGIFFrameSeeker(const TGIFFrameSeeker&) = delete;
  TGIFFrameSeeker& operator=(const TGIFFrameSeeker&) = delete;

  // The frames of a pass: those before the first empty frame.
  int FrameCount() const { return frameCount_; }
  static int PassLength(const TGIFImageList& frames);
  // Frames between two checkpoints.
  int Interval() const { return interval_; }
  TColor Background() const { return background_; }

  // Composes frame index (0 <= index < FrameCount(), else nothing changes)
  // and returns what the screen shows then.
  const TBitmap& Show(int index);
  // The frame on show, -1 before the first Show.
  int Index() const { return index_; }
  const TBitmap& Shown() const { return *display_; }
  // The composition after the frame on show: what a painter going on from it needs.
  const TGIFComposition& Composition() const { return *composition_; }
  // Frames composed so far, all calls together.
  int FramesComposed() const { return framesComposed_; }

 private:
  struct Checkpoint {
    int Frame;  // the state before this frame
    std::unique_ptr<TBitmap> Display;
    std::unique_ptr<TBitmap> Composition;
    TFrameDisposal Previous;
  };

  void StartOver();
  void ComposeNext();
  void KeepCheckpoint();
  void Restore(const Checkpoint& checkpoint);
  const Checkpoint* CheckpointBefore(int index) const;

  TGIFImage& image_;
  TColor background_;
  int frameCount_ = 0;
  int interval_ = kMinInterval;
  std::unique_ptr<TBitmap> display_;
  std::unique_ptr<TGIFComposition> composition_;
  TFrameDisposal previous_ = fdKeep;
  int index_ = -1;
  int framesComposed_ = 0;
  std::vector<Checkpoint> checkpoints_;  // by frame, ascending
};

}  // namespace pixolo
