// Windows icon files (.ico): reading the largest picture of the file.
//
// An icon file is a directory of entries, each a picture of its own size and
// depth: a BMP entry (an info header with the height doubled, a colour table
// for 8 bits and fewer, the colour rows bottom-up, then the 1-bit AND mask
// rows bottom-up) of 1, 4, 8, 24 or 32 bits, or a PNG file. The entry with the
// largest area, then the most bits per pixel, is read (the first of equals);
// the size and depth come from the entry's own header, since the directory's
// bytes cannot say 256 and are often left 0.
//
// The result is a bitmap in the entry's format (1/4/8 bits with the entry's
// colour table, 24 or 32 bits; a PNG entry as PngCodec.h reads it) with an
// explicit mask, bit 1 = transparent: the AND mask; for 32-bit entries the
// alpha channel (below half is transparent) unless every alpha byte is 0,
// which is how older icons leave alpha unused and then the AND mask holds; for
// PNG entries their alpha, or all opaque. A 32-bit entry whose alpha is used
// may leave out its AND mask. Colours are kept as stored, also under
// transparent pixels.
//
// A file that lies - a directory longer than the file, entries past its end or
// overlapping the directory, entry headers that do not fit their entry,
// unknown depths or compressions, pixel rows that do not fit - raises
// EInvalidGraphic with the icon text, as does a damaged PNG entry, before
// anything is allocated for pixels; sizes whose pixels pass the budget of
// TBitmap::MaxPixelBytes raise EOutOfMemory. On failure the bitmap is left as
// it was.
#pragma once

#include <cstdint>
#include <span>

namespace pixolo {

class TBitmap;

void ReadIcon(std::span<const std::uint8_t> file, TBitmap& picture);

}  // namespace pixolo
