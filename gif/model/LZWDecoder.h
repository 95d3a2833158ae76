// The GIF LZW decoder, usable on its own: it reads one frame's image data (the
// minimum code size byte, the data sub-blocks and their terminator) and writes
// the colour indexes into a frame buffer.
//
// Its observable behaviour is that of the classic decoder that produces one
// pixel at a time through a pixel stack, with all of that decoder's rules
// kept: codes are taken from a bit buffer refilled one sub-block at a time
// (a code ending exactly at the end of the buffered bits makes the reader
// fetch the next sub-block first), the code read right after a clear code is
// stored as a pixel as it stands, clears may come late or at any time, pixels
// the data never reaches keep the value the buffer holds, and after the frame
// one more code is requested and thrown away, which normally meets the end
// code and skips to behind the terminator.
//
// It gets there faster: strings are copied whole from where they were written
// earlier in the frame buffer (every table entry is an earlier string plus one
// byte), interlaced frames are decoded in stream order and their rows moved
// into place at the end, and the image data is read through a buffer (or
// straight from memory) with the stream set back to exactly where the classic
// reader would have left it. Tables whose entries refer forward or to
// themselves, which only damaged data makes, are walked the classic way.
//
// Faults the classic decoder leaves open are closed: a minimum code size above
// 11 is refused with "Invalid GIF data" (the tables hold 12-bit codes only), a
// chain of entries that loops never writes past the pixel stack ("Circular
// decoder table entry"), and once an end code has skipped to behind the
// terminator the last extra request reads nothing more.
#pragma once

#include <cstdint>
#include <functional>

namespace pixolo {

class TStream;

class TLZWDecoder {
 public:
  // Receives the warnings "Premature end of data" and "Decoder bit buffer
  // under-run" as they arise; it may throw to stop decoding.
  using TWarningSink = std::function<void(const char* message)>;

  // pixels has room for width x height bytes (nullptr when that is 0); the
  // pixels the data does not reach get fill. pixelsAreZero says the buffer
  // arrives all zero (fresh from calloc): with a fill of 0 the part the data
  // never reaches is then left untouched. The stream stands on the minimum
  // code size byte. Errors raise GIFException; the stream is left where
  // reading stopped.
  static void Decode(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                     std::uint8_t fill, const TWarningSink& warn, bool pixelsAreZero = false);

  // The largest minimum code size the decoder accepts.
  static constexpr int kMaxMinCodeSize = 11;
};

}  // namespace pixolo
