/*
 * Reads the orientation from a JPEG's EXIF data and rearranges the pixels to match. ShowUpright
 * drives it: ExifOrientation yields a value from 1 to 8, Upright prepares a destination of the
 * right format and size, and Reorient copies the pixels to where Mapping places them. Missing or
 * unusable EXIF data counts as upright, which leaves the picture alone.
 */
#include "viewer/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <cstring>

#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Picture.h"

namespace pixolo {

namespace {

constexpr int kUpright = 1;
constexpr int kLastOrientation = 8;

// Releases libexif's data however reading ends.
struct ExifDataRelease {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Orientations 5 to 8 turn rows into columns, so the destination's width is the source's height.
bool SwapsAxes(int orientation) {
  return orientation >= 5;
}

// Where the pixel (x, y) of a width x height picture goes.
struct Mapping {
  int orientation, width, height;
  // Coordinates count from the top left. For orientation 6 and a 4 x 2 picture, pixel (0, 0) has
  // bottom = 1 and goes to (1, 0), the top right corner of the 2 x 4 result.
  void Place(int x, int y, int& toX, int& toY) const {
    const int right = width - 1 - x;
    const int bottom = height - 1 - y;
    switch (orientation) {
      case 2:
        toX = right, toY = y;
        break;
      case 3:
        toX = right, toY = bottom;
        break;
      case 4:
        toX = x, toY = bottom;
        break;
      case 5:
        toX = y, toY = x;
        break;
      case 6:
        toX = bottom, toY = x;
        break;
      case 7:
        toX = bottom, toY = right;
        break;
      case 8:
        toX = y, toY = right;
        break;
      default:
        toX = x, toY = y;
        break;
    }
  }
};

void Reorient(const TBitmap& source, TBitmap& dest, int orientation) {
  const std::ptrdiff_t bytes = source.BitCount() / 8;
  const Mapping mapping{orientation, source.Width(), source.Height()};
  std::uint8_t* const destTop = dest.ScanLine(0);
  const std::ptrdiff_t destStride = dest.Stride();
  for (int y = 0; y < source.Height(); ++y) {
    // A source row runs along a straight line of the destination: where it
    // starts and how far one pixel moves.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    mapping.Place(0, y, x0, y0);
    // Only the difference from the first point matters, so this also works for a picture one pixel
    // wide, where x = 1 lies outside.
    mapping.Place(1, y, x1, y1);
    // The step can be negative or span rows: orientation 2 gives -bytes, orientation 6 gives one
    // whole destStride.
    const std::ptrdiff_t step = (y1 - y0) * destStride + (x1 - x0) * bytes;
    std::uint8_t* to = destTop + y0 * destStride + x0 * bytes;
    const std::uint8_t* from = source.ScanLine(y);
    for (int x = 0; x < source.Width(); ++x, from += bytes, to += step)
      std::memcpy(to, from, static_cast<std::size_t>(bytes));
  }
  dest.PixelsChanged();
}

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> jpegFile) {
  if (jpegFile.empty()) return kUpright;
  const std::unique_ptr<ExifData, ExifDataRelease> data(
      exif_data_new_from_data(jpegFile.data(), static_cast<unsigned int>(jpegFile.size())));
  if (data == nullptr) return kUpright;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // The value is read as a two-byte number below, so an entry of another type or a shorter one is
  // refused first.
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
    return kUpright;
  // EXIF data may be stored in either byte order, and the file's own order decides how the two
  // bytes are read.
  const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return orientation >= kUpright && orientation <= kLastOrientation ? orientation : kUpright;
}

std::unique_ptr<TBitmap> Upright(const TBitmap& bitmap, int orientation) {
  auto dest = std::make_unique<TBitmap>();
  // Assigning first gives dest the format and colours of the source; Reorient then only has to
  // place pixels.
  dest->Assign(&bitmap);
  if (orientation <= kUpright || orientation > kLastOrientation || bitmap.Empty()) return dest;
  // Whole bytes per pixel: 8, 24 or 32 bits; anything else goes through 32.
  std::unique_ptr<TBitmap> converted;
  const TBitmap* source = &bitmap;
  if (bitmap.BitCount() != 8 && bitmap.BitCount() != 24 && bitmap.BitCount() != 32) {
    dest->SetPixelFormat(TPixelFormat::pf32bit);
    // Reorient needs a source apart from its destination, since writing in place would overwrite
    // pixels not yet read.
    converted = std::make_unique<TBitmap>();
    converted->Assign(dest.get());
    source = converted.get();
  }
  if (SwapsAxes(orientation)) {
    dest->SetSize(0, 0);
    dest->SetSize(source->Height(), source->Width());
  }
  Reorient(*source, *dest, orientation);
  return dest;
}

void ShowUpright(TPicture& picture) {
  auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
  if (jpeg == nullptr) return;
  const int orientation = ExifOrientation(jpeg->Data());
  if (orientation == kUpright) return;
  const auto upright = Upright(jpeg->Bitmap(), orientation);
  jpeg->Assign(upright.get());
}

}  // namespace pixolo
