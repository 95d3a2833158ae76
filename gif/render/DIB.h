// The carriers that take frame pixels into a toolkit bitmap and read them out
// again, row by row.
//
//   TDIBWriter  builds a new 8- or 24-bit picture and hands it to its bitmap
//               when it is stored (or destroyed). Rows are addressed top-down;
//               each is AlignedRowBytes(width, bits, 32) long, as in a DIB.
//               The colour table of an 8-bit picture is the given palette's
//               entries (flags cleared) followed by black up to 256 entries,
//               exactly what loading the same DIB as a BMP file gives.
//   TDIBReader  answers a bitmap's rows in a pixel format (used by the
//               writing side): either after converting the bitmap itself, or,
//               for a bitmap it may not change, a row at a time.
//
// The writer fills the bitmap's own pixel memory directly instead of writing
// a BMP file into memory and loading it: same pixels, same colour table, same
// failures, one copy fewer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Classes.h"
#include "toolkit/Palette.h"

namespace pixolo {

class TDIB : public TObject {
 public:
  explicit TDIB(TPixelFormat format) : dibFormat_(format) {}

  TPixelFormat DIBFormat() const { return dibFormat_; }
  // The pixels of one row, leftmost first.
  virtual std::uint8_t* RowPointer(int row) = 0;

 private:
  TPixelFormat dibFormat_;
};

class TDIBReader final : public TDIB {
 public:
  // Converts the bitmap itself to format first; its rows are then answered
  // where they are.
  TDIBReader(TBitmap& bitmap, TPixelFormat format);
  // Leaves the bitmap as it is. Rows already stored in format are read where
  // they are; rows of another format are converted one at a time, so a large
  // picture is never copied whole (a palette format is the exception: its
  // colour matching needs the whole picture, which is then converted aside).
  TDIBReader(const TBitmap& bitmap, TPixelFormat format);
  ~TDIBReader() override;

  const TBitmap& SourceBitmap() const { return *source_; }
  int Width() const { return source_->GetWidth(); }
  int Height() const { return source_->GetHeight(); }

  // A writable row: the bitmap's own after the converting constructor,
  // otherwise the reader's copy, valid until the next call. Fails like the
  // bitmap's ScanLine outside 0 .. height - 1.
  std::uint8_t* RowPointer(int row) override;
  // A row to read, valid until the next call; never a copy where the bitmap
  // holds the row in format already.
  const std::uint8_t* ReadRow(int row);

 private:
  // The bitmap itself when it may be converted; nullptr for a const one.
  TBitmap* owned_ = nullptr;
  const TBitmap* source_;
  // A const bitmap of a palette format converted whole into format.
  std::unique_ptr<TBitmap> converted_;
  // Whether a const bitmap's rows are converted into row_ when read.
  bool convertsRows_ = false;
  // The row a const bitmap's row is converted or copied into.
  std::vector<std::uint8_t> row_;
  std::vector<std::uint32_t> scratch_;
  std::vector<int> columns_;
};

class TDIBWriter final : public TDIB {
 public:
  // format must be pf8bit or pf24bit ("Unsupported PixelFormat"), width and
  // height positive ("Invalid image dimensions"). Allocates nothing yet.
  TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette);
  TBitmap& DestBitmap() const { return *destBitmap_; }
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

  TBitmap* destBitmap_;
  // The picture being built: stands for the DIB's info block and pixel memory.
  std::unique_ptr<TBitmap> pixels_;
  HPALETTE sourcePalette_;
  int dibWidth_;
  int dibHeight_;
  int colorsImportant_ = 0;
};

}  // namespace pixolo
