// Loads arbitrary bytes as a PNG and walks what was read: every pixel's
// colour and the mask. A picture that loads is written as PNG and read again,
// and must come back with the same colours and the same mask. Every chunk's
// CRC is made right first, or nearly every mutation would stop at the first
// checksum.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/PngImage.h"
#include "toolkit/Streams.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 20;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Chunks after the 8-byte signature: length (big-endian), type, data, CRC over type and data.
std::vector<std::uint8_t> WithRightChecksums(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::size_t length =
        static_cast<std::size_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (length > file.size() - at - 12) break;
    const std::uint32_t crc = Crc32(&file[at + 4], length + 4);
    for (int i = 0; i < 4; ++i) file[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += length + 12;
  }
  return file;
}

// Colours, then mask bits, of every pixel.
std::vector<std::uint32_t> Pixels(const pixolo::TBitmap& bitmap) {
  std::vector<std::uint32_t> all;
  const pixolo::TBitmap* mask = bitmap.Transparent() ? bitmap.TransparencyMask() : nullptr;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      all.push_back(static_cast<std::uint32_t>(bitmap.PixelColor(x, y)) |
                    (mask != nullptr && mask->PixelColor(x, y) != 0 ? 1u << 31 : 0));
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  TPngImage png;
  const std::vector<std::uint8_t> file = WithRightChecksums(data, size);
  TCustomMemoryStream stream(file);
  try {
    png.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  TMemoryStream written;
  png.SaveToStream(written);
  written.SetPosition(0);
  TPngImage again;
  again.LoadFromStream(written);
  if (Pixels(again) != Pixels(png)) __builtin_trap();
  return 0;
}
