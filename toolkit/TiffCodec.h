// TIFF files on libtiff: the first page of a file, for the TIFF picture class.
//
// Every kind libtiff's RGBA reading takes is read: grey (either way round),
// RGB, palette, YCbCr and separated planes, 1 to 16 bits per sample, strips
// or tiles, any orientation (the picture comes out upright, first row at the
// top). The result is a pf32bit bitmap; 16-bit samples are taken to the
// nearest 8-bit value. An alpha channel becomes the bitmap's explicit mask: a
// pixel whose alpha is below half (128 of 255) is transparent, and the bitmap
// is made transparent. The colours of visible pixels are those the file
// means, with any premultiplied alpha divided out again.
//
// The size from the first page's header is checked against
// TBitmap::MaxPixelBytes before anything is decoded (EOutOfMemory). libtiff's
// errors and warnings never reach stderr: warnings are dropped, and an error
// makes the whole file fail with EInvalidGraphic and the TIFF text. On failure
// the bitmap is left as it was.
//
// Encoding writes one page of 8-bit RGB (RGBA with unassociated alpha, 0
// where the mask hides a pixel, for a transparent bitmap with an explicit
// mask), Deflate-compressed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixolo {

class TBitmap;

// True when data starts with a TIFF header (either byte order; classic or BigTIFF).
bool IsTiff(std::span<const std::uint8_t> data);

void DecodeTiff(std::span<const std::uint8_t> data, TBitmap& bitmap);

std::vector<std::uint8_t> EncodeTiff(const TBitmap& bitmap);

}  // namespace pixolo
