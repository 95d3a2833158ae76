// TGIFComposition: how the frames of a GIF are put onto a target, one after
// the other, as its animation shows them: the disposal rules and the buffers
// they need (the composition so far, a scratch buffer for frames that restore
// the previous picture, and a snapshot of what lay under the picture).
//
// The animation painter composes through one of these, and so does anything
// else that must show a frame exactly as the painter shows it (stepping
// through a paused animation): one set of rules, one code path.
//
// A picture whose frames only keep what they draw (disposal unspecified, keep,
// or the undefined values 4 to 7) and that is not cleared each pass needs no
// buffers: its frames are drawn straight onto the target.
#pragma once

#include <cstdint>
#include <memory>

#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFSettings.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/MemoryBudget.h"

namespace pixolo {

class TGIFImage;
class TGIFSubImage;

// The disposal method of a frame as its extension blocks set it: the last
// graphic control extension wins; none means fdKeep.
TFrameDisposal FrameDisposalOf(const TGIFSubImage& frame);

class TGIFComposition {
 public:
  // Buffers of targetRect's size when the frames (or gpClearEachPass) need
  // them; the composition starts from what target shows in targetRect, and so
  // does the snapshot (with gpTransparency). background is the colour areas
  // are restored to without gpTransparency. The buffers count against the
  // picture's memory budget; over it, nothing is made and the toolkit's
  // out-of-memory failure is raised.
  TGIFComposition(const TGIFImage& image, TCanvas& target, const TRect& targetRect, TGIFPaintFlags flags,
                  TColor background);

  // The bytes of the buffers a composition of image into targetRect with
  // flags makes (0 when its frames are drawn straight onto the target), for
  // callers that must know before they make a target of that size.
  static std::int64_t BufferBytes(const TGIFImage& image, const TRect& targetRect, TGIFPaintFlags flags);

  bool Buffered() const { return compositionBuffer_ != nullptr; }
  TCanvas& Target() const { return *target_; }
  const TRect& TargetRect() const { return targetRect_; }
  const TBitmap* CompositionBuffer() const { return compositionBuffer_.get(); }
  const TBitmap* BackgroundSnapshot() const { return backgroundSnapshot_.get(); }

  // Draws frame straight onto the target, over what it shows.
  void PaintDirect(TGIFSubImage& frame);
  // Puts frame onto the target through the buffers, by its disposal method
  // and the one of the frame before it; clearFirst resets the frame's area
  // to the background first (gpClearEachPass, frame 0). Afterwards the
  // composition holds what the next frame must be drawn over.
  void PaintBuffered(TGIFSubImage& frame, TFrameDisposal current, TFrameDisposal previous, bool clearFirst);

  // Takes over the composition and the snapshot of other, which composes the
  // same picture into a rectangle of the same size (its target's content is
  // the caller's business).
  void CopyStateFrom(const TGIFComposition& other);
  // The composition as it stands, for the caller to keep; nullptr unbuffered.
  std::unique_ptr<TBitmap> CopyOfComposition() const;
  // Puts a kept composition back.
  void RestoreComposition(const TBitmap& kept);

 private:
  // 0, 2 (composition and scratch) or 3 (and the snapshot).
  static int BuffersNeeded(const TGIFImage& image, TGIFPaintFlags flags);
  void RestoreFrameArea(const TGIFSubImage& frame);

  TCanvas* target_;
  TRect targetRect_;
  TGIFPaintFlags flags_;
  TColor background_;
  // The logical screen's size: the step between tiles.
  int pictureWidth_;
  int pictureHeight_;
  // The picture's budget for the three buffers below, taken in one piece.
  TMemoryCharge buffersCharge_;
  std::unique_ptr<TBitmap> compositionBuffer_;
  std::unique_ptr<TBitmap> scratchBuffer_;
  std::unique_ptr<TBitmap> backgroundSnapshot_;
};

}  // namespace pixolo
