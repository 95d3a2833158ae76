// The fast image data decoder against the one-pixel-at-a-time reference:
// pixels, warnings, stream position and failure must agree. The first four
// bytes choose the frame: width, height, interlacing and fill value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/model/LZWDecoder.h"
#include "tests/gif/ReferenceDecoder.h"

namespace {

struct Outcome {
  std::vector<std::uint8_t> Pixels;
  std::vector<std::string> Warnings;
  std::int64_t Position = 0;
  std::string Failure;
  bool operator==(const Outcome&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  if (size < 4) return 0;
  const int width = data[0];
  const int height = data[1] & 0x7F;
  const bool interlaced = (data[1] & 0x80) != 0;
  const std::uint8_t fill = data[2] % 3 == 0 ? data[3] : 0;
  const std::span<const std::uint8_t> imageData(data + 4, size - 4);

  Outcome fast;
  fast.Pixels.assign(static_cast<std::size_t>(width * height), 0xA5);
  TCustomMemoryStream fastStream(imageData);
  try {
    TLZWDecoder::Decode(fastStream, fast.Pixels.empty() ? nullptr : fast.Pixels.data(), width, height,
                        interlaced, fill, [&](const char* m) { fast.Warnings.emplace_back(m); });
  } catch (const GIFException& e) {
    fast.Failure = e.Message();
  }
  fast.Position = fastStream.Position();

  Outcome reference;
  TCustomMemoryStream referenceStream(imageData);
  test::ReferenceDecoder decoder(referenceStream, reference.Warnings);
  try {
    decoder.Decode(reference.Pixels, width, height, interlaced, fill);
  } catch (const GIFException& e) {
    reference.Failure = e.Message();
  }
  if (reference.Pixels.empty()) reference.Pixels.assign(static_cast<std::size_t>(width * height), fill);
  reference.Position = referenceStream.Position();

  if (!(fast == reference)) __builtin_trap();
  return 0;
}
