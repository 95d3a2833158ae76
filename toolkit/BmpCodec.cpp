/*
 * Reads BMP streams into a TBitmap and writes them back, in the bitmap's own format or as 24-bit.
 * Reading first turns the headers into a checked layout, which then decides the storage format,
 * the colour table and how the rows are decoded: straight in, through bit-field channels, or by
 * the run-length decoder. The result is built in a separate bitmap and handed over at the end, so
 * a failed read leaves the target as it was. Writing puts out one header block followed by rows
 * from the bottom up, so header and rows must be written in that order.
 */
#include "toolkit/BmpCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

// --- format constants -----------------------------------------------------------------

constexpr std::uint16_t kSignature = 0x4D42;  // "BM"
constexpr int kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestHeaderSize = 124;  // BITMAPV5HEADER

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;  // Windows CE: the info header followed by four masks

// Order is red, green, blue, as in the file; FormatOf and NeedsFieldConversion compare whole
// triples.
constexpr std::array<std::uint32_t, 3> kMasks565{0xF800, 0x07E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

// Being noreturn, it lets callers treat the code after a failed check as unreachable.
[[noreturn]] void Invalid() {
  throw EInvalidGraphic(FailureKind::InvalidBitmap, msg::SInvalidBitmap);
}

using pixels::Load16;
using pixels::LoadLE32;
// Moves the caller's pointer past the value, so consecutive calls lay out a header field by field;
// the buffer must already be large enough.
void Put16(std::uint8_t*& p, std::uint32_t v) {
  pixels::Store16(p, v);
  p += 2;
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
  pixels::Store32(p, v);
  p += 4;
}

// --- the headers ------------------------------------------------------------------------

struct BmpLayout {
  int width = 0;
  int height = 0;
  // The sign of the file's height ends up here; height itself is positive.
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = BI_RGB;
  // Red, green, blue; filled in just for the two bit-field compressions.
  std::array<std::uint32_t, 3> masks{};
  // Stays 0 for 16 bits and more, which makes ReadColorTable return no palette.
  int tableCount = 0;
  int tableEntrySize = 4;
  std::int64_t tableOffset = 0;  // absolute stream positions
  std::int64_t pixelOffset = 0;
};

BmpLayout ReadLayout(TStream& stream) {
  // Offsets in the file count from its signature, so a BMP that starts in the middle of a stream
  // works too.
  const std::int64_t base = stream.Position();
  std::array<std::uint8_t, kFileHeaderSize + kLargestHeaderSize + 16> head{};
  // Four bytes beyond the file header give the size of the next header, needed to know how much
  // more to read.
  stream.ReadBuffer(head.data(), kFileHeaderSize + 4);
  if (Load16(head.data()) != kSignature) Invalid();
  const std::uint32_t pixelOffset = LoadLE32(&head[10]);
  const std::uint32_t headerSize = LoadLE32(&head[14]);
  const bool core = headerSize == kCoreHeaderSize;
  // The upper bound also keeps the next read inside head: it ends at byte 14 + 124 = 138 at most.
  if (!core && (headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize)) Invalid();
  std::uint8_t* info = &head[kFileHeaderSize];
  stream.ReadBuffer(info + 4, headerSize - 4);

  BmpLayout layout;
  std::int64_t height = 0;
  std::uint32_t colorsUsed = 0;
  // The old header has unsigned 16-bit sizes, so such a file cannot be top-down, and its table
  // entries lack the fourth byte.
  if (core) {
    layout.width = static_cast<int>(Load16(info + 4));
    height = Load16(info + 6);
    layout.bits = static_cast<int>(Load16(info + 10));
    layout.tableEntrySize = 3;
  } else {
    layout.width = static_cast<std::int32_t>(LoadLE32(info + 4));
    height = static_cast<std::int32_t>(LoadLE32(info + 8));
    layout.bits = static_cast<int>(Load16(info + 14));
    layout.compression = LoadLE32(info + 16);
    colorsUsed = LoadLE32(info + 32);
  }
  layout.topDown = height < 0;
  // Done in 64 bits because the lowest 32-bit height has no positive 32-bit counterpart; it
  // becomes 2147483648 and is refused below.
  height = height < 0 ? -height : height;
  if (layout.width <= 0 || height <= 0 || height > INT32_MAX) Invalid();
  layout.height = static_cast<int>(height);

  std::int64_t tableOffset = base + kFileHeaderSize + headerSize;
  if (layout.compression == BI_BITFIELDS || layout.compression == BI_ALPHABITFIELDS) {
    if (layout.bits != 16 && layout.bits != 32) Invalid();
    // Headers of 52 bytes and more contain the masks at offset 40. For shorter ones they are read
    // to that same place, so one load serves both, and the table moves back: with a 40-byte header
    // and three masks it starts at 14 + 40 + 12 = 66.
    if (headerSize < kInfoHeaderSize + 12) {
      // The masks follow the 40-byte header.
      const int maskBytes = layout.compression == BI_ALPHABITFIELDS ? 16 : 12;
      stream.ReadBuffer(info + kInfoHeaderSize, maskBytes);
      tableOffset += maskBytes;
    }
    layout.masks = {LoadLE32(info + 40), LoadLE32(info + 44), LoadLE32(info + 48)};
  } else if (layout.compression == BI_RLE8) {
    if (layout.bits != 8) Invalid();
  } else if (layout.compression == BI_RLE4) {
    if (layout.bits != 4) Invalid();
  } else if (layout.compression != BI_RGB) {
    Invalid();  // JPEG and PNG inside a BMP are not bitmaps we draw
  }
  switch (layout.bits) {
    case 1:
    case 4:
    case 8:
      if (colorsUsed > 256) Invalid();
      // Zero means a full table: 16 entries at 4 bits. A 4-bit file that claims 200 is cut to 16
      // as well.
      layout.tableCount = colorsUsed != 0 ? static_cast<int>(colorsUsed) : 1 << layout.bits;
      // A table longer than the depth can index holds nothing a pixel shows.
      layout.tableCount = std::min(layout.tableCount, 1 << layout.bits);
      break;
    case 16:
    case 24:
    case 32:
      break;
    default:
      Invalid();
  }
  layout.tableOffset = tableOffset;
  layout.pixelOffset = base + pixelOffset;
  // Pixels may not start inside the headers or masks; a 24-bit file with a 40-byte header needs an
  // offset of at least 54.
  if (layout.pixelOffset < tableOffset) Invalid();
  return layout;
}

HPALETTE ReadColorTable(TStream& stream, const BmpLayout& layout) {
  if (layout.tableCount == 0) return nullptr;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(layout.tableCount * layout.tableEntrySize));
  stream.SetPosition(layout.tableOffset);
  stream.ReadBuffer(raw.data(), static_cast<std::int64_t>(raw.size()));
  std::vector<TPaletteEntry> entries(static_cast<std::size_t>(layout.tableCount));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint8_t* q = &raw[i * layout.tableEntrySize];
    // The file stores blue first, the palette entry red first; bytes FF 00 00 become {0, 0, 255},
    // pure blue.
    entries[i] = {q[2], q[1], q[0], 0};
  }
  return CreatePalette(entries);
}

// --- bit fields -------------------------------------------------------------------------

// One channel of a bit-field pixel: where it sits and how wide it is. Channels
// wider than 8 bits keep their top 8; narrower ones repeat their bits to fill 8.
struct Channel {
  int shift = 0;
  int width = 0;

  // 0x07E0 gives shift 5 and width 6. A zero mask must return early: its shift would be 32, which
  // is undefined for a 32-bit value. Such a channel extracts as 0.
  explicit Channel(std::uint32_t mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    width = std::countr_one(mask >> shift);
  }
  std::uint32_t Extract(std::uint32_t pixel) const {
    if (width == 0) return 0;
    // A shift by 32 is undefined, so a full-width mask is made as 0 - 1, all ones.
    std::uint32_t v = (pixel >> shift) & ((width >= 32 ? 0u : (1u << width)) - 1u);
    if (width >= 8) return v >> (width - 8);
    std::uint32_t wide = 0;
    // Repeats the value until at least 8 bits are filled, then drops the surplus low bits. For 5
    // bits, 22 becomes 22 * 32 + 22 = 726 in 10 bits, and 726 >> 2 = 181; 31 reaches 255, so full
    // intensity stays full.
    for (int filled = 0; filled < 8; filled += width) wide = (wide << width) | v;
    return wide >> (((8 + width - 1) / width) * width - 8);
  }
};

TPixelFormat FormatOf(const BmpLayout& layout) {
  switch (layout.bits) {
    case 1:
      return TPixelFormat::pf1bit;
    case 4:
      return TPixelFormat::pf4bit;
    case 8:
      return TPixelFormat::pf8bit;
    case 16:
      // 16 bits without masks mean 5-5-5. Masks that match neither known layout, such as 4-4-4,
      // are widened to 32 bits.
      if (layout.compression == BI_RGB || layout.masks == kMasks555) return TPixelFormat::pf15bit;
      return layout.masks == kMasks565 ? TPixelFormat::pf16bit : TPixelFormat::pf32bit;
    case 24:
      return TPixelFormat::pf24bit;
    default:
      return TPixelFormat::pf32bit;
  }
}

// Must agree with FormatOf: at 16 bits a pf32bit answer means that the file's pixels and the
// stored ones differ in size, so rows cannot be read straight in.
bool NeedsFieldConversion(const BmpLayout& layout) {
  if (layout.compression != BI_BITFIELDS && layout.compression != BI_ALPHABITFIELDS) return false;
  if (layout.bits == 16) return FormatOf(layout) == TPixelFormat::pf32bit;
  return layout.masks != kMasks888;
}

void ConvertFieldRow(const BmpLayout& layout, const Channel (&channels)[3], const std::uint8_t* in,
                     std::uint8_t* out) {
  for (int x = 0; x < layout.width; ++x) {
    // Input pixels take 2 or 4 bytes, output pixels 4. With 4-4-4 masks 0x0F80 gives red FF, green
    // 88 and blue 00.
    const std::uint32_t pixel = layout.bits == 16 ? Load16(in + 2 * x) : LoadLE32(in + 4 * x);
    pixels::Store32(out + 4 * x, pixels::kOpaque | (channels[0].Extract(pixel) << 16) |
                                     (channels[1].Extract(pixel) << 8) | channels[2].Extract(pixel));
  }
}

// --- pixel data -------------------------------------------------------------------------

int TargetRow(const BmpLayout& layout, int fileRow) {
  // In a bottom-up file of height 3, file row 0 lands in bitmap row 2.
  return layout.topDown ? fileRow : layout.height - 1 - fileRow;
}

// Expects the stream at the first pixel byte and the bitmap already created with the layout's size
// and the format from FormatOf.
void ReadUncompressed(TStream& stream, const BmpLayout& layout, TBitmap& bitmap) {
  const auto fileStride = static_cast<std::size_t>(TBitmap::PixelBytesFor(layout.width, 1, layout.bits));
  if (NeedsFieldConversion(layout)) {
    const Channel channels[3] = {Channel(layout.masks[0]), Channel(layout.masks[1]),
                                 Channel(layout.masks[2])};
    std::vector<std::uint8_t> row(fileStride);
    for (int y = 0; y < layout.height; ++y) {
      stream.ReadBuffer(row.data(), static_cast<std::int64_t>(fileStride));
      ConvertFieldRow(layout, channels, row.data(), bitmap.ScanLine(TargetRow(layout, y)));
    }
    return;
  }
  // The file's rows have the bitmap's own stride: read them straight in.
  if (layout.topDown) {
    // Bitmap rows lie top-down in one block without gaps, so one read fills them all.
    stream.ReadBuffer(bitmap.ScanLine(0), static_cast<std::int64_t>(fileStride) * layout.height);
  } else {
    for (int y = 0; y < layout.height; ++y)
      stream.ReadBuffer(bitmap.ScanLine(TargetRow(layout, y)), static_cast<std::int64_t>(fileStride));
  }
  // The file's fourth byte can hold anything, while TBitmap promises 0xFF there.
  if (layout.bits == 32) {
    for (int y = 0; y < layout.height; ++y) {
      std::uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < layout.width; ++x) row[4 * x + 3] = 0xFF;
    }
  }
}

// RLE8 and RLE4: pairs (count, value) paint count pixels; a zero count starts
// an escape: 0 end of line, 1 end of bitmap, 2 a move by (dx, dy), 3 and more
// a literal run padded to a 16-bit boundary. Pixels never painted stay index 0.
class RleDecoder {
 public:
  RleDecoder(const BmpLayout& layout, TBitmap& bitmap, std::span<const std::uint8_t> data)
      : layout_(layout),
        bitmap_(bitmap),
        data_(data),
        four_(layout.compression == BI_RLE4),
        rowPixels_(static_cast<int>(TBitmap::PixelBytesFor(layout.width, 1, layout.bits) * 8 / layout.bits)) {
  }

  // Ends at the end-of-bitmap mark or by an exception. Each turn consumes at least two bytes, so
  // damaged data cannot loop forever.
  void Run() {
    for (;;) {
      const std::uint8_t count = Next();
      const std::uint8_t value = Next();
      if (count != 0) {
        // RLE4 alternates two colours, high half first: count 3 with value 0x12 paints 1, 2, 1.
        Paint(count, [&](int i) { return four_ ? ((i & 1) ? value & 15 : value >> 4) : value; });
        continue;
      }
      switch (value) {
        case 0:
          x_ = 0;
          // May step just below the last row, which is fine when the end mark follows; Paint
          // refuses pixels there.
          ++y_;
          break;
        case 1:
          return;
        case 2: {
          x_ += Next();
          y_ += Next();
          // Equality is allowed, since a move to the edge paints nothing. Keeping x_ within the
          // padded row is what Paint's subtraction relies on.
          if (x_ > rowPixels_ || y_ > layout_.height) Invalid();
          break;
        }
        default:
          Literal(value);
      }
    }
  }

 private:
  std::uint8_t Next() {
    if (at_ >= data_.size()) Invalid();  // the data ended before its end-of-bitmap mark
    return data_[at_++];
  }

  void Literal(int count) {
    // Five RLE4 pixels take 3 bytes, and a fourth pads the run.
    const std::size_t bytes =
        four_ ? static_cast<std::size_t>(count + 1) / 2 : static_cast<std::size_t>(count);
    if (data_.size() - at_ < bytes) Invalid();
    const std::uint8_t* run = data_.data() + at_;
    Paint(count, [&](int i) { return four_ ? ((i & 1) ? run[i >> 1] & 15 : run[i >> 1] >> 4) : run[i]; });
    // The padding byte is not checked here; if it is absent, at_ passes the end and the following
    // Next raises.
    at_ += bytes + (bytes & 1);
  }

  // Some encoders (ImageMagick's among them) code whole padded rows, so runs
  // may cover the row's padding; those pixels are dropped. A run past the
  // padded row, or below the last row, is an error.
  template <class ValueOf>
  void Paint(int count, ValueOf valueOf) {
    // Tested before the first write, so a run that does not fit paints none of its pixels.
    if (y_ >= layout_.height || count > rowPixels_ - x_) Invalid();
    std::uint8_t* row = bitmap_.ScanLine(TargetRow(layout_, y_));
    // With width 5, x_ 4 and count 3 one pixel is stored, yet x_ still advances to 7. Once x_ is
    // past the width the difference is negative and clamps to 0.
    const int visible = std::clamp(layout_.width - x_, 0, count);
    for (int i = 0; i < visible; ++i, ++x_) {
      const auto v = static_cast<std::uint8_t>(valueOf(i));
      if (four_) {
        // Even columns use the high half (shift 4), odd ones the low half (shift 0); the other
        // half is preserved.
        const int shift = (~x_ & 1) << 2;
        row[x_ >> 1] = static_cast<std::uint8_t>((row[x_ >> 1] & ~(15 << shift)) | (v << shift));
      } else {
        row[x_] = v;
      }
    }
    x_ += count - visible;
  }

  const BmpLayout& layout_;
  TBitmap& bitmap_;
  std::span<const std::uint8_t> data_;
  bool four_;
  std::size_t at_ = 0;
  // Width 5 at 4 bits pads to 4 bytes, thus 8 pixels.
  int rowPixels_;  // pixels in a padded row
  int x_ = 0;
  // Counts rows in file order; TargetRow maps it to the bitmap.
  int y_ = 0;
};

}  // namespace

void ReadBmp(TStream& stream, TBitmap& bitmap) {
  const BmpLayout layout = ReadLayout(stream);
  const TPixelFormat format = FormatOf(layout);
  // Asks with the stored depth, which can exceed the file's: 16-bit pixels with unusual masks take
  // 32 bits each.
  TBitmap::CheckPixelBytes(layout.width, layout.height, BitsPerPixel(format));
  const std::int64_t available = stream.Size() - layout.pixelOffset;
  const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
  // A header promising more pixels than the stream holds fails before allocation. Run-length data
  // has no size predictable from the dimensions, so there the decoder finds the shortage.
  if (!rle && TBitmap::PixelBytesFor(layout.width, layout.height, layout.bits) > available) Invalid();
  HPALETTE table = ReadColorTable(stream, layout);

  TBitmap fresh;
  // Recreate zeroes the pixels, which the run-length decoder needs for those it skips.
  fresh.Recreate(layout.width, layout.height, format, std::move(table));
  stream.SetPosition(layout.pixelOffset);
  if (rle) {
    // The pixel offset may lie at or past the end of the stream; a negative count must not become
    // a vector size.
    if (available <= 0) Invalid();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(available));
    // Takes the whole rest of the stream, so its position afterwards is the end, not the end of
    // the picture.
    stream.ReadBuffer(data.data(), available);
    RleDecoder(layout, fresh, data).Run();
  } else {
    ReadUncompressed(stream, layout, fresh);
  }
  bitmap.TakeOver(fresh);
}

namespace {

// The colour table comes from table when tableCount is above 0.
void WriteHeaders(TStream& stream, int width, int height, int bits, bool fields, int tableCount,
                  const TBitmap& table) {
  // With 256 colours this is 40 + 1024 = 1064, so pixels start at 1078. Masks come before the
  // table; ReadLayout expects the same order.
  const std::uint32_t infoSize =
      kInfoHeaderSize + (fields ? 12 : 0) + static_cast<std::uint32_t>(tableCount) * 4;
  const std::int64_t stride = TBitmap::PixelBytesFor(width, 1, bits);
  const std::int64_t pixelBytes = stride * height;

  std::vector<std::uint8_t> head(kFileHeaderSize + infoSize);
  std::uint8_t* p = head.data();
  Put16(p, kSignature);
  Put32(p, static_cast<std::uint32_t>(kFileHeaderSize + infoSize + pixelBytes));
  Put32(p, 0);
  Put32(p, kFileHeaderSize + infoSize);
  Put32(p, kInfoHeaderSize);
  Put32(p, static_cast<std::uint32_t>(width));
  // A positive height announces bottom-up rows, so the callers have to write the last row first.
  Put32(p, static_cast<std::uint32_t>(height));
  Put16(p, 1);
  Put16(p, static_cast<std::uint32_t>(bits));
  Put32(p, fields ? BI_BITFIELDS : BI_RGB);
  Put32(p, static_cast<std::uint32_t>(pixelBytes));
  Put32(p, 0);
  Put32(p, 0);
  Put32(p, static_cast<std::uint32_t>(tableCount));
  Put32(p, 0);
  if (fields)
    for (const std::uint32_t mask : kMasks565) Put32(p, mask);
  // Clears the fourth byte, which is reserved in a file's table entry.
  for (int i = 0; i < tableCount; ++i) Put32(p, pixels::EntryToBGRX(table.ColorTable()[i]) & 0xFFFFFF);
  stream.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
}

// One row of any format as B, G, R bytes.
void RowAs24(const TBitmap& bitmap, int y, std::uint8_t* out) {
  // Writes exactly width * 3 bytes and leaves row padding to the caller.
  const std::uint8_t* row = bitmap.ScanLine(y);
  const int width = bitmap.Width();
  switch (bitmap.BitCount()) {
    case 32:
      for (int x = 0; x < width; ++x, row += 4, out += 3) std::memcpy(out, row, 3);
      return;
    case 24:
      std::memcpy(out, row, static_cast<std::size_t>(width) * 3);
      return;
    default:
      // Palette and 15- or 16-bit pixels go through PixelColor, which resolves the colour table.
      for (int x = 0; x < width; ++x, out += 3) {
        const TColor color = bitmap.PixelColor(x, y);
        out[0] = GetBValue(color);
        out[1] = GetGValue(color);
        out[2] = GetRValue(color);
      }
  }
}

}  // namespace

void WriteBmp(TStream& stream, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;  // an empty bitmap has no file form
  const TPixelFormat format = bitmap.StorageFormat();
  const int bits = bitmap.BitCount();
  // 5-6-5 has to state its masks, because 16-bit pixels without them are read as 5-5-5.
  const bool fields = format == TPixelFormat::pf16bit;
  const int tableCount =
      bits <= 8 ? std::min<int>(static_cast<int>(bitmap.ColorTable().size()), 1 << bits) : 0;
  WriteHeaders(stream, bitmap.Width(), bitmap.Height(), bits, fields, tableCount, bitmap);
  const std::int64_t stride = TBitmap::PixelBytesFor(bitmap.Width(), 1, bits);
  // Stored rows already have the file's padding, so they go out unchanged.
  for (int y = bitmap.Height() - 1; y >= 0; --y) stream.WriteBuffer(bitmap.ScanLine(y), stride);
}

void WriteBmp24(TStream& stream, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  WriteBmp24Header(stream, bitmap.Width(), bitmap.Height());
  WriteBmp24Rows(stream, bitmap, bitmap.Height());
}

void WriteBmp24Header(TStream& stream, int width, int height) {
  // Only fills the parameter; with a table count of 0 it is not read.
  const TBitmap noTable;
  WriteHeaders(stream, width, height, 24, false, 0, noTable);
}

// Writes rows - 1 down to 0. A caller spreading one picture over several bitmaps must pass the
// lowest part first, after a header with the total height.
void WriteBmp24Rows(TStream& stream, const TBitmap& bitmap, int rows) {
  // Starts zeroed, and RowAs24 leaves the tail alone, so padding is written as 0: width 5 has 15
  // colour bytes and 1 of padding.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TBitmap::PixelBytesFor(bitmap.Width(), 1, 24)));
  for (int y = rows - 1; y >= 0; --y) {
    RowAs24(bitmap, y, row.data());
    stream.WriteBuffer(row.data(), static_cast<std::int64_t>(row.size()));
  }
}

// Matches what WriteBmp24 writes for a bitmap that is not empty: 3 x 2 gives 54 + 2 * 12 = 78.
std::int64_t Bmp24FileBytes(int width, int height) {
  return kFileHeaderSize + kInfoHeaderSize + TBitmap::PixelBytesFor(width, height, 24);
}

}  // namespace pixolo
