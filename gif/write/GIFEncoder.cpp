#include "gif/write/GIFEncoder.h"

#include <algorithm>

#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"
#include "gif/write/PixelScan.h"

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
  ClearCode = static_cast<std::int16_t>(1 << MinCodeSize);
  EndCode = static_cast<std::int16_t>(ClearCode + 1);
  FirstFree = static_cast<std::int16_t>(ClearCode + 2);
  RowIndex = -1;
  PassIndex = 0;
  Packer = std::make_unique<TGIFWriter>(stream);
  Codes = std::make_unique<TCodePacker>(*Packer);
  const auto finish = [this](bool pad) {
    Codes->Flush(pad);
    Codes.reset();
    Packer->Finish();
    Packer.reset();
  };
  try {
    if (pixels != nullptr && rows > 0 && columns > 0) EncodePixels();
    PutCode(EndCode);
  } catch (...) {
    // What was written so far stays written: the whole bytes of the codes and
    // the last, partly filled sub-block.
    finish(false);
    throw;
  }
  finish(true);
  WriteByte(stream, 0);
}

void TGIFEncoder::PutCode(int code) {
  // Only the code's own bits: a code never reaches into the next one.
  Codes->Put(static_cast<std::uint32_t>(code) & ((1u << CodeWidth) - 1), CodeWidth);
}

void TGIFEncoder::EmitClear() {
  JustCleared = true;
  PutCode(ClearCode);
}

bool TGIFEncoder::NextSpan(const std::uint8_t*& begin, const std::uint8_t*& end) {
  if (!InterlacedOrder) {
    if (RowIndex >= 0) return false;
    RowIndex = Rows;
    begin = PixelData;
    end = PixelData + static_cast<std::ptrdiff_t>(Columns) * Rows;
    return true;
  }
  RowIndex = RowIndex < 0 ? 0 : RowIndex + kPassStep[PassIndex];
  // Passes without rows are skipped: a 3-row frame is read 0, 2, 1.
  while (RowIndex >= Rows) {
    if (PassIndex == 3) return false;
    ++PassIndex;
    RowIndex = kPassStart[PassIndex];
  }
  begin = PixelData + static_cast<std::ptrdiff_t>(RowIndex) * Columns;
  end = begin + Columns;
  return true;
}

const std::uint8_t* TGIFEncoder::ColoursEnd(const std::uint8_t* begin, const std::uint8_t* end) const {
  // A pixel from the clear code up has no code of its own: written, it would
  // read back as a clear, an end or a table entry.
  return FirstAtOrAbove(begin, end, std::min<int>(ColourLimit, ClearCode));
}

void TGIFEncoder::RaiseColourError() {
  RaiseGIFError(FailureKind::GIFColorNotInTable);
}

}  // namespace pixolo
