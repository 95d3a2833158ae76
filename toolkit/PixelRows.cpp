/*
 * Reads, converts and writes runs of pixels in rows of 1 to 32 bits. The public functions switch
 * once on format or depth and then enter a template loop built for that case, with bit addressing
 * left to the Px specialisations. A conversion reads a row into 32-bit scratch values, turns those
 * into palette indexes or direct values in place, and stores them. Nothing here checks row bounds,
 * so callers must pass positions and counts that fit the row.
 */
#include "toolkit/PixelRows.h"

#include <limits>

namespace pixolo::pixels {

namespace {

// 5- and 6-bit channels widen by repeating their high bits, so that white
// stays white and a round trip through the wide form is exact.
constexpr std::uint32_t Widen5(std::uint32_t v) {
  // 31 gives 248 | 7 = 255, and 16 gives 132, which shifts back to 16.
  return (v << 3) | (v >> 2);
}
constexpr std::uint32_t Widen6(std::uint32_t v) {
  // Only two low bits are missing here, so the top two are repeated: 63 gives 252 | 3 = 255.
  return (v << 2) | (v >> 4);
}

// Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; bit 15 is ignored.
constexpr std::uint32_t From555(std::uint32_t w) {
  return kOpaque | (Widen5((w >> 10) & 31) << 16) | (Widen5((w >> 5) & 31) << 8) | Widen5(w & 31);
}
constexpr std::uint32_t From565(std::uint32_t w) {
  return kOpaque | (Widen5((w >> 11) & 31) << 16) | (Widen6((w >> 5) & 63) << 8) | Widen5(w & 31);
}

// Positions come from xs, so a run may skip, repeat or reverse source pixels, while out is filled
// densely from 0. Get is a template parameter so that the call can be inlined.
template <class Get>
void ReadWith(const int* xs, int n, std::uint32_t* out, Get get) {
  for (int i = 0; i < n; ++i) out[i] = get(xs[i]);
}

// Stored value access for one bit depth; 1- and 4-bit rows keep the leftmost
// pixel in the high bits.
template <int Bits>
struct Px;

template <>
struct Px<1> {
  // Pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
  static std::uint32_t Get(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
  static void Set(std::uint8_t* row, int x, std::uint32_t v) {
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<std::uint8_t>((v & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
  }
  static constexpr std::uint32_t kMask = 1;
};
template <>
struct Px<4> {
  // ~x & 1 is 1 for even x, so even pixels use shift 4 (the high nibble) and odd ones shift 0.
  static std::uint32_t Get(const std::uint8_t* row, int x) { return (row[x >> 1] >> ((~x & 1) << 2)) & 15u; }
  static void Set(std::uint8_t* row, int x, std::uint32_t v) {
    const int shift = (~x & 1) << 2;
    // Clears only this pixel's nibble, so its neighbour in the same byte survives.
    row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & ~(15u << shift)) | ((v & 15u) << shift));
  }
  static constexpr std::uint32_t kMask = 15;
};
template <>
struct Px<8> {
  static std::uint32_t Get(const std::uint8_t* row, int x) { return row[x]; }
  static void Set(std::uint8_t* row, int x, std::uint32_t v) { row[x] = static_cast<std::uint8_t>(v); }
  static constexpr std::uint32_t kMask = 0xFF;
};
template <>
struct Px<16> {
  static std::uint32_t Get(const std::uint8_t* row, int x) { return Load16(row + 2 * x); }
  static void Set(std::uint8_t* row, int x, std::uint32_t v) { Store16(row + 2 * x, v); }
  static constexpr std::uint32_t kMask = 0xFFFF;
};
template <>
struct Px<24> {
  static std::uint32_t Get(const std::uint8_t* row, int x) {
    const std::uint8_t* p = row + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  static void Set(std::uint8_t* row, int x, std::uint32_t v) {
    std::uint8_t* p = row + 3 * x;
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
  }
  static constexpr std::uint32_t kMask = 0xFFFFFF;
};
template <>
struct Px<32> {
  static std::uint32_t Get(const std::uint8_t* row, int x) { return Load32(row + 4 * x); }
  static void Set(std::uint8_t* row, int x, std::uint32_t v) { Store32(row + 4 * x, v); }
  // Covers the colour bits only; WriteLoop fills the top byte itself.
  static constexpr std::uint32_t kMask = 0xFFFFFF;
};

template <int Bits>
void ReadStoredAs(const std::uint8_t* row, const int* xs, int n, std::uint32_t* out) {
  ReadWith(xs, n, out, [row](int x) { return Px<Bits>::Get(row, x); });
}

// The combining loop of one depth and one raster operation. NeedsDest is false
// for the operations that ignore what the row holds.
template <int Bits, bool NeedsDest, class Op>
void WriteLoop(std::uint8_t* row, int x0, const std::uint32_t* values, int n, const std::uint8_t* skip,
               Op op) {
  // Inverting or XORing opaque values would clear the top byte, so 32-bit results have it masked
  // off and set again.
  constexpr std::uint32_t fixed = Bits == 32 ? kOpaque : 0;
  for (int i = 0; i < n; ++i) {
    // skip is indexed from the start of the run, not of the row: skip[0] belongs to pixel x0.
    if (skip != nullptr && skip[i] != 0) continue;
    const int x = x0 + i;
    const std::uint32_t dest = NeedsDest ? Px<Bits>::Get(row, x) : 0;
    Px<Bits>::Set(row, x, (op(values[i], dest) & Px<Bits>::kMask) | fixed);
  }
}

// Operations act on stored values, so in palette formats they combine indexes, not colours. Bits
// an operation sets above the depth, as ~s does, are cut off by kMask in WriteLoop.
template <int Bits>
void WriteAs(std::uint8_t* row, int x0, const std::uint32_t* values, int n, TCopyMode rop,
             const std::uint8_t* skip) {
  switch (rop) {
    case cmSrcAnd:
      return WriteLoop<Bits, true>(row, x0, values, n, skip, [](auto s, auto d) { return s & d; });
    case cmSrcPaint:
      return WriteLoop<Bits, true>(row, x0, values, n, skip, [](auto s, auto d) { return s | d; });
    case cmSrcInvert:
      return WriteLoop<Bits, true>(row, x0, values, n, skip, [](auto s, auto d) { return s ^ d; });
    case cmNotSrcCopy:
      return WriteLoop<Bits, false>(row, x0, values, n, skip, [](auto s, auto) { return ~s; });
    case cmBlackness:
      return WriteLoop<Bits, false>(row, x0, values, n, skip, [](auto, auto) { return 0u; });
    case cmWhiteness:
      return WriteLoop<Bits, false>(row, x0, values, n, skip, [](auto, auto) { return ~0u; });
    default:  // cmSrcCopy, and any code we do not know copies
      if (Bits == 32 && skip == nullptr) {
        // With no mask, a 32-bit run already has the row's byte layout and is copied in one go.
        std::memcpy(row + 4 * x0, values, static_cast<std::size_t>(n) * 4);
        return;
      }
      return WriteLoop<Bits, false>(row, x0, values, n, skip, [](auto s, auto) { return s; });
  }
}

}  // namespace

// TColor keeps red in the low byte and BGRX keeps blue there, so the channels trade places.
std::uint32_t ColorToBGRX(TColor color) {
  const TColor c = ColorToRGB(color);
  return kOpaque | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// lut is read only for 1-, 4- and 8-bit rows and is indexed by the stored value, unchecked. Direct
// formats ignore it; the 24- and 32-bit cases force the top byte to 0xFF.
void ReadBGRX(TPixelFormat format, const std::uint8_t* row, const int* xs, int n, const std::uint32_t* lut,
              std::uint32_t* out) {
  switch (format) {
    case TPixelFormat::pf1bit:
      return ReadWith(xs, n, out, [=](int x) { return lut[Px<1>::Get(row, x)]; });
    case TPixelFormat::pf4bit:
      return ReadWith(xs, n, out, [=](int x) { return lut[Px<4>::Get(row, x)]; });
    case TPixelFormat::pf8bit:
      return ReadWith(xs, n, out, [=](int x) { return lut[row[x]]; });
    case TPixelFormat::pf15bit:
      return ReadWith(xs, n, out, [=](int x) { return From555(Load16(row + 2 * x)); });
    case TPixelFormat::pf16bit:
      return ReadWith(xs, n, out, [=](int x) { return From565(Load16(row + 2 * x)); });
    case TPixelFormat::pf24bit:
      return ReadWith(xs, n, out, [=](int x) { return kOpaque | Px<24>::Get(row, x); });
    default:
      return ReadWith(xs, n, out, [=](int x) { return kOpaque | Load32(row + 4 * x); });
  }
}

void ReadStored(int bits, const std::uint8_t* row, const int* xs, int n, std::uint32_t* out) {
  switch (bits) {
    case 1:
      return ReadStoredAs<1>(row, xs, n, out);
    case 4:
      return ReadStoredAs<4>(row, xs, n, out);
    case 8:
      return ReadStoredAs<8>(row, xs, n, out);
    case 16:
      return ReadStoredAs<16>(row, xs, n, out);
    case 24:
      return ReadStoredAs<24>(row, xs, n, out);
    default:
      return ReadStoredAs<32>(row, xs, n, out);
  }
}

// Channels are truncated, not rounded. Red 255, green 128, blue 0 becomes 0x7E00 in 15 bits and
// 0xFC00 in 16, where green keeps six bits.
std::uint32_t EncodeDirect(TPixelFormat format, std::uint32_t bgrx) {
  const std::uint32_t r = (bgrx >> 16) & 0xFF, g = (bgrx >> 8) & 0xFF, b = bgrx & 0xFF;
  switch (format) {
    case TPixelFormat::pf15bit:
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case TPixelFormat::pf16bit:
      return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case TPixelFormat::pf24bit:
      return bgrx & 0xFFFFFF;
    default:
      return bgrx | kOpaque;
  }
}

// Each case passes a constant format, so the inner switch can be folded away. Element i depends
// only on input i, which lets out be the same array as bgrx, as ConvertRow needs.
void EncodeDirect(TPixelFormat format, const std::uint32_t* bgrx, int n, std::uint32_t* out) {
  switch (format) {
    case TPixelFormat::pf15bit:
      for (int i = 0; i < n; ++i) out[i] = EncodeDirect(TPixelFormat::pf15bit, bgrx[i]);
      return;
    case TPixelFormat::pf16bit:
      for (int i = 0; i < n; ++i) out[i] = EncodeDirect(TPixelFormat::pf16bit, bgrx[i]);
      return;
    case TPixelFormat::pf24bit:
      for (int i = 0; i < n; ++i) out[i] = bgrx[i] & 0xFFFFFF;
      return;
    default:
      for (int i = 0; i < n; ++i) out[i] = bgrx[i] | kOpaque;
      return;
  }
}

std::uint8_t NearestIndex(std::span<const TPaletteEntry> table, std::uint32_t bgrx) {
  const int r = (bgrx >> 16) & 0xFF, g = (bgrx >> 8) & 0xFF, b = bgrx & 0xFF;
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  const int count = static_cast<int>(std::min<std::size_t>(table.size(), 256));
  // An exact match ends the search early. The largest distance, 3 * 255 * 255 = 195075, fits an
  // int easily.
  for (int i = 0; i < count && bestDistance != 0; ++i) {
    const int dr = table[i].peRed - r, dg = table[i].peGreen - g, db = table[i].peBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// The span is kept, not the entries: the table must outlive the matcher and stay unchanged, since
// cached indexes are not recomputed.
TColorMatcher::TColorMatcher(std::span<const TPaletteEntry> table) : table_(table) {}

std::uint8_t TColorMatcher::Match(std::uint32_t bgrx) {
  constexpr std::uint64_t kUsed = 1ull << 63;
  // The top byte has no part in matching, so it is dropped to let equal colours share a slot.
  const std::uint32_t key = bgrx & 0xFFFFFF;
  // The product wraps at 32 bits and its top 10 bits pick one of 1024 slots; key 1 goes to slot
  // 632.
  std::uint64_t& slot = cache_[(key * 2654435761u) >> 22];
  // Without the used bit, an empty slot would look like black cached with index 0. Comparing the
  // whole key tells apart colours that share a slot.
  if ((slot & kUsed) != 0 && ((slot >> 8) & 0xFFFFFF) == key) return static_cast<std::uint8_t>(slot);
  const std::uint8_t index = NearestIndex(table_, bgrx);
  // A colliding colour simply replaces the older one, which costs a new search later but never a
  // wrong index.
  slot = kUsed | (static_cast<std::uint64_t>(key) << 8) | index;
  return index;
}

void TColorMatcher::Match(const std::uint32_t* bgrx, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = Match(bgrx[i]);
}

void WriteStored(int bits, std::uint8_t* row, int x0, const std::uint32_t* values, int n, TCopyMode rop,
                 const std::uint8_t* skip) {
  switch (bits) {
    case 1:
      return WriteAs<1>(row, x0, values, n, rop, skip);
    case 4:
      return WriteAs<4>(row, x0, values, n, rop, skip);
    case 8:
      return WriteAs<8>(row, x0, values, n, rop, skip);
    case 16:
      return WriteAs<16>(row, x0, values, n, rop, skip);
    case 24:
      return WriteAs<24>(row, x0, values, n, rop, skip);
    default:
      return WriteAs<32>(row, x0, values, n, rop, skip);
  }
}

// xs must hold at least width source positions; output always starts at pixel 0. scratch is the
// caller's so that its storage can be reused from row to row.
void ConvertRow(const RowConverter& c, const std::uint8_t* in, std::uint8_t* out, int width,
                std::vector<std::uint32_t>& scratch, const std::vector<int>& xs) {
  scratch.resize(static_cast<std::size_t>(width));
  const int toBits = BitsPerPixel(c.to);
  // Indexes pass through without a colour lookup, so 5 in a 4-bit row stays 5 in an 8-bit one.
  // Neither fromLut nor matcher is touched on this path.
  if (c.keepIndexes) {
    ReadStored(BitsPerPixel(c.from), in, xs.data(), width, scratch.data());
  } else {
    ReadBGRX(c.from, in, xs.data(), width, c.fromLut, scratch.data());
    if (toBits <= 8) {
      // The matcher must be non-null here; it overwrites the colours in scratch with their
      // indexes.
      c.matcher->Match(scratch.data(), width, scratch.data());
    } else {
      EncodeDirect(c.to, scratch.data(), width, scratch.data());
    }
  }
  WriteStored(toBits, out, 0, scratch.data(), width, cmSrcCopy, nullptr);
}

}  // namespace pixolo::pixels
