// Windows BMP files: reading every common kind into a TBitmap, and writing a
// bitmap in its own format.
//
// Read: the core (12-byte) header and the info header with its later forms
// (40, 52, 56, 64, 108 = V4, 124 = V5 bytes); 1, 4, 8, 16, 24 and 32 bits per
// pixel; uncompressed, RLE8, RLE4 and bit fields; rows bottom-up (positive
// height) or top-down (negative height). The bitmap keeps the file's format:
// 1, 4 and 8 bits keep their colour table, 16 bits 5-6-5 become pf16bit,
// 5-5-5 pf15bit, 24 bits pf24bit, 32 bits pf32bit; bit fields of any other
// layout are widened to pf32bit (narrow channels by repeating their bits).
// Alpha is not kept: 32-bit pixels get X = 0xFF.
//
// A file that lies (sizes past its end, zero dimensions, more than 256
// colours, RLE runs that leave the bitmap, missing pixel data) raises
// EInvalidGraphic with the invalid-bitmap text or EReadError; dimensions whose
// pixels pass the budget of TBitmap::MaxPixelBytes raise EOutOfMemory before
// anything is allocated. On failure the bitmap is left as it was.
//
// Write: a 14-byte file header, the 40-byte info header, the colour table for
// 8 bits and fewer, the rows bottom-up. 15-bit pixels are written as plain
// 16-bit RGB (which is 5-5-5), 16-bit as bit fields 5-6-5.
//
// WriteBmp24 writes any bitmap as a 24-bit file, converting a row at a time:
// no second copy of the picture is made however large it is.
#pragma once

#include <cstdint>

namespace pixolo {

class TBitmap;
class TStream;

// Reads from the stream's position.
void ReadBmp(TStream& stream, TBitmap& bitmap);
void WriteBmp(TStream& stream, const TBitmap& bitmap);
void WriteBmp24(TStream& stream, const TBitmap& bitmap);
// The same in pieces, for a picture drawn band by band: the headers of a
// width x height file, then bands from the bottom up, each band's first rows
// (bottom-up within it as well).
void WriteBmp24Header(TStream& stream, int width, int height);
void WriteBmp24Rows(TStream& stream, const TBitmap& band, int rows);
// The length of the file WriteBmp24 writes for a bitmap of this size.
std::int64_t Bmp24FileBytes(int width, int height);

}  // namespace pixolo
