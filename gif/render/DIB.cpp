#include "gif/render/DIB.h"

#include <array>

#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "toolkit/Messages.h"

namespace pixolo {

namespace {

constexpr int kInfoHeaderSize = 40;
constexpr int kTableEntries = 256;
constexpr int kQuadSize = 4;

}  // namespace

// --- TDIBReader --------------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
  bitmap.SetPixelFormat(format);
}

std::uint8_t* TDIBReader::RowPointer(int row) {
  return DestBitmap().ScanLine(row);
}

// --- TDIBWriter --------------------------------------------------------------------

TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette)
    : TDIB(bitmap, format), sourcePalette_(std::move(palette)), dibWidth_(width), dibHeight_(height) {
  if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit)
    RaiseGIFError(FailureKind::GIFUnsupportedPixelFormat);
  // Negative sizes are refused too: rows would be addressed outside the memory.
  if (width <= 0 || height <= 0) RaiseGIFError(FailureKind::GIFInvalidDimensions);
}

TDIBWriter::~TDIBWriter() {
  if (pixels_ != nullptr) {
    try {
      StoreIntoBitmap();
    } catch (...) {
      // Only the bitmap's change handler can fail here, and a destructor
      // cannot pass it on; callers that care store explicitly first.
    }
  }
  ReleaseDIB();
}

int TDIBWriter::BitCount() const {
  return DIBFormat() == TPixelFormat::pf8bit ? 8 : 24;
}

int TDIBWriter::InfoSize() const {
  return DIBFormat() == TPixelFormat::pf8bit ? kInfoHeaderSize + kTableEntries * kQuadSize : kInfoHeaderSize;
}

std::int64_t TDIBWriter::PixelMemorySize() const {
  return static_cast<std::int64_t>(AlignedRowBytes(dibWidth_, BitCount(), 32)) * dibHeight_;
}

void TDIBWriter::EnsureDIB() {
  if (pixels_ == nullptr) AllocateDIB();
}

void TDIBWriter::ReleaseDIB() {
  pixels_.reset();
}

void TDIBWriter::AllocateDIB() {
  ReleaseDIB();
  HPALETTE table;
  colorsImportant_ = 0;
  if (DIBFormat() == TPixelFormat::pf8bit) {
    // The palette's entries, then black: a DIB's colour table holds RGB
    // quads, so the palette's flags do not survive.
    std::array<TPaletteEntry, kTableEntries> entries{};
    if (sourcePalette_ != nullptr)
      colorsImportant_ = GetPaletteEntries(sourcePalette_, 0, kTableEntries, entries.data());
    for (TPaletteEntry& entry : entries) entry.peFlags = 0;
    table = CreatePalette(entries);
  }
  auto fresh = std::make_unique<TBitmap>();
  try {
    fresh->Recreate(dibWidth_, dibHeight_, DIBFormat(), std::move(table));
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(FailureKind::GIFDIBAllocationFailed, gifmsg::sDIBAllocationFailed);
  }
  pixels_ = std::move(fresh);
}

std::uint8_t* TDIBWriter::RowPointer(int row) {
  EnsureDIB();
  if (pixels_ == nullptr) RaiseGIFError(FailureKind::GIFNoDIB);
  if (row < 0 || row >= dibHeight_)
    throw EInvalidGraphicOperation(FailureKind::ScanLineRange, msg::SScanLine);
  return pixels_->ScanLine(row);
}

void TDIBWriter::StoreIntoBitmap() {
  if (pixels_ == nullptr) return;
  std::unique_ptr<TBitmap> built = std::move(pixels_);
  DestBitmap().TakeOver(*built);
}

}  // namespace pixolo
