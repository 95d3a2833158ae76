// TAnimationControl: what the window does to the animation on show, beyond
// drawing it: holding it still and letting it go on, stepping a held
// animation frame by frame in both directions, its speed, and the background
// that shows through its transparent pixels.
//
// The picture's painter composes the frames into its screen bitmap over the
// background it found when it started. Whenever the shown frame must change
// otherwise (a step, another background) or the painter must be made again (a
// new speed), the frame on show is composed again by a TGIFFrameSeeker (the
// painter's own rules, from its nearest checkpoint) and a new painter goes on
// from it: the animation never starts over from its first frame.
//
// It also keeps the frames' bitmaps within a budget (TFrameCache), told of
// every frame the painters show.
//
// A plain class without Qt: the window hands it the picture after each load
// and the background after each change; tests drive it without a display.
#pragma once

#include <memory>

#include "toolkit/Types.h"
#include "viewer/FrameCache.h"

namespace pixolo {

class TGIFFrameSeeker;
class TGIFImage;

class TAnimationControl {
 public:
  static constexpr int kNormalSpeed = 100;
  static constexpr int kSlowestSpeed = 25;
  static constexpr int kFastestSpeed = 400;

  TAnimationControl();
  ~TAnimationControl();
  TAnimationControl(const TAnimationControl&) = delete;
  TAnimationControl& operator=(const TAnimationControl&) = delete;

  // The picture on show (nullptr: none, or no GIF). A new picture runs at
  // normal speed and is not held; its animation is the picture's own. Call
  // it before the picture is first drawn: its painters take the event that
  // tells the frame cache what they show when they are made.
  void Attach(TGIFImage* gif, TColor background);
  // The cache of the picture on show (nullptr: none).
  const TFrameCache* FrameCache() const { return cache_.get(); }
  // A GIF of more than one frame.
  bool Animated() const;
  // The frames of a pass (those before the first empty one).
  int FrameCount();

  // The animation has been seen whole: it played a pass (or has ended, or
  // is held, or is no animation at all).
  bool PlayedAPass() const;

  // Holding the painters still, and letting them go on (from the frame
  // stepped to, when one was).
  void Hold();
  void Release();
  bool Held() const { return held_; }

  // While held: shows the frame delta frames on from the one on show, round
  // the pass (the next frame after the last is the first). False when there
  // is nothing to step.
  bool Step(int delta);
  // The frame stepped to, -1 when not stepped since the last hold.
  int SteppedFrame() const { return stepped_; }

  // The picture's speed in percent, kept within 25 to 400; the animation
  // goes on at once at the new pace from the frame on show.
  int SpeedPercent() const { return speed_; }
  void SetSpeedPercent(int percent);

  // The colour under the picture changed: the frame on show is composed over
  // it at once and the animation goes on from there.
  void SetBackground(TColor color);

 private:
  // The frame the screen shows now, -1 when no frame has been shown yet.
  int ShownFrame() const;
  int LastFrame() const;
  // Shows frame index composed over the background and lets a new painter go
  // on from it (held or not); an animation that has ended only shows it.
  void GoOnFrom(int index);
  TGIFFrameSeeker& Seeker();
  // Hands the frame cache every frame the picture's painters show.
  void WatchFrames();

  TGIFImage* gif_ = nullptr;
  TColor background_ = clWhite;
  std::unique_ptr<TGIFFrameSeeker> seeker_;
  // Shared with the picture's frame-shown event, which its painters copy and
  // may still call while the window goes.
  std::shared_ptr<TFrameCache> cache_;
  bool held_ = false;
  int stepped_ = -1;
  // The frame put on the screen of an animation that has ended.
  int shownWithoutPainter_ = -1;
  int speed_ = kNormalSpeed;
};

}  // namespace pixolo
