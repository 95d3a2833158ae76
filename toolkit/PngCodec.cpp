#include "toolkit/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>

#include "toolkit/Bitmap.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"

// libpng reports errors through an error function that must not return. Ours
// jumps back with longjmp to the step that called libpng. Each step below is a
// small function whose locals have no destructors, so the jump skips nothing
// that needed cleaning up; the objects that own memory (the libpng structs,
// buffers, bitmaps) live in the callers' frames, which a jump never leaves.
// No C++ exception is ever thrown through libpng's frames.

namespace pixolo {

namespace {

constexpr int kFailed = -1;  // a step's result when libpng raised
constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// libpng's own guards against files that ask for much memory outside the
// pixels: ancillary chunks are capped in size and number, and the chunks this
// reader has no use for (text, profiles, suggested palettes) are skipped unread.
constexpr png_alloc_size_t kChunkMemoryLimit = 8'000'000;
constexpr png_uint_32 kChunkCountLimit = 1000;
constexpr png_byte kSkippedChunks[] = {'i', 'C', 'C', 'P', 0, 'i', 'T', 'X', 't', 0, 't', 'E', 'X', 't', 0,
                                       'z', 'T', 'X', 't', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0};

[[noreturn]] void Invalid() {
  throw EInvalidGraphic(FailureKind::InvalidPNG, msg::SInvalidPNG);
}

struct ErrorJump {
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(png_structp png, png_const_charp) {
  std::longjmp(static_cast<ErrorJump*>(png_get_error_ptr(png))->jump, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// --- decoding --------------------------------------------------------------------------

struct Decoder : ErrorJump {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
  int passes = 1;

  explicit Decoder(std::span<const std::uint8_t> bytes) : data(bytes) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, static_cast<ErrorJump*>(this), ErrorExit,
                                 IgnoreWarning);
    if (png != nullptr) info = png_create_info_struct(png);
    if (info == nullptr) {
      png_destroy_read_struct(&png, nullptr, nullptr);
      throw EOutOfMemory();
    }
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
};

void ReadData(png_structp png, png_bytep out, std::size_t length) {
  auto& d = *static_cast<Decoder*>(png_get_io_ptr(png));
  if (length > d.data.size() - d.position) png_error(png, "file cut short");
  std::memcpy(out, d.data.data() + d.position, length);
  d.position += length;
}

int ReadInfo(Decoder& d) {
  if (setjmp(d.jump) != 0) return kFailed;
  png_set_read_fn(d.png, &d, ReadData);
  // Every size PNG allows is taken here (libpng's default stops at a million
  // pixels a side); the pixel budget decides what is too large.
  png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(d.png, kChunkMemoryLimit);
  png_set_chunk_cache_max(d.png, kChunkCountLimit);
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                              static_cast<int>(sizeof kSkippedChunks / 5));
  png_read_info(d.png, d.info);
  return 0;
}

// How the file's rows reach the bitmap.
enum class RowKind {
  Direct,     // libpng's rows are the bitmap's rows
  Palette,    // packed indexes: 2 bits widened to 4, or a mask from tRNS alpha
  GreyAlpha,  // grey, alpha: 8 bits each
  BgrAlpha,   // blue, green, red, alpha: 8 bits each
};

struct Plan {
  int width = 0;
  int height = 0;
  int colorType = 0;
  int depth = 0;  // bits of a sample as stored
  bool hasTrns = false;
  RowKind kind = RowKind::Direct;
  TPixelFormat format = TPixelFormat::pf24bit;
  HPALETTE palette;
  bool masked = false;
  std::array<std::uint8_t, 256> indexAlpha{};  // a palette entry's alpha from tRNS
};

HPALETTE GreyPalette() {
  static const HPALETTE palette = [] {
    std::array<TPaletteEntry, 256> entries{};
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      entries[static_cast<std::size_t>(i)] = {v, v, v, 0};
    }
    return CreatePalette(entries);
  }();
  return palette;
}

void PlanPalette(const Decoder& d, Plan& plan) {
  png_colorp colors = nullptr;
  int count = 0;
  if (png_get_PLTE(d.png, d.info, &colors, &count) == 0 || count <= 0) Invalid();
  plan.format = plan.depth == 1   ? TPixelFormat::pf1bit
                : plan.depth == 8 ? TPixelFormat::pf8bit
                                  : TPixelFormat::pf4bit;
  // Entries past what an index of the depth can reach show nowhere.
  const int usable = std::min(count, 1 << BitsPerPixel(plan.format));
  std::vector<TPaletteEntry> entries(static_cast<std::size_t>(usable));
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = {colors[i].red, colors[i].green, colors[i].blue, 0};
  plan.palette = CreatePalette(entries);
  plan.indexAlpha.fill(0xFF);
  if (plan.hasTrns) {
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(d.png, d.info, &alpha, &alphaCount, nullptr);
    if (alpha != nullptr) std::copy_n(alpha, std::clamp(alphaCount, 0, 256), plan.indexAlpha.begin());
    plan.masked = true;
  }
  plan.kind = plan.masked || plan.depth == 2 ? RowKind::Palette : RowKind::Direct;
}

Plan MakePlan(const Decoder& d) {
  Plan plan;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &plan.depth, &plan.colorType, nullptr, nullptr, nullptr);
  // The PNG limit (2^31 - 1 a side) keeps both within int.
  plan.width = static_cast<int>(width);
  plan.height = static_cast<int>(height);
  plan.hasTrns = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
  switch (plan.colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      PlanPalette(d, plan);
      break;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      plan.format = TPixelFormat::pf8bit;
      plan.palette = GreyPalette();
      plan.masked = plan.hasTrns || plan.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
      plan.kind = plan.masked ? RowKind::GreyAlpha : RowKind::Direct;
      break;
    default:  // RGB and RGB with alpha
      plan.format = TPixelFormat::pf24bit;
      plan.masked = plan.hasTrns || plan.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
      plan.kind = plan.masked ? RowKind::BgrAlpha : RowKind::Direct;
      break;
  }
  return plan;
}

void CheckBudget(const Plan& plan) {
  TBitmap::CheckPixelBytes(plan.width, plan.height, BitsPerPixel(plan.format));
}

// Sets the transformations that turn the file's rows into the plan's rows.
int Configure(Decoder& d, const Plan& plan) {
  if (setjmp(d.jump) != 0) return kFailed;
  if (plan.colorType != PNG_COLOR_TYPE_PALETTE) {
    if (plan.depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    if (plan.depth == 16) png_set_scale_16(d.png);
    // A transparent grey or RGB value becomes an alpha channel, compared
    // before 16-bit samples are scaled down.
    if (plan.hasTrns) png_set_tRNS_to_alpha(d.png);
    if ((plan.colorType & PNG_COLOR_MASK_COLOR) != 0) png_set_bgr(d.png);
  }
  d.passes = png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  return 0;
}

int ReadRow(Decoder& d, std::uint8_t* row) {
  if (setjmp(d.jump) != 0) return kFailed;
  png_read_row(d.png, row, nullptr);
  return 0;
}

template <int Depth>
unsigned IndexAt(const std::uint8_t* row, int x) {
  constexpr int kPerByte = 8 / Depth;
  const int shift = 8 - Depth * (1 + x % kPerByte);
  return (row[x / kPerByte] >> shift) & ((1u << Depth) - 1);
}

template <int Depth>
void ConvertPaletteRow(const Plan& plan, const std::uint8_t* in, std::uint8_t* out, std::uint8_t* mask) {
  if constexpr (Depth == 2) {
    // Two 2-bit indexes become one byte of two 4-bit indexes.
    for (int x = 0; x < plan.width; x += 2) {
      const unsigned high = IndexAt<2>(in, x);
      const unsigned low = x + 1 < plan.width ? IndexAt<2>(in, x + 1) : 0;
      out[x / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
  } else {
    std::memcpy(out, in, static_cast<std::size_t>(AlignedRowBytes(plan.width, Depth, 8)));
  }
  if (mask != nullptr)
    pixels::SplitMaskRow(mask, plan.width,
                         [&](int x) { return plan.indexAlpha[IndexAt<Depth>(in, x)] < pixels::kOpaqueFrom; });
}

void ConvertRow(const Plan& plan, const std::uint8_t* in, std::uint8_t* out, std::uint8_t* mask) {
  switch (plan.kind) {
    case RowKind::Palette:
      switch (plan.depth) {
        case 1:
          return ConvertPaletteRow<1>(plan, in, out, mask);
        case 2:
          return ConvertPaletteRow<2>(plan, in, out, mask);
        case 4:
          return ConvertPaletteRow<4>(plan, in, out, mask);
        default:
          return ConvertPaletteRow<8>(plan, in, out, mask);
      }
    case RowKind::GreyAlpha:
      pixels::SplitMaskRow(mask, plan.width, [&](int x) {
        out[x] = in[2 * x];
        return in[2 * x + 1] < pixels::kOpaqueFrom;
      });
      return;
    case RowKind::BgrAlpha:
      pixels::SplitMaskRow(mask, plan.width, [&](int x) {
        const std::uint8_t* pixel = in + 4 * x;
        std::uint8_t* to = out + 3 * x;
        to[0] = pixel[0];
        to[1] = pixel[1];
        to[2] = pixel[2];
        return pixel[3] < pixels::kOpaqueFrom;
      });
      return;
    case RowKind::Direct:
      return;
  }
}

// The length of one of libpng's rows as the plan reads them.
std::size_t PlannedRowBytes(const Plan& plan) {
  const auto width = static_cast<std::size_t>(plan.width);
  switch (plan.kind) {
    case RowKind::Palette:
      return (width * static_cast<std::size_t>(plan.depth) + 7) / 8;
    case RowKind::GreyAlpha:
      return 2 * width;
    case RowKind::BgrAlpha:
      return 4 * width;
    case RowKind::Direct:
      break;
  }
  if (plan.colorType == PNG_COLOR_TYPE_PALETTE) return (width * static_cast<std::size_t>(plan.depth) + 7) / 8;
  return width * static_cast<std::size_t>(BitsPerPixel(plan.format) / 8);
}

// Chunks that contradict each other (a tRNS before a PLTE in an RGB file) can
// make libpng leave out a transparency it reported: its rows then come
// without alpha, and the picture is shown without it, as libpng decided. Any
// other difference from the plan fails before a row is read into buffers
// sized by the plan.
void FitPlanToRows(const Decoder& d, Plan& plan) {
  const std::size_t rowBytes = png_get_rowbytes(d.png, d.info);
  if (rowBytes == PlannedRowBytes(plan)) return;
  if (plan.kind == RowKind::GreyAlpha || plan.kind == RowKind::BgrAlpha) {
    plan.kind = RowKind::Direct;
    plan.masked = false;
    if (rowBytes == PlannedRowBytes(plan)) return;
  }
  Invalid();
}

// Reads every row of every pass straight into the bitmap.
void ReadDirect(Decoder& d, TBitmap& bitmap) {
  for (int pass = 0; pass < d.passes; ++pass)
    for (int y = 0; y < bitmap.Height(); ++y)
      if (ReadRow(d, bitmap.ScanLine(y)) != 0) Invalid();
}

// Reads rows in libpng's layout and converts them. Interlaced files need the
// whole picture in that layout first, since later passes fill in earlier rows.
void ReadConverted(Decoder& d, const Plan& plan, TBitmap& bitmap, TBitmap* mask) {
  const std::size_t rowBytes = png_get_rowbytes(d.png, d.info);
  const std::size_t rows = d.passes > 1 ? static_cast<std::size_t>(plan.height) : 1;
  if (rowBytes > static_cast<std::uint64_t>(TBitmap::MaxPixelBytes()) / rows) throw EOutOfMemory();
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[rowBytes * rows]);
  if (!buffer) throw EOutOfMemory();
  auto source = [&](int y) {
    return buffer.get() + (rows == 1 ? 0 : rowBytes * static_cast<std::size_t>(y));
  };
  for (int pass = 0; pass < d.passes; ++pass) {
    for (int y = 0; y < plan.height; ++y) {
      if (ReadRow(d, source(y)) != 0) Invalid();
      if (rows == 1) ConvertRow(plan, source(y), bitmap.ScanLine(y), mask ? mask->ScanLine(y) : nullptr);
    }
  }
  if (rows == 1) return;
  for (int y = 0; y < plan.height; ++y)
    ConvertRow(plan, source(y), bitmap.ScanLine(y), mask ? mask->ScanLine(y) : nullptr);
}

// --- encoding --------------------------------------------------------------------------

struct Encoder : ErrorJump {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t> out;

  Encoder() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, static_cast<ErrorJump*>(this), ErrorExit,
                                  IgnoreWarning);
    if (png != nullptr) info = png_create_info_struct(png);
    if (info == nullptr) {
      png_destroy_write_struct(&png, nullptr);
      throw EOutOfMemory();
    }
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() { png_destroy_write_struct(&png, &info); }
};

void WriteData(png_structp png, png_bytep data, std::size_t length) {
  auto& e = *static_cast<Encoder*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    e.out.insert(e.out.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  // Raised outside the handler: the jump must not leave a live exception behind.
  if (failed) png_error(png, "out of memory");
}

void FlushData(png_structp) {}

int WriteHeader(Encoder& e, const TBitmap& bitmap, int colorType, int depth,
                std::span<const png_color> palette) {
  if (setjmp(e.jump) != 0) return kFailed;
  png_set_write_fn(e.png, &e, WriteData, FlushData);
  png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(bitmap.Width()),
               static_cast<png_uint_32>(bitmap.Height()), depth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(e.png, e.info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(e.png, e.info);
  return 0;
}

int WriteRow(Encoder& e, const std::uint8_t* row) {
  if (setjmp(e.jump) != 0) return kFailed;
  png_write_row(e.png, row);
  return 0;
}

int WriteEnd(Encoder& e) {
  if (setjmp(e.jump) != 0) return kFailed;
  png_write_end(e.png, nullptr);
  return 0;
}

// Writing into memory fails only when memory runs out.
void Check(int step) {
  if (step != 0) throw EOutOfMemory();
}

void WriteIndexed(Encoder& e, const TBitmap& bitmap) {
  const int depth = bitmap.BitCount();
  // Every index a row can hold gets an entry, so no pixel points past the table.
  std::vector<png_color> palette(std::size_t{1} << depth, png_color{0, 0, 0});
  const auto table = bitmap.ColorTable();
  for (std::size_t i = 0; i < palette.size() && i < table.size(); ++i)
    palette[i] = {table[i].peRed, table[i].peGreen, table[i].peBlue};
  Check(WriteHeader(e, bitmap, PNG_COLOR_TYPE_PALETTE, depth, palette));
  for (int y = 0; y < bitmap.Height(); ++y) Check(WriteRow(e, bitmap.ScanLine(y)));
}

void WriteColor(Encoder& e, const TBitmap& bitmap, const TBitmap* mask) {
  const int width = bitmap.Width();
  const int channels = mask != nullptr ? 4 : 3;
  Check(WriteHeader(e, bitmap, mask != nullptr ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8, {}));
  std::vector<int> xs(static_cast<std::size_t>(width));
  std::iota(xs.begin(), xs.end(), 0);
  std::vector<std::uint32_t> colors(xs.size());
  std::vector<std::uint8_t> row(xs.size() * static_cast<std::size_t>(channels));
  for (int y = 0; y < bitmap.Height(); ++y) {
    pixels::ReadBGRX(bitmap.StorageFormat(), bitmap.ScanLine(y), xs.data(), width,
                     bitmap.ColorTableBGRX().data(), colors.data());
    const std::uint8_t* maskRow = mask != nullptr ? mask->ScanLine(y) : nullptr;
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = &row[static_cast<std::size_t>(x * channels)];
      out[0] = static_cast<std::uint8_t>(colors[x] >> 16);
      out[1] = static_cast<std::uint8_t>(colors[x] >> 8);
      out[2] = static_cast<std::uint8_t>(colors[x]);
      if (maskRow != nullptr) out[3] = (maskRow[x >> 3] >> (7 - (x & 7)) & 1) != 0 ? 0 : 0xFF;
    }
    Check(WriteRow(e, row.data()));
  }
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

void DecodePng(std::span<const std::uint8_t> data, TBitmap& bitmap) {
  if (!IsPng(data)) Invalid();
  Decoder d(data);
  if (ReadInfo(d) != 0) Invalid();
  Plan plan = MakePlan(d);
  CheckBudget(plan);
  if (Configure(d, plan) != 0) Invalid();
  FitPlanToRows(d, plan);

  TBitmap fresh;
  fresh.Recreate(plan.width, plan.height, plan.format, plan.palette);
  std::unique_ptr<TBitmap> mask;
  if (plan.masked) {
    mask = std::make_unique<TBitmap>();
    mask->Recreate(plan.width, plan.height, TPixelFormat::pf1bit, nullptr);
  }
  if (plan.kind == RowKind::Direct) {
    ReadDirect(d, fresh);
  } else {
    ReadConverted(d, plan, fresh, mask.get());
  }
  fresh.SetTransparencyMask(std::move(mask));
  bitmap.TakeOver(fresh);
  bitmap.SetTransparent(plan.masked);
}

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  Encoder e;
  const TBitmap* mask = bitmap.Transparent() ? bitmap.TransparencyMask() : nullptr;
  if (bitmap.BitCount() <= 8 && mask == nullptr) {
    WriteIndexed(e, bitmap);
  } else {
    WriteColor(e, bitmap, mask);
  }
  Check(WriteEnd(e));
  return std::move(e.out);
}

}  // namespace pixolo
