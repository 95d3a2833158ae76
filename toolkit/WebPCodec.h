// WebP files on libwebp (still pictures) and libwebp's demux (animations).
//
// A still picture without alpha decodes straight into a pf24bit bitmap; one
// with alpha into pf32bit, whose alpha becomes the bitmap's explicit mask: a
// pixel whose alpha is below half (128 of 255) is transparent, and the bitmap
// is made transparent. Colours are not multiplied by alpha, so a picture drawn
// opaque shows what the file holds.
//
// An animation is composed frame by frame by libwebp's animation decoder,
// which applies each frame's blending and disposal on the full canvas; every
// frame comes out as a pf32bit bitmap of the canvas's size with its mask made
// as above, and the time it stays on show.
//
// The size from the file's header is checked against TBitmap::MaxPixelBytes
// before anything is decoded (EOutOfMemory); a damaged file raises
// EInvalidGraphic with the WebP text. On failure the bitmap is left as it was.
// Encoding writes lossless WebP, with alpha 0 where an explicit mask hides a
// pixel of a transparent bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pixolo {

class TBitmap;

// True when data starts with a RIFF header of a WebP file.
bool IsWebP(std::span<const std::uint8_t> data);

// The facts of a WebP file's header, read without decoding its pixels.
struct TWebPFacts {
  int Width = 0;
  int Height = 0;
  bool HasAlpha = false;
  bool Animated = false;
};
TWebPFacts ReadWebPFacts(std::span<const std::uint8_t> data);

// A still picture (or an animation's first frame) into bitmap.
void DecodeWebP(std::span<const std::uint8_t> data, TBitmap& bitmap);

std::vector<std::uint8_t> EncodeWebP(const TBitmap& bitmap);

// The frames of an animated WebP, one after the other. The decoder keeps a
// view of the bytes, which must outlive it.
class TWebPAnimationReader {
 public:
  explicit TWebPAnimationReader(std::span<const std::uint8_t> data);
  ~TWebPAnimationReader();
  TWebPAnimationReader(const TWebPAnimationReader&) = delete;
  TWebPAnimationReader& operator=(const TWebPAnimationReader&) = delete;

  int Width() const;
  int Height() const;
  int FrameCount() const;
  // How often the animation is played; 0: for ever.
  int LoopCount() const;
  // The frame number the next call of ReadNext composes (0 at the start).
  int NextIndex() const { return next_; }
  // Composes the next frame into bitmap (pf32bit, the canvas's size, masked)
  // and answers its duration in milliseconds.
  int ReadNext(TBitmap& bitmap);
  // Back to the first frame.
  void Rewind();

 private:
  struct Decoder;
  std::unique_ptr<Decoder> decoder_;
  int next_ = 0;
  int elapsed_ = 0;  // the end of the frame read last, in ms from the start
};

}  // namespace pixolo
