#include "gif/render/TransparencyMask.h"

#include <array>
#include <cstring>

#include "gif/model/BitmapHandle.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixolo {

namespace {

// Bit i of a byte moved to bit 7 - i: a compare gives the first pixel in the
// lowest bit, the mask wants it in the highest.
constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((v >> bit) & 1) r |= 0x80 >> bit;
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(r);
  }
  return table;
}();

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
// Gathers bit 0 of byte i into bit 7 - i of the top byte (the products never
// overlap, so no carry disturbs the result).
constexpr std::uint64_t kGatherReversed = 0x8040201008040201ULL;

// Eight pixels at once, without a branch per pixel: the high bit of each byte
// is set exactly where that byte is zero after the XOR.
std::uint8_t PackEight(const std::uint8_t* pixels, std::uint64_t pattern) {
  std::uint64_t v = 0;
  std::memcpy(&v, pixels, sizeof v);
  v ^= pattern;
  const std::uint64_t zero = ~(((v & kLowBits) + kLowBits) | v) & kHighBits;
  return static_cast<std::uint8_t>(((zero >> 7) * kGatherReversed) >> 56);
}

}  // namespace

std::uint8_t PackMaskRow(std::span<const std::uint8_t> pixels, std::uint8_t transparent, std::uint8_t* out) {
  const std::size_t width = pixels.size();
  const std::uint8_t* in = pixels.data();
  std::size_t x = 0;
  unsigned any = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(transparent));
  for (; x + 16 <= width; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
    out[x / 8] = kReversedBits[bits & 0xFF];
    out[x / 8 + 1] = kReversedBits[bits >> 8];
    any |= bits;
  }
#endif
  const std::uint64_t pattern = kEveryByte * transparent;
  for (; x + 8 <= width; x += 8) {
    const std::uint8_t byte = PackEight(in + x, pattern);
    out[x / 8] = byte;
    any |= byte;
  }
  if (x < width) {
    std::uint8_t byte = 0;
    for (std::size_t i = 0; x + i < width; ++i)
      if (in[x + i] == transparent) byte = static_cast<std::uint8_t>(byte | (0x80u >> i));
    out[x / 8] = byte;
    any |= byte;
  }
  return any != 0 ? 1 : 0;
}

TMaskBuilder::TMaskBuilder(int width, int height, std::uint8_t transparent, TMemoryBudgetHandle budget)
    : mask_(NewBitmap(std::move(budget))), width_(width), transparent_(transparent) {
  mask_->Recreate(width, height, TPixelFormat::pf1bit, nullptr);
}

std::unique_ptr<TBitmap> TMaskBuilder::Finish() {
  if (any_ == 0) return nullptr;
  return std::move(mask_);
}

}  // namespace pixolo
