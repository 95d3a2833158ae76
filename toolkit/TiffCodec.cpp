#include "toolkit/TiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "toolkit/Bitmap.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"

// libtiff reads and writes through the procedures below, on memory of ours.
// It reports through handlers of the open file, never through the process's
// global ones: ours drop warnings and note errors, and answer that they
// handled the report, so nothing is printed. No C++ exception passes through
// libtiff's frames: the procedures catch what they could raise.

namespace pixolo {

namespace {

constexpr unsigned kFull = 255;

[[noreturn]] void Invalid() {
  throw EInvalidGraphic(FailureKind::InvalidTIFF, msg::SInvalidTIFF);
}

// The file libtiff sees: the bytes read, or the bytes being written.
struct TMemoryFile {
  std::span<const std::uint8_t> input;
  std::vector<std::uint8_t>* output = nullptr;
  std::uint64_t position = 0;
  bool failed = false;  // libtiff reported an error

  const std::uint8_t* Bytes() const { return output != nullptr ? output->data() : input.data(); }
  std::uint64_t Size() const { return output != nullptr ? output->size() : input.size(); }
};

TMemoryFile& FileOf(thandle_t handle) {
  return *static_cast<TMemoryFile*>(handle);
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
  TMemoryFile& file = FileOf(handle);
  if (count <= 0 || file.position >= file.Size()) return 0;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), file.Size() - file.position);
  std::memcpy(buffer, file.Bytes() + file.position, n);
  file.position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count) {
  TMemoryFile& file = FileOf(handle);
  if (file.output == nullptr || count < 0) return -1;
  const std::uint64_t end = file.position + static_cast<std::uint64_t>(count);
  try {
    if (end > file.output->size()) file.output->resize(end);
  } catch (const std::exception&) {
    return -1;
  }
  std::memcpy(file.output->data() + file.position, buffer, static_cast<std::size_t>(count));
  file.position = end;
  return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TMemoryFile& file = FileOf(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = file.Size();
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  file.position = base + offset;
  return file.position;
}

int CloseProc(thandle_t) {
  return 0;
}

toff_t SizeProc(thandle_t handle) {
  return FileOf(handle).Size();
}

// A file being read is memory already: libtiff takes its strips from it directly.
int MapProc(thandle_t handle, void** base, toff_t* size) {
  TMemoryFile& file = FileOf(handle);
  if (file.output != nullptr) return 0;
  *base = const_cast<std::uint8_t*>(file.input.data());
  *size = file.input.size();
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

int NoteError(TIFF*, void* user, const char*, const char*, va_list) {
  static_cast<TMemoryFile*>(user)->failed = true;
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Opens file for mode ("r" or "w"); nullptr when libtiff will not.
TiffHandle Open(TMemoryFile& file, const char* mode) {
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (options == nullptr) throw EOutOfMemory();
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), NoteError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, &file);
  // libtiff's own buffers (strips, tiles, tables) stay within a bitmap's limit.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(TBitmap::MaxPixelBytes()));
  return TiffHandle(TIFFClientOpenExt("memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc,
                                      SizeProc, MapProc, UnmapProc, options.get()));
}

// --- decoding ----------------------------------------------------------------------------

struct RgbaImageEnd {
  void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// Whether libtiff hands the colours multiplied by alpha: a file's associated
// alpha is so already, and libtiff multiplies unassociated alpha in for
// colour pictures, though not for grey ones.
bool Premultiplied(const TIFFRGBAImage& image) {
  if (image.alpha == EXTRASAMPLE_ASSOCALPHA) return true;
  const bool grey =
      image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE;
  return image.alpha == EXTRASAMPLE_UNASSALPHA && !grey;
}

// libtiff's rows are R, G, B, A bytes; the bitmap's are B, G, R, X. Colours
// multiplied by alpha get it divided out again where the pixel is visible.
// Eight pixels make one mask byte (1 = transparent).
bool ConvertRows(TBitmap& bitmap, TBitmap& mask, bool alpha, bool premultiplied) {
  bool any = false;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    any |= pixels::SplitMaskRow(mask.ScanLine(y), bitmap.Width(), [&](int x) {
      std::uint8_t* pixel = row + 4 * x;
      const unsigned a = pixel[3];
      unsigned r = pixel[0];
      unsigned g = pixel[1];
      unsigned b = pixel[2];
      if (premultiplied && a >= pixels::kOpaqueFrom && a < kFull) {
        r = std::min(kFull, (r * kFull + a / 2) / a);
        g = std::min(kFull, (g * kFull + a / 2) / a);
        b = std::min(kFull, (b * kFull + a / 2) / a);
      }
      pixel[0] = static_cast<std::uint8_t>(b);
      pixel[1] = static_cast<std::uint8_t>(g);
      pixel[2] = static_cast<std::uint8_t>(r);
      pixel[3] = static_cast<std::uint8_t>(kFull);
      return alpha && a < pixels::kOpaqueFrom;
    });
  }
  return any || alpha;
}

// The first page's size from its header, checked before anything is decoded.
void CheckSize(TIFF* tiff, int& width, int& height) {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) != 1 ||
      w == 0 || h == 0)
    Invalid();
  if (w > INT_MAX || h > INT_MAX) throw EOutOfMemory();
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  TBitmap::CheckPixelBytes(width, height, 32);
}

}  // namespace

bool IsTiff(std::span<const std::uint8_t> data) {
  if (data.size() < 4) return false;
  const bool little = data[0] == 'I' && data[1] == 'I' && data[3] == 0 && (data[2] == 42 || data[2] == 43);
  const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
  return little || big;
}

void DecodeTiff(std::span<const std::uint8_t> data, TBitmap& bitmap) {
  if (!IsTiff(data)) Invalid();
  TMemoryFile file{data};
  const TiffHandle tiff = Open(file, "r");
  if (tiff == nullptr || file.failed) Invalid();
  int width = 0;
  int height = 0;
  CheckSize(tiff.get(), width, height);
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff.get(), message) != 1) Invalid();
  TIFFRGBAImage image{};
  if (TIFFRGBAImageBegin(&image, tiff.get(), 1, message) != 1) Invalid();
  const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;

  TBitmap fresh;
  fresh.Recreate(width, height, TPixelFormat::pf32bit, nullptr);
  // A 32-bit bitmap's rows follow each other without padding, as libtiff's raster does.
  auto* raster = reinterpret_cast<std::uint32_t*>(fresh.ScanLine(0));
  if (TIFFRGBAImageGet(&image, raster, static_cast<std::uint32_t>(width),
                       static_cast<std::uint32_t>(height)) != 1 ||
      file.failed)
    Invalid();
  auto mask = std::make_unique<TBitmap>();
  mask->Recreate(width, height, TPixelFormat::pf1bit, nullptr);
  const bool masked = ConvertRows(fresh, *mask, image.alpha != 0, Premultiplied(image));
  if (masked) fresh.SetTransparencyMask(std::move(mask));
  bitmap.TakeOver(fresh);
  bitmap.SetTransparent(masked);
}

// --- encoding ----------------------------------------------------------------------------

namespace {

void Check(int result) {
  if (result != 1) throw EOutOfMemory();
}

void WriteFields(TIFF* tiff, const TBitmap& bitmap, bool alpha) {
  Check(TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(bitmap.Width())));
  Check(TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(bitmap.Height())));
  Check(TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8));
  Check(TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3));
  Check(TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB));
  Check(TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG));
  Check(TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
  Check(TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE));
  Check(TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)));
  if (alpha) {
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    Check(TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra));
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeTiff(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  std::vector<std::uint8_t> out;
  TMemoryFile file{{}, &out};
  TiffHandle tiff = Open(file, "w");
  if (tiff == nullptr) throw EOutOfMemory();
  const TBitmap* mask = bitmap.Transparent() ? bitmap.TransparencyMask() : nullptr;
  WriteFields(tiff.get(), bitmap, mask != nullptr);
  const int width = bitmap.Width();
  const int channels = mask != nullptr ? 4 : 3;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* maskRow = mask != nullptr ? mask->ScanLine(y) : nullptr;
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = &row[static_cast<std::size_t>(x) * channels];
      const TColor c = bitmap.PixelColor(x, y);
      pixel[0] = GetRValue(c);
      pixel[1] = GetGValue(c);
      pixel[2] = GetBValue(c);
      if (maskRow != nullptr) pixel[3] = (maskRow[x >> 3] >> (7 - (x & 7)) & 1) != 0 ? 0 : kFull;
    }
    if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<std::uint32_t>(y), 0) != 1)
      throw EOutOfMemory();
  }
  // Closing writes the directory.
  tiff.reset();
  if (file.failed) throw EOutOfMemory();
  return out;
}

}  // namespace pixolo
