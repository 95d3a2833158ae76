// TGIFEncoder: the base of the image data encoders. It writes the minimum code
// size, packs codes least significant bit first into sub-blocks, ends with the
// end code and the terminator, and reads the pixels in row order or in the
// four-pass interlaced order.
#pragma once

#include <cstdint>
#include <memory>

#include "gif/write/GIFWriter.h"
#include "toolkit/Classes.h"

namespace pixolo {

class TGIFEncoder : public TObject {
 public:
  // Writes one frame's image data. Every pixel must be below colourLimit
  // ("Color not in color table").
  void Encode(TStream& stream, int codeSize, int columns, int rows, bool interlaced,
              const std::uint8_t* pixels, int colourLimit);

  static std::int16_t LargestCode(int bits) { return static_cast<std::int16_t>((1 << bits) - 1); }

 protected:
  virtual void PutCode(int code);
  virtual void EmitClear();
  virtual void EncodePixels() = 0;

  // The pixel at the read position, which then moves on; fails for a pixel
  // outside the colour table.
  int TakePixel();
  // After each pixel: false when the whole frame has been read.
  bool AdvancePixel();

  int ColourLimit = 0;
  std::uint8_t MinCodeSize = 0;
  int Columns = 0;
  int Rows = 0;
  bool InterlacedOrder = false;
  const std::uint8_t* PixelData = nullptr;
  std::unique_ptr<TGIFWriter> Packer;
  std::uint32_t PendingBits = 0;
  int PendingBitCount = 0;
  bool JustCleared = false;
  int CodeWidth = 0;
  int StartWidth = 0;
  std::int16_t TopCode = 0;
  std::int16_t ClearCode = 0;
  std::int16_t EndCode = 0;
  std::int16_t FirstFree = 0;
  std::int64_t ReadPosition = 0;
  std::int64_t PixelsLeft = 0;
  int RowIndex = 0;
  int PassIndex = 0;
};

}  // namespace pixolo
