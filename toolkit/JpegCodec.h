// JPEG decoding and encoding on libjpeg-turbo, for the JPEG picture class.
//
// Decoding uses libjpeg's defaults (full size, islow DCT, fancy upsampling,
// no progressive display) and gives 24-bit pixels, or with eightBit 8-bit
// pixels quantised by libjpeg (two passes, Floyd-Steinberg, 256 colours) with
// that colour map as the bitmap's colour table. Greyscale, progressive and
// CMYK/YCCK files load (CMYK becomes RGB; Adobe files store it inverted).
// Warnings (such as a file that ends early) are not errors: the picture shows
// what arrived, grey below it. Errors raise EJPEG "JPEG error #N" with
// libjpeg's message code; libjpeg's own error exit, which would end the
// process, never runs. Pixels and libjpeg's working memory together are held
// to TBitmap::MaxPixelBytes (EOutOfMemory, before any scan is decoded). A file
// of more than kJpegMaxScans scans, or of scans that together would pass over
// the picture many more times than any encoder's do, raises EJPEG with
// SJPEGTooManyScans as soon as the scan that passes the limit begins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixolo {

class TBitmap;

// Real encoders write a handful of scans (libjpeg's progressive script has
// 10), but a progressive file may hold thousands of tiny ones ("EOB runs" of
// a few bytes each), and every scan costs the decoder a pass over all blocks
// of its components: minutes of work for a file of a few hundred kilobytes.
// libjpeg-turbo's own guard (djpeg -maxscans) counts the scans as they arrive.
// On a large picture even this many scans would take long, so their work is
// limited as well (JpegCodec.cpp).
inline constexpr int kJpegMaxScans = 1000;

// On failure bitmap is left as it was.
void DecodeJpeg(std::span<const std::uint8_t> data, bool eightBit, TBitmap& bitmap);

// Compresses the bitmap (any format) as a baseline colour JPEG of the quality (1..100).
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);

}  // namespace pixolo
