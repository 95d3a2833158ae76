// TWebPImage: a WebP file as a bitmap (see WebPCodec.h). A still picture is
// one bitmap; an animation shows its first frame and offers every frame, each
// composed on the full canvas, for whoever turns it into other frames (the
// conversion into GIF frames). The picture container opens ".webp" files with
// it. Saving writes the picture on show as a lossless WebP (an animation's
// first frame).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/Bitmap.h"

namespace pixolo {

class TWebPAnimationReader;

// One frame of an animation: the full canvas (pf32bit, transparent with an
// explicit mask where the frame shows nothing) and how long it stays, in ms.
struct TWebPFrame {
  std::unique_ptr<TBitmap> Bitmap;
  int DurationMs = 0;
};

class TWebPImage : public TBitmap {
 public:
  TWebPImage();
  ~TWebPImage() override;

  // From another TWebPImage: its picture and its frames.
  void Assign(const TPersistent* source) override;
  // Reads the rest of the stream as one WebP file.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // 1 for a still picture.
  int FrameCount() const;
  // How often an animation is played; 0: for ever (and for a still picture).
  int LoopCount() const { return loopCount_; }
  // Frame index (0 .. FrameCount() - 1); a still picture's one frame is the
  // picture itself. Frames read in order cost one frame's decoding each;
  // going back starts again from the first. Not for several threads at once.
  TWebPFrame Frame(int index) const;

 private:
  // The file of an animation, kept for its frames; empty for a still picture.
  std::shared_ptr<const std::vector<std::uint8_t>> animation_;
  mutable std::unique_ptr<TWebPAnimationReader> reader_;
  int frameCount_ = 1;
  int loopCount_ = 0;
};

}  // namespace pixolo
