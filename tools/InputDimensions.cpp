/*
 * Reads the first 32 bytes of a file, recognises PNG or BMP by its opening bytes and raises a GIF
 * error when either stated side is over the frame limit. Files that cannot be opened, are shorter
 * or have another format pass without complaint, so passing does not mean the picture is valid.
 */
#include "tools/InputDimensions.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gif/model/GIFException.h"
#include "gif/write/FrameConversion.h"
#include "toolkit/Streams.h"

namespace pixolo::tool {

namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n"};
constexpr std::size_t kPngWidthAt = 16;  // in IHDR, big-endian, after its length and type
constexpr std::size_t kBmpWidthAt = 18;  // in the info header, little-endian, signed
constexpr std::size_t kBmpInfoHeaderAt = 14;
constexpr std::uint32_t kBmpCoreHeaderSize = 12;  // 16-bit sides: always small enough

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 bits would not
  // fit a signed int.
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

bool TooLarge(std::int64_t width, std::int64_t height) {
  // 64-bit parameters hold both PNG's unsigned and BMP's signed sides; a side equal to the limit
  // passes.
  return std::llabs(width) > kMaxFrameSide || std::llabs(height) > kMaxFrameSide;
}

}  // namespace

void CheckFitsGifFrame(const std::string& fileName) {
  std::array<std::uint8_t, 32> head{};
  std::int64_t length = 0;
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    length = file.Read(head.data(), static_cast<std::int64_t>(head.size()));
  } catch (const Exception&) {
    return;  // loading the picture says what is wrong with the file
  }
  if (length < static_cast<std::int64_t>(head.size())) return;
  const std::string_view bytes(reinterpret_cast<const char*>(head.data()), head.size());
  bool tooLarge = false;
  if (bytes.starts_with(kPngSignature)) {
    tooLarge = TooLarge(BigEndian32(&head[kPngWidthAt]), BigEndian32(&head[kPngWidthAt + 4]));
  } else if (bytes.starts_with("BM") && LittleEndian32(&head[kBmpInfoHeaderAt]) != kBmpCoreHeaderSize) {
    // The cast restores the sign: a height of -100 is stored as 0xFFFFFF9C, which unsigned would
    // be 4294967196 and refused.
    tooLarge = TooLarge(static_cast<std::int32_t>(LittleEndian32(&head[kBmpWidthAt])),
                        static_cast<std::int32_t>(LittleEndian32(&head[kBmpWidthAt + 4])));
  }
  if (tooLarge) RaiseGIFError(FailureKind::GIFInvalidDimensions);
}

}  // namespace pixolo::tool
