/*
 * Turns the bytes of an icon file into one bitmap with an explicit 1-bit mask. ReadDirectory
 * checks the directory and parses every entry's header, Largest chooses one entry, and
 * ReadPngEntry or ReadBmpEntry builds its pixels. Entries are views into the file's bytes, which
 * must therefore outlive them. For BMP entries the parser proves that table and rows fit, and the
 * copying steps rely on this without checking again.
 */
#include "toolkit/IcoCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"
#include "toolkit/PngCodec.h"

namespace pixolo {

namespace {

// --- format constants -----------------------------------------------------------------

constexpr std::size_t kDirectorySize = 6;  // reserved 0, type, count (16 bits each)
constexpr std::size_t kEntrySize =
    16;  // w, h, colours, reserved (bytes); planes, bits (16); size, offset (32)
constexpr std::uint32_t kIconType = 1;
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER, the least a BMP entry carries
constexpr std::uint32_t BI_RGB = 0;
constexpr std::size_t kPngHeaderEnd = 8 + 8 + 13;  // signature, IHDR length and type, IHDR data
constexpr unsigned kOpaqueFrom = 128;              // alpha below this is transparent

// Being noreturn, it can end a branch of a function that must return a value, as in
// PngBitsPerPixel.
[[noreturn]] void Invalid() {
  throw EInvalidGraphic(FailureKind::InvalidIcon, msg::SInvalidIcon);
}

using pixels::Load16;
using pixels::LoadLE32;
// PNG stores its numbers with the highest byte first, unlike the rest of an icon file.
std::uint32_t BigU32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// --- entries ----------------------------------------------------------------------------

// One entry as its own header describes it.
struct Entry {
  std::span<const std::uint8_t> bytes;
  bool png = false;
  int width = 0;
  int height = 0;
  int bits = 0;
  // BMP entries: where the parts lie within bytes.
  std::size_t tableOffset = 0;
  int tableCount = 0;
  std::size_t colorOffset = 0;
  std::size_t colorStride = 0;
  std::size_t maskOffset = 0;
  std::size_t maskStride = 0;
  bool hasMask = false;

  // The product is taken in 64 bits, since 65536 x 65536 already exceeds an int.
  std::int64_t Area() const { return static_cast<std::int64_t>(width) * height; }
};

// Samples per pixel times bits per sample, so that PNG and BMP entries can be ranked by the same
// measure: RGB with alpha at depth 8 gives 32.
int PngBitsPerPixel(int depth, int colorType) {
  switch (colorType) {
    case 0:  // grey
    case 3:  // palette
      return depth;
    case 2:  // RGB
      return 3 * depth;
    case 4:  // grey, alpha
      return 2 * depth;
    case 6:  // RGB, alpha
      return 4 * depth;
    default:
      Invalid();
  }
}

Entry ParsePngEntry(std::span<const std::uint8_t> bytes) {
  // The least size is 29 bytes, so the fixed offsets read below, up to 25, lie inside the entry.
  if (bytes.size() < kPngHeaderEnd || std::memcmp(&bytes[12], "IHDR", 4) != 0) Invalid();
  Entry entry;
  entry.bytes = bytes;
  entry.png = true;
  const std::uint32_t width = BigU32(&bytes[16]);
  const std::uint32_t height = BigU32(&bytes[20]);
  // PNG sizes are unsigned, while Entry keeps them as int; larger values would turn negative.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) Invalid();
  entry.width = static_cast<int>(width);
  entry.height = static_cast<int>(height);
  entry.bits = PngBitsPerPixel(bytes[24], bytes[25]);
  return entry;
}

Entry ParseBmpEntry(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kInfoHeaderSize) Invalid();
  const std::uint8_t* header = bytes.data();
  const std::uint32_t headerSize = LoadLE32(header);
  const auto width = static_cast<std::int32_t>(LoadLE32(header + 4));
  // The height counts the colour rows and the mask rows together.
  const auto doubledHeight = static_cast<std::int32_t>(LoadLE32(header + 8));
  const int bits = static_cast<int>(Load16(header + 14));
  const std::uint32_t colorsUsed = LoadLE32(header + 32);
  // A header may be longer than 40 bytes, and the table then starts after it. The height test
  // refuses negative heights as well, and with at least 2 the halved height is never 0.
  if (headerSize < kInfoHeaderSize || headerSize > bytes.size() || width <= 0 || doubledHeight < 2) Invalid();
  // The limit of 256 colours also keeps the table size computed below small.
  if (LoadLE32(header + 16) != BI_RGB || colorsUsed > 256) Invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Invalid();

  Entry entry;
  entry.bytes = bytes;
  entry.width = width;
  // A stored height of 64 means 32 colour rows and 32 mask rows.
  entry.height = doubledHeight / 2;
  entry.bits = bits;
  // Above 8 bits a table may still be there (colours to show on palette displays).
  const int tableCount = colorsUsed != 0 ? static_cast<int>(colorsUsed) : bits <= 8 ? 1 << bits : 0;
  entry.tableOffset = headerSize;
  // Only as many colours are used as the depth can index, but the offset below skips all that are
  // declared: a 4-bit entry with a 40-byte header declaring 256 colours uses 16 of them, and its
  // rows start at 40 + 4 * 256 = 1064.
  entry.tableCount = bits <= 8 ? std::min(tableCount, 1 << bits) : 0;
  const std::int64_t colorOffset = static_cast<std::int64_t>(headerSize) + 4 * tableCount;
  const std::int64_t colorBytes = TBitmap::PixelBytesFor(width, entry.height, bits);
  const std::int64_t maskBytes = TBitmap::PixelBytesFor(width, entry.height, 1);
  const auto size = static_cast<std::int64_t>(bytes.size());
  // A colour table that runs past the end makes the right side negative, so this one test covers
  // the table too.
  if (colorBytes > size - colorOffset) Invalid();
  entry.colorOffset = static_cast<std::size_t>(colorOffset);
  entry.colorStride = static_cast<std::size_t>(TBitmap::PixelBytesFor(width, 1, bits));
  entry.maskOffset = static_cast<std::size_t>(colorOffset + colorBytes);
  entry.maskStride = static_cast<std::size_t>(TBitmap::PixelBytesFor(width, 1, 1));
  // The mask rows must fit completely behind the colour rows; a partly stored mask counts as
  // missing.
  entry.hasMask = maskBytes <= size - colorOffset - colorBytes;
  // Only an alpha channel can stand in for a missing AND mask.
  if (!entry.hasMask && bits != 32) Invalid();
  return entry;
}

std::vector<Entry> ReadDirectory(std::span<const std::uint8_t> file) {
  if (file.size() < kDirectorySize || Load16(&file[0]) != 0 || Load16(&file[2]) != kIconType) Invalid();
  const std::size_t count = Load16(&file[4]);
  // Two entries end at 6 + 2 * 16 = 38, so no picture may start before offset 38. The count has 16
  // bits, so this cannot overflow.
  const std::size_t directoryEnd = kDirectorySize + count * kEntrySize;
  if (count == 0 || directoryEnd > file.size()) Invalid();
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = &file[kDirectorySize + i * kEntrySize];
    const std::uint64_t size = LoadLE32(record + 8);
    const std::uint64_t offset = LoadLE32(record + 12);
    // The offset is compared with the file size before the subtraction, which would otherwise wrap
    // around.
    if (size == 0 || offset < directoryEnd || offset > file.size() || size > file.size() - offset) Invalid();
    const auto bytes = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    // Every entry is parsed, so one damaged entry fails the whole file even if another would have
    // been chosen.
    entries.push_back(IsPng(bytes) ? ParsePngEntry(bytes) : ParseBmpEntry(bytes));
  }
  return entries;
}

// The list must not be empty, which ReadDirectory ensures, and must outlive the returned
// reference. Of two 32 x 32 entries with 8 and 32 bits the second wins; max_element keeps the
// first of full equals.
const Entry& Largest(const std::vector<Entry>& entries) {
  return *std::max_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.Area() != b.Area() ? a.Area() < b.Area() : a.bits < b.bits;
  });
}

// --- BMP entries ------------------------------------------------------------------------

HPALETTE ColorTable(const Entry& entry) {
  // Entries of 24 and 32 bits have a count of 0 here and so get no palette.
  if (entry.tableCount == 0) return nullptr;
  std::vector<TPaletteEntry> colors(static_cast<std::size_t>(entry.tableCount));
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // The file stores blue, green, red and an unused byte; palette entries begin with red.
    const std::uint8_t* quad = &entry.bytes[entry.tableOffset + 4 * i];
    colors[i] = {quad[2], quad[1], quad[0], 0};
  }
  return CreatePalette(colors);
}

// Rows are stored bottom-up, with the bitmap's own padding.
void CopyRowsFlipped(const std::uint8_t* rows, std::size_t stride, TBitmap& target) {
  const int height = target.Height();
  for (int y = 0; y < height; ++y)
    std::memcpy(target.ScanLine(height - 1 - y), rows + stride * static_cast<std::size_t>(y), stride);
}

// Expects 32-bit pixels, whose fourth byte is the alpha.
bool AlphaUsed(const TBitmap& colors) {
  for (int y = 0; y < colors.Height(); ++y) {
    const std::uint8_t* row = colors.ScanLine(y);
    for (int x = 0; x < colors.Width(); ++x)
      if (row[4 * x + 3] != 0) return true;
  }
  return false;
}

// The alpha bytes of 32-bit pixels become opaque X bytes; with a mask given,
// they set its bits first.
void SplitAlpha(TBitmap& colors, TBitmap* mask) {
  for (int y = 0; y < colors.Height(); ++y) {
    std::uint8_t* row = colors.ScanLine(y);
    std::uint8_t* bits = mask != nullptr ? mask->ScanLine(y) : nullptr;
    for (int x = 0; x < colors.Width(); ++x) {
      // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1. Bits are only added,
      // so the mask has to start clear.
      if (bits != nullptr && row[4 * x + 3] < kOpaqueFrom)
        bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      row[4 * x + 3] = 0xFF;
    }
  }
}

// Stored mask rows may carry stray bits behind the last pixel. At width 10 the rest is 2, and
// 0xFF00 >> 2 cut to a byte is 0xC0, which keeps just the two pixel bits of byte 1.
void ClearPaddingBits(TBitmap& mask) {
  const int rest = mask.Width() % 8;
  if (rest == 0) return;
  const std::size_t last = static_cast<std::size_t>(mask.Width()) / 8;
  for (int y = 0; y < mask.Height(); ++y) mask.ScanLine(y)[last] &= static_cast<std::uint8_t>(0xFF00 >> rest);
}

void ReadBmpEntry(const Entry& entry, TBitmap& fresh) {
  auto mask = std::make_unique<TBitmap>();
  mask->Recreate(entry.width, entry.height, TPixelFormat::pf1bit, nullptr);
  fresh.Recreate(entry.width, entry.height, PixelFormatOfBits(entry.bits), ColorTable(entry));
  CopyRowsFlipped(&entry.bytes[entry.colorOffset], entry.colorStride, fresh);
  // This has to be asked before SplitAlpha, which overwrites every alpha byte with 0xFF.
  const bool alpha = entry.bits == 32 && AlphaUsed(fresh);
  if (entry.bits == 32) SplitAlpha(fresh, alpha ? mask.get() : nullptr);
  // Used alpha takes precedence over a stored AND mask. With neither of them, the mask stays as it
  // was created.
  if (!alpha && entry.hasMask) {
    CopyRowsFlipped(&entry.bytes[entry.maskOffset], entry.maskStride, *mask);
    ClearPaddingBits(*mask);
  }
  fresh.SetTransparencyMask(std::move(mask));
}

// The decoder's EInvalidGraphic is replaced by the icon's own failure, so callers see one kind for
// a damaged icon; other exceptions pass through.
void ReadPngEntry(const Entry& entry, TBitmap& fresh) {
  try {
    DecodePng(entry.bytes, fresh);
  } catch (const EInvalidGraphic&) {
    Invalid();
  }
  // A mask made by the decoder from the PNG's transparency is kept; otherwise a fresh one is
  // attached, so that every icon has one.
  if (fresh.TransparencyMask() != nullptr) return;
  auto opaque = std::make_unique<TBitmap>();
  opaque->Recreate(fresh.Width(), fresh.Height(), TPixelFormat::pf1bit, nullptr);
  fresh.SetTransparencyMask(std::move(opaque));
}

}  // namespace

void ReadIcon(std::span<const std::uint8_t> file, TBitmap& picture) {
  const std::vector<Entry> entries = ReadDirectory(file);
  const Entry& entry = Largest(entries);
  // Everything that can reject the file works on this bitmap, so a failure there leaves the
  // caller's picture as it was.
  TBitmap fresh;
  if (entry.png) {
    ReadPngEntry(entry, fresh);
  } else {
    ReadBmpEntry(entry, fresh);
  }
  picture.TakeOver(fresh);
  picture.SetTransparent(true);
}

}  // namespace pixolo
