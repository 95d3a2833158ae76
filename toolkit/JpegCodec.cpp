#include "toolkit/JpegCodec.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "toolkit/Bitmap.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"

// libjpeg reports errors by calling error_exit, which by default ends the
// process. Ours jumps back with longjmp to the step that called libjpeg. Each
// step below is a small function whose locals have no destructors, so the
// jump skips nothing that needed cleaning up; the objects that own memory
// (the libjpeg object, buffers, the bitmap) live in the callers' frames, which
// a jump never leaves.

namespace pixolo {

namespace {

constexpr int kFailed = -1;  // a step's result when libjpeg raised (the code is in the error manager)

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool tooManyScans;  // set by WatchScans before it jumps
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(manager->jump, 1);
}

void OutputMessage(j_common_ptr) {}  // warnings are not shown anywhere

void InstallErrorManager(ErrorManager& manager) {
  jpeg_std_error(&manager.pub);
  manager.pub.error_exit = ErrorExit;
  manager.pub.output_message = OutputMessage;
  manager.tooManyScans = false;
}

[[noreturn]] void RaiseJpegError(const ErrorManager& manager) {
  if (manager.tooManyScans) throw EJPEG(FailureKind::JPEGTooManyScans, msg::SJPEGTooManyScans);
  // libjpeg has no temporary files: working memory past max_memory_to_use
  // (the picture's budget) fails as a missing backing store.
  const int code = manager.pub.msg_code;
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) throw EOutOfMemory();
  // The number alone tells a user nothing: libjpeg-turbo's own words follow.
  // format_message reads only the error manager of the object it is given.
  jpeg_common_struct owner{};
  owner.err = const_cast<jpeg_error_mgr*>(&manager.pub);
  char words[JMSG_LENGTH_MAX] = {};
  manager.pub.format_message(&owner, words);
  throw EJPEG(Format(msg::SJPEGError, code) + Format(msg::SJPEGErrorWords, words));
}

// Scans are limited by number and by the work they add up to. A scan costs
// the decoder a visit of every block of its components, and in each block a
// test of every coefficient of its band (refinement scans test them all even
// where the data says nothing). Measured on libjpeg-turbo 2.1, a block visit
// costs about as much as 8 coefficient tests (5.5 ns against 0.6 ns).
constexpr std::int64_t kBlockVisitWork = 8;
constexpr int kCoefficientsPerBlock = 64;
// libjpeg's own progressive script does about 3 passes' work (every
// coefficient of every block 3 times over); 8 leave room for encoders that
// refine further and keep the scans of a hostile file cheaper than decoding
// a real picture of the size it declares. Pictures of up to about 460000
// blocks (29 megapixels of grey) are limited only by the number of scans:
// their work is at most kMinScanWork (about 0.2 s).
constexpr std::int64_t kMaxScanPasses = 8;
constexpr std::int64_t kMinScanWork = std::int64_t{1} << 28;

std::int64_t BlocksOf(const jpeg_component_info& component) {
  return std::int64_t{component.width_in_blocks} * component.height_in_blocks;
}

std::int64_t ScanWork(const jpeg_decompress_struct& cinfo) {
  std::int64_t blocks = 0;
  for (int i = 0; i < cinfo.comps_in_scan; ++i) blocks += BlocksOf(*cinfo.cur_comp_info[i]);
  return blocks * (kBlockVisitWork + cinfo.Se - cinfo.Ss + 1);
}

std::int64_t MaxScanWork(const jpeg_decompress_struct& cinfo) {
  std::int64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) blocks += BlocksOf(cinfo.comp_info[i]);
  return std::max(kMinScanWork, blocks * (kBlockVisitWork + kCoefficientsPerBlock) * kMaxScanPasses);
}

struct ScanWatch {
  jpeg_progress_mgr pub;
  int scansSeen;
  std::int64_t work;
};

// libjpeg calls its progress monitor before it takes in each iMCU row or
// marker, so a scan is weighed as soon as its header is read, before its
// data costs anything.
void WatchScans(j_common_ptr common) {
  const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
  auto& watch = *reinterpret_cast<ScanWatch*>(common->progress);
  if (cinfo.input_scan_number == watch.scansSeen) return;
  watch.scansSeen = cinfo.input_scan_number;
  watch.work += ScanWork(cinfo);
  if (watch.scansSeen <= kJpegMaxScans && watch.work <= MaxScanWork(cinfo)) return;
  reinterpret_cast<ErrorManager*>(common->err)->tooManyScans = true;
  ErrorExit(common);
}

// --- decoding --------------------------------------------------------------------------

struct Decompressor {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  ScanWatch scans{};
  bool created = false;

  Decompressor() = default;
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

int ReadHeader(Decompressor& d, const std::uint8_t* data, std::size_t size) {
  d.cinfo.err = &d.errors.pub;
  InstallErrorManager(d.errors);
  if (setjmp(d.errors.jump) != 0) return kFailed;
  d.created = true;  // jpeg_destroy copes with a half-made object
  jpeg_create_decompress(&d.cinfo);
  d.scans.pub.progress_monitor = WatchScans;
  d.cinfo.progress = &d.scans.pub;
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  return 0;
}

int StartDecompress(Decompressor& d) {
  if (setjmp(d.errors.jump) != 0) return kFailed;
  jpeg_start_decompress(&d.cinfo);
  return 0;
}

bool IsCmyk(const jpeg_decompress_struct& cinfo) {
  return cinfo.out_color_space == JCS_CMYK;
}

// One CMYK row (4 bytes a pixel) into B, G, R. Adobe's files hold the inks inverted.
void CmykToBgr(const std::uint8_t* in, std::uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    const int c = inverted ? in[0] : 255 - in[0], m = inverted ? in[1] : 255 - in[1];
    const int y = inverted ? in[2] : 255 - in[2], k = inverted ? in[3] : 255 - in[3];
    out[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
  }
}

// Reads every scan line into the bitmap's rows (first row at base, stride
// apart); a CMYK file goes through cmykRow and is converted.
int ReadScanlines(Decompressor& d, std::uint8_t* base, std::ptrdiff_t stride, std::uint8_t* cmykRow) {
  if (setjmp(d.errors.jump) != 0) return kFailed;
  jpeg_decompress_struct& cinfo = d.cinfo;
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* target = base + stride * static_cast<std::ptrdiff_t>(cinfo.output_scanline);
    JSAMPROW row = cmykRow != nullptr ? cmykRow : target;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    if (cmykRow != nullptr) CmykToBgr(cmykRow, target, cinfo.output_width, cinfo.saw_Adobe_marker != 0);
  }
  jpeg_finish_decompress(&cinfo);
  return 0;
}

HPALETTE QuantisedPalette(const jpeg_decompress_struct& cinfo) {
  std::vector<TPaletteEntry> entries(static_cast<std::size_t>(cinfo.actual_number_of_colors));
  const bool grey = cinfo.out_color_components == 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JSAMPLE v = cinfo.colormap[0][i];
    entries[i] =
        grey ? TPaletteEntry{v, v, v, 0} : TPaletteEntry{v, cinfo.colormap[1][i], cinfo.colormap[2][i], 0};
  }
  return CreatePalette(entries);
}

// The bitmap and libjpeg's working memory share the pixel budget: the
// bitmap's bytes are checked here, before anything is decoded, and libjpeg
// gets the rest. Its large buffers (a progressive file's coefficients, the
// whole picture for two-pass quantising) are sized from the declared
// dimensions when decoding starts, so a small file that declares a huge
// picture fails there and not after filling gigabytes.
void LimitMemory(jpeg_decompress_struct& cinfo, int bits) {
  const std::int64_t budget = TBitmap::MaxPixelBytes();
  if (cinfo.image_width > INT32_MAX || cinfo.image_height > INT32_MAX) throw EOutOfMemory();
  const std::int64_t bitmapBytes =
      TBitmap::PixelBytesFor(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), bits);
  if (bitmapBytes > budget) throw EOutOfMemory();
  // 0 would mean no limit at all to libjpeg.
  cinfo.mem->max_memory_to_use =
      static_cast<long>(std::clamp<std::int64_t>(budget - bitmapBytes, 1, LONG_MAX));
}

// --- encoding --------------------------------------------------------------------------

struct Compressor {
  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  bool created = false;
  unsigned char* buffer = nullptr;  // jpeg_mem_dest's output, malloc'ed by libjpeg
  unsigned long size = 0;

  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

int StartCompress(Compressor& c, int width, int height, int quality) {
  c.cinfo.err = &c.errors.pub;
  InstallErrorManager(c.errors);
  if (setjmp(c.errors.jump) != 0) return kFailed;
  c.created = true;
  jpeg_create_compress(&c.cinfo);
  jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
  c.cinfo.image_width = static_cast<JDIMENSION>(width);
  c.cinfo.image_height = static_cast<JDIMENSION>(height);
  c.cinfo.input_components = 3;
  c.cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  jpeg_start_compress(&c.cinfo, TRUE);
  return 0;
}

int WriteScanline(Compressor& c, std::uint8_t* row) {
  if (setjmp(c.errors.jump) != 0) return kFailed;
  JSAMPROW rows[1] = {row};
  jpeg_write_scanlines(&c.cinfo, rows, 1);
  return 0;
}

int FinishCompress(Compressor& c) {
  if (setjmp(c.errors.jump) != 0) return kFailed;
  jpeg_finish_compress(&c.cinfo);
  return 0;
}

}  // namespace

void DecodeJpeg(std::span<const std::uint8_t> data, bool eightBit, TBitmap& bitmap) {
  Decompressor d;
  if (ReadHeader(d, data.data(), data.size()) != 0) RaiseJpegError(d.errors);
  jpeg_decompress_struct& cinfo = d.cinfo;

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg cannot turn CMYK into RGB, so such files come out as CMYK and are
  // converted here; on a palette display they are then reduced like any 24-bit picture.
  // A grey picture quantised in grey keeps every grey level it has.
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : !eightBit ? JCS_EXT_BGR : grey ? JCS_GRAYSCALE : JCS_RGB;
  const bool quantise = eightBit && !cmyk;
  if (quantise) {
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 256;
  }
  LimitMemory(cinfo, quantise ? 8 : 24);
  if (StartDecompress(d) != 0) RaiseJpegError(d.errors);

  TBitmap fresh;
  fresh.Recreate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                 quantise ? TPixelFormat::pf8bit : TPixelFormat::pf24bit,
                 quantise ? QuantisedPalette(cinfo) : nullptr);
  std::vector<std::uint8_t> cmykRow(IsCmyk(cinfo) ? static_cast<std::size_t>(cinfo.output_width) * 4 : 0);
  std::uint8_t* base = fresh.ScanLine(0);
  const std::ptrdiff_t stride = fresh.Stride();
  if (ReadScanlines(d, base, stride, cmykRow.empty() ? nullptr : cmykRow.data()) != 0)
    RaiseJpegError(d.errors);
  if (cmyk && eightBit) fresh.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.TakeOver(fresh);
}

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality) {
  if (bitmap.Empty()) return {};
  Compressor c;
  if (StartCompress(c, bitmap.Width(), bitmap.Height(), std::clamp(quality, 1, 100)) != 0)
    RaiseJpegError(c.errors);
  const int width = bitmap.Width();
  std::vector<int> xs(static_cast<std::size_t>(width));
  std::iota(xs.begin(), xs.end(), 0);
  std::vector<std::uint32_t> colors(xs.size());
  std::vector<std::uint8_t> row(xs.size() * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    pixels::ReadBGRX(bitmap.StorageFormat(), bitmap.ScanLine(y), xs.data(), width,
                     bitmap.ColorTableBGRX().data(), colors.data());
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(colors[x]);
      row[3 * x + 1] = static_cast<std::uint8_t>(colors[x] >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(colors[x] >> 16);
    }
    if (WriteScanline(c, row.data()) != 0) RaiseJpegError(c.errors);
  }
  if (FinishCompress(c) != 0) RaiseJpegError(c.errors);
  return std::vector<std::uint8_t>(c.buffer, c.buffer + c.size);
}

}  // namespace pixolo
