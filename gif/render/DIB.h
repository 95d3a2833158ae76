// The carriers that take frame pixels into a toolkit bitmap and read them out
// again, row by row.
//
//   TDIBWriter  builds a new 8- or 24-bit picture and hands it to its bitmap
//               when it is stored (or destroyed). Rows are addressed top-down;
//               each is AlignedRowBytes(width, bits, 32) long, as in a DIB.
//               The colour table of an 8-bit picture is the given palette's
//               entries (flags cleared) followed by black up to 256 entries,
//               exactly what loading the same DIB as a BMP file gives.
//   TDIBReader  converts a bitmap to a pixel format and answers its rows
//               (used by the writing side).
//
// The writer fills the bitmap's own pixel memory directly instead of writing
// a BMP file into memory and loading it: same pixels, same colour table, same
// failures, one copy fewer.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/Bitmap.h"
#include "toolkit/Classes.h"
#include "toolkit/Palette.h"

namespace pixolo {

class TDIB : public TObject {
 public:
  TDIB(TBitmap& bitmap, TPixelFormat format) : destBitmap_(&bitmap), dibFormat_(format) {}

  TBitmap& DestBitmap() const { return *destBitmap_; }
  TPixelFormat DIBFormat() const { return dibFormat_; }
  // The pixels of one row, leftmost first.
  virtual std::uint8_t* RowPointer(int row) = 0;

 private:
  TBitmap* destBitmap_;
  TPixelFormat dibFormat_;
};

class TDIBReader final : public TDIB {
 public:
  // Converts the bitmap to format first.
  TDIBReader(TBitmap& bitmap, TPixelFormat format);
  // Fails like the bitmap's ScanLine outside 0 .. height - 1.
  std::uint8_t* RowPointer(int row) override;
};

class TDIBWriter final : public TDIB {
 public:
  // format must be pf8bit or pf24bit ("Unsupported PixelFormat"), width and
  // height positive ("Invalid image dimensions"). Allocates nothing yet.
  TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette);
  // Stores what was written into the bitmap, unless StoreIntoBitmap ran.
  ~TDIBWriter() override;

  // Allocates on first use ("Failed to allocate memory for GIF DIB"); a row
  // outside 0 .. height - 1 fails with "Bereichsüberschreitung bei Zeilenindex".
  std::uint8_t* RowPointer(int row) override;
  void EnsureDIB();
  void ReleaseDIB();
  // Hands the pixels and the colour table to the bitmap; the writer keeps
  // nothing. Call it to see failures of the bitmap's change handler: the
  // destructor has to swallow them.
  void StoreIntoBitmap();

  int DIBWidth() const { return dibWidth_; }
  int DIBHeight() const { return dibHeight_; }
  // Bytes of the header and colour table a DIB of this format has: 1064 for
  // 8 bits (40 + 256 x 4), 40 for 24 bits.
  int InfoSize() const;
  // Bytes of pixel memory: AlignedRowBytes(width, bits, 32) x height.
  std::int64_t PixelMemorySize() const;
  // How many colour table entries came from the palette (0 for 24 bits).
  int ColorsImportant() const { return colorsImportant_; }
  bool HasPixelMemory() const { return pixels_ != nullptr; }

 private:
  void AllocateDIB();
  int BitCount() const;

  // The picture being built: stands for the DIB's info block and pixel memory.
  std::unique_ptr<TBitmap> pixels_;
  HPALETTE sourcePalette_;
  int dibWidth_;
  int dibHeight_;
  int colorsImportant_ = 0;
};

}  // namespace pixolo
