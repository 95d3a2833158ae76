// The smallest animated GIF of a sequence of pictures: only what changes is
// written.
//
//   TAnimationOptimizer optimizer(options);
//   for (...) optimizer.Add(picture, delay);   // pictures of any size, at the top left
//   optimizer.WriteInto(gif);                  // frames, tables and timing of the GIF
//
// The colours: one palette for the whole animation, fitted to the first
// picture and to what changes after it (a pixel that stays as it was counts
// once); a frame gets a table of its own only when the shared one would serve
// it far worse (a cut to another scene). A pixel whose colour did not change
// keeps the index it had, so still areas do not flicker with a new dither.
//
// The frames: each is the rectangle that changed on the screen; inside it,
// pixels that stay as they are become the transparent index when that codes
// smaller; the disposal of each frame is the one that leaves the least to
// draw for the next (restore to the background or to the previous picture
// where the next frame must take something away, keep otherwise). Composited
// by any decoder, frame i is exactly picture i after its colours were
// reduced. With a lossy level the frames' pixels then move within its
// tolerance (LossyLZW.h) for fewer codes.
//
// Reducing and coding run on several threads when asked; the bytes are those
// of one thread. The pictures' pixels are kept until WriteInto: about four
// bytes a pixel a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/model/GIFSettings.h"
#include "gif/write/PaletteMapper.h"

namespace pixolo {

class TBitmap;
class TGIFImage;

struct TAnimationOptions {
  // Colours of the shared palette (2 .. 256), one of them the transparent index.
  int Colors = 256;
  TPaletteDither Dither = TPaletteDither::pdDiffuse;
  // 0 (lossless) .. 200.
  int Lossy = 0;
  // 0: one per processor.
  int Threads = 1;
  // Passes the animation plays; 0 forever.
  int LoopCount = 0;
  // The run-length encoder codes what LZW would, in its own way: the pixels
  // are then chosen for no encoder.
  TGIFEncoderKind Encoder = ekLZW;
};

// A picture's pixels as the optimiser keeps them: 0x00RRGGBB, rows top down,
// kTransparentPixel where the picture is transparent.
struct TAnimationPicture {
  static constexpr std::uint32_t kTransparentPixel = 0xFF000000u;
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

class TAnimationOptimizer {
 public:
  explicit TAnimationOptimizer(const TAnimationOptions& options);
  ~TAnimationOptimizer();
  TAnimationOptimizer(const TAnimationOptimizer&) = delete;
  TAnimationOptimizer& operator=(const TAnimationOptimizer&) = delete;

  // A picture at the screen's top left (what lies outside it is transparent),
  // shown for delay hundredths of a second. Its pixels are copied. The screen
  // is as large as the largest picture.
  void Add(const TBitmap& picture, int delay);
  // The same in two steps: Capture reads a picture's pixels and may run on
  // any thread (pictures being read on several at once); Add takes them in
  // order.
  static TAnimationPicture Capture(const TBitmap& picture);
  void Add(TAnimationPicture picture, int delay);
  int FrameCount() const;
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Replaces gif's frames and screen with the animation (the pictures stay
  // for another WriteInto, with other options).
  void WriteInto(TGIFImage& gif) const;
  void SetOptions(const TAnimationOptions& options) { options_ = options; }
  const TAnimationOptions& Options() const { return options_; }
  // Changes the delay of frame index (hundredths of a second).
  void SetDelay(int index, int delay) { delays_.at(static_cast<std::size_t>(index)) = delay; }

 private:
  void Grow(int width, int height);

  int width_ = 0;
  int height_ = 0;
  TAnimationOptions options_;
  // Each picture's pixels, 0x00RRGGBB, or transparent; and its delay.
  std::vector<std::vector<std::uint32_t>> pictures_;
  std::vector<int> delays_;
};

}  // namespace pixolo
