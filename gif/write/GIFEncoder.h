// TGIFEncoder: the base of the image data encoders. It writes the minimum code
// size, packs codes least significant bit first into sub-blocks, ends with the
// end code and the terminator, and hands the pixels to the encoders a span at
// a time in reading order: the whole frame, or row by row in the four
// interlace passes.
#pragma once

#include <cstdint>
#include <memory>

#include "gif/write/CodePacker.h"
#include "gif/write/GIFWriter.h"
#include "toolkit/Classes.h"

namespace pixolo {

class TGIFEncoder : public TObject {
 public:
  // Writes one frame's image data. Every pixel must be below colourLimit and
  // below 2^codeSize ("Color not in color table").
  void Encode(TStream& stream, int codeSize, int columns, int rows, bool interlaced,
              const std::uint8_t* pixels, int colourLimit);

  static std::int16_t LargestCode(int bits) { return static_cast<std::int16_t>((1 << bits) - 1); }

 protected:
  virtual void PutCode(int code);
  virtual void EmitClear();
  virtual void EncodePixels() = 0;

  // The next span of pixels in reading order; false when all have been read.
  bool NextSpan(const std::uint8_t*& begin, const std::uint8_t*& end);
  // Where a span's pixels stop being colours of the table: the first pixel
  // at or above the colour limit (or the clear code), else end.
  const std::uint8_t* ColoursEnd(const std::uint8_t* begin, const std::uint8_t* end) const;
  // Fails with "Color not in color table".
  [[noreturn]] static void RaiseColourError();

  int ColourLimit = 0;
  std::uint8_t MinCodeSize = 0;
  int Columns = 0;
  int Rows = 0;
  bool InterlacedOrder = false;
  const std::uint8_t* PixelData = nullptr;
  std::unique_ptr<TGIFWriter> Packer;
  // Owned with Packer: the codes on their way into it.
  std::unique_ptr<TCodePacker> Codes;
  bool JustCleared = false;
  int CodeWidth = 0;
  int StartWidth = 0;
  std::int16_t TopCode = 0;
  std::int16_t ClearCode = 0;
  std::int16_t EndCode = 0;
  std::int16_t FirstFree = 0;
  // The row of the next span (interlaced), and its pass (0 to 3); -1 before
  // the first span.
  int RowIndex = -1;
  int PassIndex = 0;
};

}  // namespace pixolo
