#include "gif/render/DIB.h"

#include <array>
#include <numeric>

#include "gif/model/BitmapHandle.h"
#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"

namespace pixolo {

namespace {

constexpr int kInfoHeaderSize = 40;
constexpr int kTableEntries = 256;
constexpr int kQuadSize = 4;

}  // namespace

// --- TDIBReader --------------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format)
    : TDIB(format), owned_(&bitmap), source_(&bitmap) {
  bitmap.SetPixelFormat(format);
}

// Chooses one of three routes: matching storage is read in place, a format of 8 bits or fewer goes
// through a converted copy that replaces source_, and anything deeper is converted row by row in
// ReadRow.
TDIBReader::TDIBReader(const TBitmap& bitmap, TPixelFormat format) : TDIB(format), source_(&bitmap) {
  const TPixelFormat storage = ResolveDeviceFormat(format);
  if (bitmap.StorageFormat() == storage) return;
  if (BitsPerPixel(storage) <= 8) {
    converted_ = std::make_unique<TBitmap>();
    converted_->Assign(&bitmap);
    converted_->SetPixelFormat(format);
    source_ = converted_.get();
    return;
  }
  convertsRows_ = true;
  // An identity list, entry x holding x, built once because each row conversion takes the same
  // one.
  columns_.resize(static_cast<std::size_t>(bitmap.GetWidth()));
  std::iota(columns_.begin(), columns_.end(), 0);
}

TDIBReader::~TDIBReader() = default;

const std::uint8_t* TDIBReader::ReadRow(int row) {
  if (owned_ != nullptr) return owned_->ScanLine(row);
  const std::uint8_t* stored = source_->ScanLine(row);
  if (!convertsRows_) return stored;
  const TPixelFormat to = ResolveDeviceFormat(DIBFormat());
  // Rows are padded to 32 bits: 5 pixels at 24 bits need 15 bytes and take 16. The size stays the
  // same between calls, so the buffer is reused and its previous row overwritten.
  row_.resize(static_cast<std::size_t>(AlignedRowBytes(Width(), BitsPerPixel(to), 32)));
  const pixels::RowConverter how{source_->StorageFormat(), source_->ColorTableBGRX().data(), to, false,
                                 nullptr};
  pixels::ConvertRow(how, stored, row_.data(), Width(), scratch_, columns_);
  return row_.data();
}

std::uint8_t* TDIBReader::RowPointer(int row) {
  if (owned_ != nullptr) return owned_->ScanLine(row);
  const std::uint8_t* read = ReadRow(row);
  // A converted row already sits in row_, and assigning a vector from its own range is not
  // allowed. Any other pointer leads into the bitmap's memory, so the row is copied to keep the
  // caller's writes out of it.
  if (read != row_.data()) {
    const auto bytes = static_cast<std::size_t>(source_->Stride());
    row_.assign(read, read + bytes);
  }
  return row_.data();
}

// --- TDIBWriter --------------------------------------------------------------------

TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette)
    : TDIB(format),
      destBitmap_(&bitmap),
      sourcePalette_(std::move(palette)),
      dibWidth_(width),
      dibHeight_(height) {
  // A throw from this constructor means the destructor never runs, so the destination stays
  // untouched.
  if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit)
    RaiseGIFError(FailureKind::GIFUnsupportedPixelFormat);
  // Negative sizes are refused too: rows would be addressed outside the memory.
  if (width <= 0 || height <= 0) RaiseGIFError(FailureKind::GIFInvalidDimensions);
}

TDIBWriter::~TDIBWriter() {
  // Null when no row was requested, or after a store or ReleaseDIB; calling ReleaseDIB first
  // therefore discards the picture.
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
  // Widened before multiplying: 40000 x 40000 pixels at 24 bits take 4,800,000,000 bytes, more
  // than a 32-bit int holds.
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
    // A palette of 216 colours fills entries 0 to 215 and leaves 40 black; without a palette all
    // 256 stay black and the count stays 0.
    if (sourcePalette_ != nullptr)
      colorsImportant_ = GetPaletteEntries(sourcePalette_, 0, kTableEntries, entries.data());
    for (TPaletteEntry& entry : entries) entry.peFlags = 0;
    table = CreatePalette(entries);
  }
  // The pixels become the destination's: they count where it counts.
  auto fresh = NewBitmap(DestBitmap().MemoryBudget());
  try {
    fresh->Recreate(dibWidth_, dibHeight_, DIBFormat(), std::move(table));
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(FailureKind::GIFDIBAllocationFailed, gifmsg::sDIBAllocationFailed);
  }
  // Assigned only once Recreate has succeeded, so after a failure pixels_ is still null and the
  // destructor stores nothing.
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
  // Emptied before the handover, so if TakeOver throws, the destructor does not store a second
  // time.
  std::unique_ptr<TBitmap> built = std::move(pixels_);
  DestBitmap().TakeOver(*built);
}

}  // namespace pixolo
