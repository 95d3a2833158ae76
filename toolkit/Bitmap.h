// TBitmap: an in-memory raster picture with its own pixel format.
//
// Pixels are stored top-down. Each row is padded to a multiple of 4 bytes
// (the DIB rule). 32-bit pixels are bytes B, G, R, X with X written as 0xFF,
// so Qt's QImage::Format_RGB32 can wrap the memory without a copy; 24-bit are
// B, G, R; 16-bit are 5-6-5 and 15-bit 5-5-5 (little-endian words, blue in the
// low bits); 8 bits and fewer are indexes into the colour table, which is the
// bitmap's palette. In 1- and 4-bit rows the leftmost pixel is in the high bits.
//
// pfDevice means "whatever the screen has": 32 bits per pixel on a true-colour
// screen, 8 bits with the halftone palette when the toolkit poses as a palette
// display (Screen.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "toolkit/Graphic.h"
#include "toolkit/MemoryBudget.h"

namespace pixolo {

enum class TPixelFormat : std::uint8_t {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit
};

// Bits per pixel of a format (pfDevice resolves to the screen's format).
int BitsPerPixel(TPixelFormat format);
TPixelFormat ResolveDeviceFormat(TPixelFormat format);
// The format that stores pixels of the given bits (1, 4, 8, 16, 24, 32; 15 for 5-5-5).
TPixelFormat PixelFormatOfBits(int bits);

// Bytes of one row of n pixels of the given bits, rounded up to align bits.
constexpr int AlignedRowBytes(int n, int bits, int align) {
  return static_cast<int>(
      ((static_cast<std::int64_t>(n) * bits + align - 1) & ~static_cast<std::int64_t>(align - 1)) / 8);
}

class TCanvas;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf32bit);
  ~TBitmap() override;

  // A bitmap draws in its canvas's copy mode; a transparent one leaves out
  // TransparentColor. A 1-bit bitmap shows its colour table.

  // --- TGraphic -----------------------------------------------------------------
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() const override { return width_ == 0 || height_ == 0; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  void SetWidth(int value) override { SetSize(value, height_); }
  void SetHeight(int value) override { SetSize(width_, value); }
  HPALETTE GetPalette() override { return palette_; }
  // For 8 bits and fewer the palette is the colour table; above that it is kept
  // as the palette the bitmap is shown with on a palette display.
  void SetPalette(HPALETTE value) override;
  // Reads a Windows BMP file: core, info, V4 and V5 headers; 1, 4, 8, 16, 24
  // and 32 bits; uncompressed, RLE4, RLE8 and bit fields; bottom-up and top-down.
  void LoadFromStream(TStream& stream) override;
  // Writes a BMP file in the bitmap's own format.
  void SaveToStream(TStream& stream) override;
  void LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) override;
  void SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) override;

  // --- geometry and format ------------------------------------------------------
  // New pixels are zero (black, or colour index 0). Contents are kept where
  // the old and new areas overlap.
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels into the new format (colour matching against the
  // palette when going down to 8 bits or fewer).
  void SetPixelFormat(TPixelFormat format);
  // Bits per pixel of the stored pixels (pfDevice resolved when it was set).
  int BitCount() const { return bits_; }
  // The stored format with pfDevice resolved.
  TPixelFormat StorageFormat() const { return storage_; }
  int Stride() const { return stride_; }
  // Raises EInvalidGraphicOperation "Bereichsüberschreitung bei Zeilenindex"
  // for a row outside 0 .. height-1.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  std::span<std::uint8_t> Bits() {
    maskValid_ = false;
    return {pixels_.get(), BitsSize()};
  }
  std::span<const std::uint8_t> Bits() const { return {pixels_.get(), BitsSize()}; }

  // The colour of a pixel (palette formats resolve through the colour table);
  // CLR_INVALID (-1) outside the bitmap.
  TColor PixelColor(int x, int y) const;
  // Colour table of a palette format; empty for direct formats without palette.
  std::span<const TPaletteEntry> ColorTable() const;
  // The colour table as 32-bit pixels (B, G, R, 0xFF), 256 entries, missing
  // ones black: what an index shows as. Direct formats answer all black.
  std::span<const std::uint32_t, 256> ColorTableBGRX() const { return lut_; }

  bool Monochrome() const { return format_ == TPixelFormat::pf1bit; }

  // The colour left out when the bitmap is drawn transparently: the colour of
  // the bottom-left pixel.
  TColor TransparentColor() const;
  // A 1-bit mask of the bitmap, bit 1 where the pixel is transparent: the
  // explicit mask when there is one, else bit 1 where the pixel has
  // TransparentColor (built on demand and kept until the pixels change).
  const TBitmap& MaskHandle();

  // Gives the bitmap an explicit transparency mask (1 bit, the bitmap's size,
  // bit 1 = transparent) and makes it transparent; a picture whose file says
  // which pixels are transparent (PNG alpha, an icon's AND mask) carries one.
  // The mask follows size changes (new area opaque) and copies; a new picture
  // read into the bitmap drops it. nullptr drops it as well. A mask of another
  // size or depth raises EInvalidGraphicOperation.
  void SetTransparencyMask(std::unique_ptr<TBitmap> mask);
  // The explicit mask, or nullptr when the bitmap has none.
  const TBitmap* TransparencyMask() const { return maskExplicit_ ? mask_.get() : nullptr; }

  TCanvas& Canvas();

  // Upper limit of pixel memory for one bitmap; larger sizes fail with
  // EOutOfMemory before anything is allocated.
  static std::int64_t MaxPixelBytes();
  static void SetMaxPixelBytes(std::int64_t bytes);
  // The budget this bitmap's pixel memory (and its cached mask's) counts
  // against from now on; none by default. Each allocation is checked against
  // it first and fails with EOutOfMemory, changing nothing, when it would
  // pass the limit. Memory stays charged to the budget it was allocated
  // under, also when TakeOver hands it to another bitmap.
  void SetMemoryBudget(TMemoryBudgetHandle budget) { budget_ = std::move(budget); }
  const TMemoryBudgetHandle& MemoryBudget() const { return budget_; }

  // Called by the canvas after it changed pixels (drops the cached mask).
  void PixelsChanged() { maskValid_ = false; }

  // Replaces size, format and colour table in one step, pixels zero; used by
  // the file reader, which then fills the scan lines. pfDevice is resolved.
  void Recreate(int width, int height, TPixelFormat format, HPALETTE palette);
  // The pixel memory a bitmap of this size and format needs (stride x height;
  // INT64_MAX when that does not fit 64 bits).
  static std::int64_t PixelBytesFor(int width, int height, int bits);
  // Raises EOutOfMemory when a bitmap of this size and format would pass the
  // limit for one bitmap: readers ask from the header, before decoding.
  static void CheckPixelBytes(int width, int height, int bits);
  // Moves size, format, colour table and pixels of source into this bitmap
  // without copying the pixels and fires the change event; source ends empty.
  // Readers build a picture aside and take it over only when it is complete.
  void TakeOver(TBitmap& source);

 private:
  // Frees the memory and gives its bytes back to the budget they came from.
  struct FreeDeleter {
    TMemoryCharge Charge;
    void operator()(std::uint8_t* p) {
      std::free(p);
      Charge.Reset();
    }
  };
  using PixelMemory = std::unique_ptr<std::uint8_t[], FreeDeleter>;

  std::size_t BitsSize() const {
    return static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_);
  }
  void Reallocate(int width, int height, TPixelFormat format, bool keep);
  PixelMemory Allocate(int width, int height, int bits) const;
  void SetFormatAndTable(TPixelFormat format, HPALETTE palette);
  void RebuildColorLookup();
  void ConvertPixels(TPixelFormat format);
  void CopyFrom(const TBitmap& source);
  // The pixel layout and colours of source, for pixels taken from it.
  void TakeLayoutOf(const TBitmap& source);
  void DrawGraphic(TGraphic& graphic);
  void DropExplicitMask();

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  int bits_ = 32;
  TPixelFormat format_ = TPixelFormat::pfDevice;
  TPixelFormat storage_ = TPixelFormat::pf32bit;
  PixelMemory pixels_;
  HPALETTE palette_;
  std::array<std::uint32_t, 256> lut_{};
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<TBitmap> mask_;
  bool maskValid_ = false;
  bool maskExplicit_ = false;  // mask_ is the picture's own, not derived from a colour
  TMemoryBudgetHandle budget_;
};

// A monochrome bitmap (1 bit, black = 0 and white = 1) from rows of packed bits.
// sourceRowBytes is the length of one source row (16-bit aligned rows, as a
// device-dependent mask bitmap is made, use ((width + 15) / 16) * 2).
std::unique_ptr<TBitmap> CreateMonoBitmap(int width, int height, const std::uint8_t* bits,
                                          int sourceRowBytes);

}  // namespace pixolo
