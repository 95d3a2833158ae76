/*
 * Writes a frame's image data: the minimum code size byte, the packed codes, then a zero byte.
 * Encode sets up the state that the other methods share, then calls the derived EncodePixels,
 * which sends its codes through PutCode. TakePixel and AdvancePixel walk the pixels in frame or
 * interlace order.
 */
#include "gif/write/GIFEncoder.h"

#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"

namespace pixolo {

namespace {

// Rows each interlace pass steps by, and the row it starts at.
constexpr int kPassStep[4] = {8, 8, 4, 2};
constexpr int kPassStart[4] = {0, 4, 2, 1};

}  // namespace

void TGIFEncoder::Encode(TStream& stream, int codeSize, int columns, int rows, bool interlaced,
                         const std::uint8_t* pixels, int colourLimit) {
  ColourLimit = colourLimit;
  Columns = columns;
  Rows = rows;
  InterlacedOrder = interlaced;
  PixelData = pixels;
  // GIF decoders expect at least 2: a 1-bit table is written with 3-bit codes.
  MinCodeSize = static_cast<std::uint8_t>(codeSize < 2 ? 2 : codeSize);
  StartWidth = MinCodeSize + 1;
  WriteByte(stream, MinCodeSize);
  CodeWidth = StartWidth;
  TopCode = LargestCode(StartWidth);
  // For a minimum size of 2, clear is 4, end is 5, the first free code is 6 and codes start 3 bits
  // wide.
  ClearCode = static_cast<std::int16_t>(1 << MinCodeSize);
  EndCode = static_cast<std::int16_t>(ClearCode + 1);
  FirstFree = static_cast<std::int16_t>(ClearCode + 2);
  PendingBits = 0;
  PendingBitCount = 0;
  // Counts down one row when interlaced, otherwise the whole frame.
  PixelsLeft = interlaced ? columns : static_cast<std::int64_t>(columns) * rows;
  RowIndex = 0;
  PassIndex = 0;
  ReadPosition = 0;
  Packer = std::make_unique<TGIFWriter>(stream);
  try {
    if (pixels != nullptr && rows > 0 && columns > 0) EncodePixels();
    PutCode(EndCode);
  } catch (...) {
    // What was written so far stays written, the last sub-block included.
    Packer->Finish();
    Packer.reset();
    throw;
  }
  // The packer must empty itself first, because the terminator goes straight to the stream.
  Packer->Finish();
  Packer.reset();
  WriteByte(stream, 0);
}

void TGIFEncoder::PutCode(int code) {
  if (PendingBitCount > 0) {
    // New bits go above those still waiting, at most 7: 4 then 5 at 3 bits give 4 + 5 * 8 = 44.
    PendingBits =
        (static_cast<std::uint32_t>(code) << PendingBitCount) | (PendingBits & ((1u << PendingBitCount) - 1));
  } else {
    PendingBits = static_cast<std::uint32_t>(code);
  }
  PendingBitCount += CodeWidth;
  while (PendingBitCount >= 8) {
    Packer->PutByte(static_cast<std::uint8_t>(PendingBits & 0xFF));
    PendingBits >>= 8;
    PendingBitCount -= 8;
  }
  if (code == EndCode) {
    while (PendingBitCount > 0) {
      Packer->PutByte(static_cast<std::uint8_t>(PendingBits & 0xFF));
      PendingBits >>= 8;
      PendingBitCount -= 8;
    }
  }
}

void TGIFEncoder::EmitClear() {
  // Set before PutCode, because TLZWEncoder's override tests it to return to the starting width
  // after the clear code has gone out.
  JustCleared = true;
  PutCode(ClearCode);
}

int TGIFEncoder::TakePixel() {
  const int pixel = PixelData[ReadPosition++];
  if (pixel >= ColourLimit) RaiseGIFError(FailureKind::GIFColorNotInTable);
  return pixel;
}

bool TGIFEncoder::AdvancePixel() {
  if (--PixelsLeft > 0) return true;
  if (!InterlacedOrder) return false;
  PixelsLeft = Columns;
  RowIndex += kPassStep[PassIndex];
  // A loop, since short pictures skip whole passes: 3 rows are read as 0, 2, 1, with pass 1 empty.
  while (RowIndex >= Rows) {
    if (PassIndex == 3) return false;
    ++PassIndex;
    RowIndex = kPassStart[PassIndex];
  }
  ReadPosition = static_cast<std::int64_t>(RowIndex) * Columns;
  return true;
}

}  // namespace pixolo
