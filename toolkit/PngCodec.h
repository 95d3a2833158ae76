// PNG files on libpng, for the PNG picture class and the PNG entries of icons.
//
// Decoding keeps the file's kind of pixels:
//   palette of 1, 4 or 8 bits    pf1bit, pf4bit, pf8bit with the file's colour table
//   palette of 2 bits            pf4bit (the indexes widened), the file's colour table
//   grey of any depth            pf8bit with a 256-level grey table (1, 2, 4 bits scaled up)
//   RGB                          pf24bit
// 16-bit samples are scaled to 8 bits with rounding. Interlaced files load
// like any other. Transparency - an alpha channel (grey or RGB), tRNS alpha
// for palette entries, or a tRNS transparent grey or RGB value - becomes the
// bitmap's explicit mask: a pixel whose alpha is below half (128 of 255) is
// transparent, and the bitmap is made transparent. The colour channels keep
// the colour the file stores for transparent pixels (alpha is not multiplied
// in), so a picture drawn opaque shows what the file holds. Gamma, colour
// profiles and text chunks are not applied or kept.
//
// A damaged file (bad signature or checksum of a critical chunk, invalid
// header, missing image data, a file cut short before the last pixel row)
// raises EInvalidGraphic with the PNG text; sizes whose pixels pass
// TBitmap::MaxPixelBytes raise EOutOfMemory once the header is read, before
// any pixel memory is allocated. On failure the bitmap is left as it was.
//
// Encoding writes 1-, 4- and 8-bit bitmaps as palette PNGs of that depth, a
// bitmap with an explicit mask that is drawn transparently as 8-bit RGBA
// (alpha 0 where the mask is set), and everything else as 8-bit RGB.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixolo {

class TBitmap;

// True when data starts with the PNG signature.
bool IsPng(std::span<const std::uint8_t> data);

void DecodePng(std::span<const std::uint8_t> data, TBitmap& bitmap);

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);

}  // namespace pixolo
