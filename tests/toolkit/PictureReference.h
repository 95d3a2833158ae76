// Independent references for decoded pictures: ImageMagick's reading of a
// file as 8-bit RGBA rows, and the comparison of a bitmap (with its explicit
// mask) against such rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolRunner.h"
#include "toolkit/Bitmap.h"

namespace pixolo::test {

// ImageMagick's reading of file (a "[N]" after the name picks an entry) as
// 8-bit RGBA rows; empty when convert fails. The samples come out at 16 bits
// and are rounded to 8 here: convert's own reduction truncates, where a
// 16-bit file's nearest 8-bit value is wanted.
inline std::vector<std::uint8_t> MagickRgba(const std::string& file, const std::filesystem::path& scratch) {
  const auto out = scratch / "reference.rgba";
  std::filesystem::remove(out);
  const RunResult result =
      RunProgram({"convert", file, "-depth", "16", "-endian", "MSB", "rgba:" + out.string()}, scratch);
  if (result.status != 0) ADD_FAILURE() << "convert " << file << ": " << result.err;
  const auto wide = ReadBytes(out);
  std::vector<std::uint8_t> samples(wide.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const unsigned v = static_cast<unsigned>(wide[2 * i]) << 8 | wide[2 * i + 1];  // big-endian
    samples[i] = static_cast<std::uint8_t>((v * 2 + 257) / 514);                   // v / 257, rounded
  }
  return samples;
}

// How a picture differs from reference RGBA rows: a pixel must be transparent
// (its explicit mask bit set, the bitmap drawn transparently) exactly where the
// reference's alpha is below half, and its colour must lie within tolerance of
// the reference's, under transparent pixels too when hiddenColours is set.
// Empty when they agree; otherwise the count and the first difference.
inline std::string Differences(const TBitmap& bitmap, const std::vector<std::uint8_t>& rgba, int tolerance,
                               bool hiddenColours = true) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4)
    return "reference has " + std::to_string(rgba.size()) + " bytes for " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels";
  const TBitmap* mask = bitmap.Transparent() ? bitmap.TransparencyMask() : nullptr;
  int count = 0;
  std::ostringstream first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* want = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool wantHidden = want[3] < 128;
      const bool hidden = mask != nullptr && mask->PixelColor(x, y) == clWhite;
      const TColor c = bitmap.PixelColor(x, y);
      const int got[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
      bool same = hidden == wantHidden;
      if (!wantHidden || hiddenColours)
        for (int i = 0; i < 3; ++i) same = same && std::abs(got[i] - want[i]) <= tolerance;
      if (same) continue;
      if (count++ == 0)
        first << "(" << x << ", " << y << "): got rgb " << got[0] << " " << got[1] << " " << got[2]
              << (hidden ? " hidden" : "") << ", want rgba " << +want[0] << " " << +want[1] << " " << +want[2]
              << " " << +want[3];
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, first " + first.str();
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose IHDR claims another size (width and height big-endian at 16
// and 20), with the chunk's CRC (over type and data, at 29) made right again.
inline std::vector<std::uint8_t> PngWithSize(std::vector<std::uint8_t> file, std::uint32_t width,
                                             std::uint32_t height) {
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, Crc32(&file[12], 17));
  return file;
}

// What a failed call raised: its kind and message.
struct Failure {
  FailureKind kind = FailureKind::Unspecified;
  std::string message = "<no error>";
  bool operator==(const Failure&) const = default;
};

inline void PrintTo(const Failure& failure, std::ostream* out) {
  *out << "kind " << static_cast<int>(failure.kind) << ", \"" << failure.message << "\"";
}

template <class F>
Failure FailureOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return {e.Kind(), e.Message()};
  }
  return {};
}

}  // namespace pixolo::test
