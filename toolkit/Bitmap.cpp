/*
 * Holds a picture as rows of packed pixels aligned to 32 bits, with a palette and a 256-entry
 * lookup table for depths up to 8 bits. Resizing, recreating, converting and copying build the new
 * pixel block first and commit it afterwards, so running out of memory leaves the old picture in
 * place. The format, depth, palette and lookup table have to change together, or indexes would be
 * read with the wrong colours. A transparency mask is either set explicitly or derived from the
 * bottom left pixel when asked for, and a derived one is marked stale whenever the pixels may have
 * changed. Files and the clipboard both go through the BMP reader and writer.
 */
#include "toolkit/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "toolkit/BmpCodec.h"
#include "toolkit/Canvas.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"
#include "toolkit/Screen.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

// The limit for one bitmap's pixels, 2^30 bytes at the start. It is atomic because all bitmaps
// share it; relaxed order is enough, as no other data depends on it.
std::atomic<std::int64_t> g_maxPixelBytes{std::int64_t{1} << 30};

// Built on first use and then shared. Index 0 is black and index 1 white, an order the masks rely
// on when they are made with this table.
HPALETTE MonoPalette() {
  static const HPALETTE palette = [] {
    const TPaletteEntry entries[2] = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
    return CreatePalette(entries);
  }();
  return palette;
}

HPALETTE HalftonePalette() {
  static const HPALETTE palette = CreateHalftonePalette();
  return palette;
}

// The colour table a palette format starts with when none is given.
HPALETTE DefaultTable(int bits) {
  switch (bits) {
    case 1:
      return MonoPalette();
    case 4:
      return SystemPalette16();
    default:
      return HalftonePalette();
  }
}

// The identity list 0, 1, 2 and so on, for the row functions that take the source column of each
// pixel.
std::vector<int> Columns(int width) {
  std::vector<int> xs(static_cast<std::size_t>(width));
  std::iota(xs.begin(), xs.end(), 0);
  return xs;
}

}  // namespace

// Gives storage bits, not colour bits: the 15-bit format fills 16 bits per pixel. pfDevice is
// resolved first, so it has the depth of the screen.
int BitsPerPixel(TPixelFormat format) {
  switch (ResolveDeviceFormat(format)) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
      return 16;
    case TPixelFormat::pf24bit:
      return 24;
    default:
      return 32;
  }
}

TPixelFormat PixelFormatOfBits(int bits) {
  if (bits <= 1) return TPixelFormat::pf1bit;
  if (bits <= 4) return TPixelFormat::pf4bit;
  if (bits <= 8) return TPixelFormat::pf8bit;
  // Has to come before the test for 16, which would take 15 as well.
  if (bits == 15) return TPixelFormat::pf15bit;
  if (bits <= 16) return TPixelFormat::pf16bit;
  if (bits <= 24) return TPixelFormat::pf24bit;
  return TPixelFormat::pf32bit;
}

TPixelFormat ResolveDeviceFormat(TPixelFormat format) {
  if (format != TPixelFormat::pfDevice) return format;
  return PixelFormatOfBits(ScreenBitsPerPixel() * ScreenPlanes());
}

// --- construction and memory -------------------------------------------------------

TBitmap::TBitmap() {
  // Even a bitmap without pixels needs a valid format and depth, since a later SetSize allocates
  // with them.
  SetFormatAndTable(TPixelFormat::pfDevice, nullptr);
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  // The format must be set first: Reallocate takes the depth from bits_ and ignores its format
  // argument.
  SetFormatAndTable(format, nullptr);
  Reallocate(width, height, format, false);
}

TBitmap::~TBitmap() = default;

std::int64_t TBitmap::MaxPixelBytes() {
  return g_maxPixelBytes.load(std::memory_order_relaxed);
}

// Applies to later allocations only; bitmaps that already exist keep their pixels.
void TBitmap::SetMaxPixelBytes(std::int64_t bytes) {
  g_maxPixelBytes.store(bytes, std::memory_order_relaxed);
}

// The size of the whole block, or 0 when either side is not positive. With height 1 it gives the
// stride, and it is used that way below.
std::int64_t TBitmap::PixelBytesFor(int width, int height, int bits) {
  if (width <= 0 || height <= 0) return 0;
  // Rounds a row up to whole 32-bit words: 37 pixels of 24 bits are 888 bits, which need 28 words
  // or 112 bytes. The product is taken in 64 bits, as width times depth can pass the range of an
  // int.
  const std::int64_t rowBytes = (static_cast<std::int64_t>(width) * bits + 31) / 32 * 4;
  // Sizes no memory could hold saturate instead of overflowing.
  if (rowBytes > std::numeric_limits<std::int64_t>::max() / height)
    return std::numeric_limits<std::int64_t>::max();
  return rowBytes * height;
}

// Lets a caller reject a size before any memory is taken.
void TBitmap::CheckPixelBytes(int width, int height, int bits) {
  if (PixelBytesFor(width, height, bits) > MaxPixelBytes()) throw EOutOfMemory();
}

// Returns null for an empty size, which is a valid state and not a failure. Too large a size or a
// failed calloc throws before any member has changed.
TBitmap::PixelMemory TBitmap::Allocate(int width, int height, int bits) const {
  const std::int64_t bytes = PixelBytesFor(width, height, bits);
  if (bytes == 0) return nullptr;
  // The stride is an int, so a row may not pass INT_MAX bytes whatever the budget.
  if (bytes > MaxPixelBytes() || bytes / height > INT_MAX) throw EOutOfMemory();
  TMemoryCharge charge(budget_, bytes);
  // calloc: large blocks come as fresh zero pages, so a reader that fills every
  // row does not pay for clearing them first.
  auto* memory = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1));
  if (memory == nullptr) throw EOutOfMemory();
  if (bits == 32) {
    // Black in 32 bits is B, G, R = 0 with X = 0xFF, as every writer stores it.
    auto* pixel = reinterpret_cast<std::uint32_t*>(memory);
    std::fill(pixel, pixel + bytes / 4, pixels::kOpaque);
  }
  // The charge moves into the deleter, so it lasts as long as the pixel block, even when the block
  // passes to another bitmap.
  return PixelMemory(memory, FreeDeleter{std::move(charge)});
}

// With keep set, the overlap of the old and new sizes stays at the top left and the added area is
// zero, or opaque black at 32 bits. Negative sizes count as 0.
void TBitmap::Reallocate(int width, int height, TPixelFormat, bool keep) {
  // The depth is the one resolved when the format was set, even for pfDevice.
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int bits = bits_;
  PixelMemory fresh = Allocate(width, height, bits);
  // The mask goes along before anything is committed, so a failure changes nothing.
  if (maskExplicit_) mask_->SetSize(width, height);
  const int stride = static_cast<int>(PixelBytesFor(width, 1, bits));
  if (keep && fresh && pixels_) {
    // Copy the overlap; the part of a byte that lies past the narrower width stays zero.
    const int columns = std::min(width, width_);
    const std::int64_t keptBits = static_cast<std::int64_t>(columns) * bits;
    const auto wholeBytes = static_cast<std::size_t>(keptBits / 8);
    const int restBits = static_cast<int>(keptBits % 8);
    for (int y = 0; y < std::min(height, height_); ++y) {
      const std::uint8_t* from = pixels_.get() + static_cast<std::size_t>(y) * stride_;
      std::uint8_t* to = fresh.get() + static_cast<std::size_t>(y) * stride;
      std::memcpy(to, from, wholeBytes);
      // Keeps the leading bits of the last partial byte. With 13 columns of 1 bit, one whole byte
      // is copied and 5 bits remain: 0xFF00 >> 5 ends in 0xF8, which keeps the top five.
      if (restBits != 0) to[wholeBytes] = static_cast<std::uint8_t>(from[wholeBytes] & (0xFF00 >> restBits));
    }
  }
  pixels_ = std::move(fresh);
  width_ = width;
  height_ = height;
  stride_ = stride;
  maskValid_ = false;
}

// Changes only the description of the pixels, not the pixels themselves, so callers must supply a
// block that fits the new depth. A palette format without a palette gets the standard table of its
// depth.
void TBitmap::SetFormatAndTable(TPixelFormat format, HPALETTE palette) {
  format_ = format;
  storage_ = ResolveDeviceFormat(format);
  bits_ = BitsPerPixel(storage_);
  palette_ = (bits_ <= 8 && !palette) ? DefaultTable(bits_) : std::move(palette);
  RebuildColorLookup();
}

void TBitmap::RebuildColorLookup() {
  // Filling with opaque black first means that an index beyond the end of a short palette reads as
  // black, not as a colour left from the previous table.
  lut_.fill(pixels::kOpaque);
  if (bits_ > 8 || !palette_) return;
  const auto entries = palette_->Entries();
  for (std::size_t i = 0; i < entries.size() && i < lut_.size(); ++i)
    lut_[i] = pixels::EntryToBGRX(entries[i]);
}

// Starts over with a cleared picture and drops any explicit mask, as it would no longer match. It
// does not call Changed; Assign does so itself after using it.
void TBitmap::Recreate(int width, int height, TPixelFormat format, HPALETTE palette) {
  // Allocate first: a failure leaves the bitmap as it was.
  PixelMemory fresh = Allocate(std::max(width, 0), std::max(height, 0), BitsPerPixel(format));
  DropExplicitMask();
  pixels_.reset();
  SetFormatAndTable(format, std::move(palette));
  pixels_ = std::move(fresh);
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  stride_ = static_cast<int>(PixelBytesFor(width_, 1, bits_));
  maskValid_ = false;
}

void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Reallocate(width, height, format_, true);
  Changed(this);
}

// --- pixels ------------------------------------------------------------------------

std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_ || !pixels_)
    throw EInvalidGraphicOperation(FailureKind::ScanLineRange, msg::SScanLine);
  // The caller may write through the pointer, so the derived mask counts as stale from here on.
  // Code that writes again after MaskHandle has run should fetch the row again, or the mask will
  // not be rebuilt.
  maskValid_ = false;
  return pixels_.get() + static_cast<std::size_t>(row) * stride_;
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_ || !pixels_)
    throw EInvalidGraphicOperation(FailureKind::ScanLineRange, msg::SScanLine);
  return pixels_.get() + static_cast<std::size_t>(row) * stride_;
}

TColor TBitmap::PixelColor(int x, int y) const {
  // Outside the picture the answer is -1 and not an exception, unlike ScanLine.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !pixels_) return -1;
  std::uint32_t bgrx = 0;
  pixels::ReadBGRX(storage_, ScanLine(y), &x, 1, lut_.data(), &bgrx);
  return pixels::BGRXToColor(bgrx);
}

// The span points into the palette object, so it must not be used once the palette has been
// replaced and released.
std::span<const TPaletteEntry> TBitmap::ColorTable() const {
  if (!palette_) return {};
  return palette_->Entries();
}

// The stored indexes stay as they are, so a palette picture changes its colours at once. Null
// brings back the standard table for depths up to 8 bits and leaves deeper formats without a
// palette.
void TBitmap::SetPalette(HPALETTE value) {
  palette_ = (bits_ <= 8 && !value) ? DefaultTable(bits_) : std::move(value);
  RebuildColorLookup();
  maskValid_ = false;
  SetPaletteModified(true);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  // Compares the format as it was asked for: going from pfDevice to the format it resolves to
  // still runs a conversion.
  if (format == format_) return;
  ConvertPixels(format);
  Changed(this);
}

void TBitmap::ConvertPixels(TPixelFormat format) {
  const TPixelFormat storage = ResolveDeviceFormat(format);
  const int bits = BitsPerPixel(storage);
  // A palette that fits the new depth stays, so indexes survive a widening;
  // otherwise the new depth's standard table is matched against.
  HPALETTE table = palette_;
  // A 256-colour palette does not fit 4 bits, where 1 << 4 allows 16, so the standard table takes
  // its place. Above 8 bits the old palette is simply carried along.
  if (bits <= 8 && (!table || table->Count() == 0 || table->Count() > (1 << bits)))
    table = DefaultTable(bits);
  TBitmap converted;
  converted.budget_ = budget_;
  converted.Recreate(width_, height_, format, table);
  if (pixels_ && converted.pixels_) {
    // Indexes can be copied unchanged only if both sides are indexed and share the same table;
    // otherwise each pixel goes through its colour.
    const bool keepIndexes = bits_ <= 8 && bits <= 8 && table == palette_;
    pixels::TColorMatcher matcher(converted.ColorTable());
    const pixels::RowConverter how{storage_, lut_.data(), storage, keepIndexes, &matcher};
    const std::vector<int> xs = Columns(width_);
    std::vector<std::uint32_t> scratch;
    for (int y = 0; y < height_; ++y)
      pixels::ConvertRow(how, ScanLine(y), converted.ScanLine(y), width_, scratch, xs);
  }
  // Only the block and its stride are taken over: the size is the same, and so an explicit mask
  // still fits. Until this line the bitmap is untouched, so a failed conversion changes nothing.
  pixels_ = std::move(converted.pixels_);
  stride_ = converted.stride_;
  SetFormatAndTable(format, table);
  maskValid_ = false;
}

// --- transparency ------------------------------------------------------------------

TColor TBitmap::TransparentColor() const {
  // An empty bitmap has no bottom left pixel to read.
  if (GetEmpty()) return clNone;
  return PixelColor(0, height_ - 1);
}

// Returns the explicit mask or a current derived one as it is, and otherwise rebuilds the mask
// from the transparent colour. The reference is to a member that later calls may rebuild or
// replace.
const TBitmap& TBitmap::MaskHandle() {
  if (!mask_) mask_ = std::make_unique<TBitmap>();
  if (maskExplicit_ || maskValid_) return *mask_;
  mask_->budget_ = budget_;
  mask_->Recreate(width_, height_, TPixelFormat::pf1bit, MonoPalette());
  if (!GetEmpty()) {
    const std::uint32_t transparent = pixels::ColorToBGRX(TransparentColor());
    const std::vector<int> xs = Columns(width_);
    std::vector<std::uint32_t> colors(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_; ++y) {
      pixels::ReadBGRX(storage_, ScanLine(y), xs.data(), width_, lut_.data(), colors.data());
      // In the mask, 1 marks a transparent pixel and 0 one that is drawn.
      for (auto& c : colors) c = c == transparent ? 1 : 0;
      pixels::WriteStored(1, mask_->ScanLine(y), 0, colors.data(), width_, cmSrcCopy, nullptr);
    }
  }
  maskValid_ = true;
  return *mask_;
}

// Takes ownership of a 1-bit mask of exactly this bitmap's size and makes the bitmap transparent.
// Null removes the explicit mask, so that the mask is derived from the pixels again.
void TBitmap::SetTransparencyMask(std::unique_ptr<TBitmap> mask) {
  if (!mask) {
    DropExplicitMask();
    Changed(this);
    return;
  }
  if (mask->BitCount() != 1 || mask->Width() != width_ || mask->Height() != height_)
    throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
  mask_ = std::move(mask);
  maskExplicit_ = true;
  if (Transparent()) {
    Changed(this);
  } else {
    SetTransparent(true);
  }
}

// The mask bitmap itself is kept, and MaskHandle fills it anew when it is next needed.
void TBitmap::DropExplicitMask() {
  maskExplicit_ = false;
  maskValid_ = false;
}

// --- drawing and assignment ----------------------------------------------------------

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (GetEmpty()) return;
  const TRect whole = Rect(0, 0, width_, height_);
  // A raw blit expands 1-bit pixels through the canvas's text and background
  // colours; a bitmap drawn as a picture shows its own two colours instead.
  const TColor text = canvas.TextColor();
  const TColor background = canvas.BackgroundColor();
  if (bits_ == 1) {
    canvas.SetTextColor(pixels::BGRXToColor(lut_[0]));
    canvas.SetBackgroundColor(pixels::BGRXToColor(lut_[1]));
  }
  // An explicit mask wins over the transparent colour, and the canvas's copy mode counts only for
  // opaque drawing.
  if (Transparent() && maskExplicit_) {
    canvas.TransparentStretchBlt(rect, *this, whole, *mask_);
  } else if (Transparent()) {
    canvas.TransparentStretchBlt(rect, *this, whole, TransparentColor());
  } else {
    canvas.StretchBlt(rect, *this, whole, canvas.CopyMode());
  }
  // The canvas belongs to the caller, so its two colours are put back.
  canvas.SetTextColor(text);
  canvas.SetBackgroundColor(background);
}

// Copies the pixels and an explicit mask into new memory before it changes this bitmap. A derived
// mask is not copied but marked stale.
void TBitmap::CopyFrom(const TBitmap& source) {
  PixelMemory fresh = Allocate(source.width_, source.height_, source.bits_);
  // One copy of the whole block is enough: equal width and depth give equal strides, so the
  // padding lines up too.
  if (fresh) std::memcpy(fresh.get(), source.pixels_.get(), source.BitsSize());
  std::unique_ptr<TBitmap> mask;
  if (source.maskExplicit_) {
    mask = std::make_unique<TBitmap>();
    mask->CopyFrom(*source.mask_);
  }
  pixels_ = std::move(fresh);
  if (mask) {
    mask_ = std::move(mask);
    maskExplicit_ = true;
  } else {
    DropExplicitMask();
  }
  width_ = source.width_;
  height_ = source.height_;
  stride_ = source.stride_;
  TakeLayoutOf(source);
  if (Transparent() != source.Transparent()) SetTransparent(source.Transparent());
}

// Moves the pixels without copying and leaves the source with size 0 but with its format and
// palette. The self check is needed because the source's size is set to 0 on the way.
void TBitmap::TakeOver(TBitmap& source) {
  if (&source == this) return;
  pixels_ = std::move(source.pixels_);
  width_ = std::exchange(source.width_, 0);
  height_ = std::exchange(source.height_, 0);
  stride_ = std::exchange(source.stride_, 0);
  TakeLayoutOf(source);
  if (source.maskExplicit_) {
    mask_ = std::move(source.mask_);
    maskExplicit_ = true;
  } else {
    DropExplicitMask();
  }
  // The source's mask may have moved away, so its flag has to go as well; Reallocate and
  // MaskHandle would otherwise follow a null pointer.
  source.DropExplicitMask();
  Changed(this);
}

// The lookup table is copied along with the palette, so it needs no rebuild.
void TBitmap::TakeLayoutOf(const TBitmap& source) {
  format_ = source.format_;
  storage_ = source.storage_;
  bits_ = source.bits_;
  palette_ = source.palette_;
  lut_ = source.lut_;
  maskValid_ = false;
}

void TBitmap::DrawGraphic(TGraphic& graphic) {
  SetSize(graphic.Width(), graphic.Height());
  if (GetEmpty()) return;
  TCanvas& canvas = Canvas();
  // White is laid down first, so parts the graphic leaves transparent show white and not the black
  // of new pixels.
  canvas.Brush().Color = clWhite;
  canvas.FillRect(Rect(0, 0, width_, height_));
  canvas.Draw(0, 0, graphic);
}

void TBitmap::Assign(const TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    // Assigning null empties the picture but keeps its format, with the standard table if that
    // format needs one.
    Recreate(0, 0, format_, nullptr);
    Changed(this);
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    CopyFrom(*bitmap);
    Changed(this);
    return;
  }
  const auto* graphic = dynamic_cast<const TGraphic*>(source);
  if (graphic == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // A picture that can hand itself over as a bitmap does so (it knows its own
  // format); any other picture is drawn onto this bitmap at its size.
  try {
    TPersistent::Assign(source);
    return;
  } catch (const EConvertError&) {
  }
  // Reached only when the conversion was refused with EConvertError; other exceptions pass on to
  // the caller. The picture is drawn in this bitmap's own format.
  DrawGraphic(const_cast<TGraphic&>(*graphic));
}

// --- files and the clipboard ---------------------------------------------------------

void TBitmap::LoadFromStream(TStream& stream) {
  ReadBmp(stream, *this);
}

void TBitmap::SaveToStream(TStream& stream) {
  WriteBmp(stream, *this);
}

void TBitmap::LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) {
  if (format != CF_BITMAP || !data)
    throw EInvalidGraphic(FailureKind::UnknownClipboardFormat, msg::SUnknownClipboardFormat);
  TCustomMemoryStream stream(*data);
  ReadBmp(stream, *this);
  // Above 8 bits the palette plays no part in reading pixels, so the lookup table needs no
  // rebuild. At lower depths the table that came with the BMP data stays.
  if (bits_ > 8 && palette) palette_ = std::move(palette);
}

void TBitmap::SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) {
  TMemoryStream stream;
  WriteBmp(stream, *this);
  format = CF_BITMAP;
  // The block holds a complete BMP stream, which is what LoadFromClipboardFormat reads back.
  data = std::make_shared<TMemoryBlock>(stream.Bytes().begin(), stream.Bytes().end());
  palette = palette_;
}

std::unique_ptr<TBitmap> CreateMonoBitmap(int width, int height, const std::uint8_t* bits,
                                          int sourceRowBytes) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Recreate(width, height, TPixelFormat::pf1bit, nullptr);
  if (bits == nullptr || bitmap->Empty()) return bitmap;
  // Source rows may be longer or shorter than the picture needs. Extra bytes are skipped, and
  // pixels that a short row lacks stay 0.
  const int rowBytes = std::min((width + 7) / 8, sourceRowBytes);
  const int restBits = width % 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap->ScanLine(y);
    std::memcpy(row, bits + static_cast<std::size_t>(y) * sourceRowBytes, static_cast<std::size_t>(rowBytes));
    // Bits past the width are padding and stay 0.
    if (restBits != 0 && rowBytes == (width + 7) / 8)
      row[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> restBits);
  }
  return bitmap;
}

}  // namespace pixolo
