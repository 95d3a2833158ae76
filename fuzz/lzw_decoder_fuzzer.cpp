// The fast image data decoder against the one-pixel-at-a-time reference:
// pixels, warnings, stream position and failure must agree. The first four
// bytes choose the frame: width, height, interlacing and fill value.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/gif/model/DecodeOutcome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo::test;
  if (size < 4) return 0;
  const int width = data[0];
  const int height = data[1] & 0x7F;
  const bool interlaced = (data[1] & 0x80) != 0;
  const std::uint8_t fill = data[2] % 3 == 0 ? data[3] : 0;
  const std::span<const std::uint8_t> imageData(data + 4, size - 4);
  if (!(Decode(imageData, width, height, interlaced, fill) ==
        DecodeReference(imageData, width, height, interlaced, fill)))
    __builtin_trap();
  return 0;
}
