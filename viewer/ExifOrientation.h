// Pictures from cameras shown upright: the EXIF orientation a camera writes
// into a JPEG (read with libexif) and the turn or mirror that undoes it.
//
// Orientation values (EXIF 2.3, tag 0x0112): 1 upright, 2 mirrored left to
// right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the
// main diagonal, 6 to be turned a quarter clockwise, 7 mirrored along the
// other diagonal, 8 to be turned a quarter anticlockwise.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace pixolo {

class TBitmap;
class TPicture;

// The orientation in a JPEG file's EXIF data; 1 when there is none or it is
// outside 1 to 8.
int ExifOrientation(std::span<const std::uint8_t> jpegFile);

// The bitmap as it is to be seen: turned and mirrored by orientation (5 to 8
// swap width and height). Pixel format and colours stay.
std::unique_ptr<TBitmap> Upright(const TBitmap& bitmap, int orientation);

// A JPEG picture whose EXIF data asks for it is replaced by its upright
// picture (still a JPEG picture). Anything else stays as it is.
void ShowUpright(TPicture& picture);

}  // namespace pixolo
