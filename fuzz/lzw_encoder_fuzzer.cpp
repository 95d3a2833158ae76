// Encodes arbitrary pixels with both encoders and checks them against the
// step-by-step reference encoders byte for byte, then decodes what they wrote
// and checks that the pixels come back. The first four bytes choose the
// frame: code size, row order, encoder, width and colour limit; the rest are
// its pixels (as many whole rows as there are).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/model/LZWDecoder.h"
#include "gif/write/LZWEncoder.h"
#include "gif/write/RLEEncoder.h"
#include "tests/gif/write/ReferenceEncoders.h"
#include "toolkit/Streams.h"

namespace {

constexpr std::size_t kMaxPixels = 1 << 18;

template <class Encoder>
std::vector<std::uint8_t> EncodeFast(int codeSize, int width, int height, bool interlaced,
                                     const std::uint8_t* pixels, int limit, bool& failed) {
  pixolo::TMemoryStream out;
  failed = false;
  try {
    Encoder().Encode(out, codeSize, width, height, interlaced, pixels, limit);
  } catch (const pixolo::GIFException&) {
    failed = true;
  }
  return {out.Bytes().begin(), out.Bytes().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  if (size < 5) return 0;
  const int codeSize = 1 + data[0] % 8;
  const bool interlaced = (data[0] & 0x10) != 0;
  const bool runLength = (data[0] & 0x20) != 0;
  // Mostly pixels inside the table; sometimes whatever the bytes are.
  const bool masked = (data[0] & 0xC0) != 0xC0;
  const int width = 1 + (data[1] | (data[2] & 0x0F) << 8);
  const int limit = data[3] == 0 ? 1 << codeSize : data[3];
  std::vector<std::uint8_t> pixels(data + 4, data + std::min(size, 4 + kMaxPixels));
  const int height = static_cast<int>(pixels.size() / static_cast<std::size_t>(width));
  if (height == 0) return 0;
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (masked)
    for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(pixel % std::min(limit, 1 << codeSize));

  bool failed = false;
  const std::vector<std::uint8_t> written =
      runLength ? EncodeFast<TRLEEncoder>(codeSize, width, height, interlaced, pixels.data(), limit, failed)
                : EncodeFast<TLZWEncoder>(codeSize, width, height, interlaced, pixels.data(), limit, failed);
  const test::ReferenceOutput expected =
      runLength
          ? test::ReferenceRLEEncoder().Encode(codeSize, width, height, interlaced, pixels.data(), limit)
          : test::ReferenceLZWEncoder().Encode(codeSize, width, height, interlaced, pixels.data(), limit);
  if (written != expected.Bytes || failed != expected.ColourFailure) __builtin_trap();
  if (failed) return 0;

  std::vector<std::uint8_t> decoded(pixels.size(), 0);
  TCustomMemoryStream stream(written);
  TLZWDecoder::Decode(stream, decoded.data(), width, height, interlaced, 0,
                      [](const char*) { __builtin_trap(); });
  if (decoded != pixels) __builtin_trap();
  return 0;
}
