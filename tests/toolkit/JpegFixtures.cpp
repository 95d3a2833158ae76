/*
 * Encodes small synthetic pictures with libjpeg into memory, then reshapes the finished bytes at
 * marker level without decoding them. EncodeTestJpeg stands alone. The counting and reshaping
 * functions each start with Segments, which walks the markers after SOI and yields offsets into
 * the caller's bytes. The reshapers leave their input alone and build a new vector from those
 * offsets. Input that cannot be walked, or that lacks the wanted scan or frame header, ends in
 * std::invalid_argument.
 */
#include "tests/toolkit/JpegFixtures.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace pixolo::test {

namespace {

// JPEG markers (ITU T.81, table B.1) the reshaping looks for.
constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSOI = 0xD8;
constexpr std::uint8_t kEOI = 0xD9;
constexpr std::uint8_t kSOS = 0xDA;
constexpr std::uint8_t kRST0 = 0xD0;
constexpr std::uint8_t kRST7 = 0xD7;
constexpr std::uint8_t kTEM = 0x01;

bool IsFrameHeader(std::uint8_t marker) {
  // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct Segment {
  std::uint8_t Marker;
  std::size_t Begin;  // at the 0xFF
  std::size_t End;    // past its parameters, and for a scan past its entropy-coded data
};

// Returns the offset of the 0xFF that opens the next real marker, or file.size() when none
// follows. For 12 FF 00 34 FF D9 starting at 0 it steps over the stuffed pair and returns 4.
std::size_t EntropyDataEnd(std::span<const std::uint8_t> file, std::size_t p) {
  while (p + 1 < file.size()) {
    const std::uint8_t next = file[p + 1];
    // FF 00 is a stuffed data byte, FF D0..D7 a restart marker inside the data.
    if (file[p] == kMarker && next != 0x00 && !(next >= kRST0 && next <= kRST7)) return p;
    ++p;
  }
  return file.size();
}

std::vector<Segment> Segments(std::span<const std::uint8_t> file) {
  if (file.size() < 2 || file[0] != kMarker || file[1] != kSOI) throw std::invalid_argument("not a JPEG");
  std::vector<Segment> segments;
  std::size_t p = 2;
  while (p + 1 < file.size()) {
    if (file[p] != kMarker) throw std::invalid_argument("no marker where one belongs");
    const std::uint8_t marker = file[p + 1];
    Segment segment{marker, p, p + 2};
    if (marker != kEOI && marker != kTEM && !(marker >= kRST0 && marker <= kRST7)) {
      if (p + 3 >= file.size()) throw std::invalid_argument("segment cut short");
      // The stored length counts its own two bytes, so it is added to p + 2: at p = 2 a length of
      // 00 11 gives 4 + 17 = 21, where the next marker starts.
      segment.End += static_cast<std::size_t>(file[p + 2] << 8 | file[p + 3]);
    }
    // Must follow the length step, so that the search starts past the scan's parameters.
    if (marker == kSOS) segment.End = EntropyDataEnd(file, segment.End);
    segments.push_back(segment);
    if (marker == kEOI) break;
    p = segment.End;
  }
  return segments;
}

// The result refers into the vector passed in, so callers keep that vector in a local variable.
// Only SOS segments count index down; a negative index finds nothing and throws.
const Segment& NthScan(const std::vector<Segment>& segments, int index) {
  for (const Segment& segment : segments)
    if (segment.Marker == kSOS && index-- == 0) return segment;
  throw std::invalid_argument("no such scan");
}

// The sum wraps modulo 256. The channel term keeps colour planes apart: at (0, 0) they are 0, 11
// and 22.
std::uint8_t Texture(int x, int y, int channel) {
  return static_cast<std::uint8_t>(x * 3 + y * 5 + (x * y + channel * 11) % 23);
}

}  // namespace

std::vector<std::uint8_t> EncodeTestJpeg(const TJpegShape& shape) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);  // a fixture libjpeg rejects ends the test run with its message
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself. Pointer and size are final only after
  // jpeg_finish_compress, and destroying cinfo does not release it, hence the std::free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  const int channels = shape.Colour ? 3 : 1;
  cinfo.image_width = static_cast<JDIMENSION>(shape.Width);
  cinfo.image_height = static_cast<JDIMENSION>(shape.Height);
  cinfo.input_components = channels;
  cinfo.in_color_space = shape.Colour ? JCS_RGB : JCS_GRAYSCALE;
  // Needs in_color_space set beforehand and resets the other parameters, so quality and
  // progression have to come after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  if (shape.Progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // A flat picture skips the fill loop, so each row stays at 128.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(shape.Width * channels), 128);
  for (int y = 0; y < shape.Height; ++y) {
    for (int x = 0; x < shape.Width && !shape.Flat; ++x)
      for (int c = 0; c < channels; ++c) row[static_cast<std::size_t>(x * channels + c)] = Texture(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> file(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return file;
}

int ScanCount(std::span<const std::uint8_t> file) {
  int count = 0;
  for (const Segment& segment : Segments(file)) count += segment.Marker == kSOS ? 1 : 0;
  return count;
}

// Copies start at the SOS marker, so tables defined before it are not repeated. A scan at 600 to
// 1000 with extra = 2 adds 800 bytes.
std::vector<std::uint8_t> RepeatScan(std::span<const std::uint8_t> file, int index, int extra) {
  const auto segments = Segments(file);
  const Segment& scan = NthScan(segments, index);
  std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(scan.End));
  for (int i = 0; i < extra; ++i)
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(scan.Begin),
               file.begin() + static_cast<std::ptrdiff_t>(scan.End));
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(scan.End), file.end());
  return out;
}

std::vector<std::uint8_t> CutAfterScan(std::span<const std::uint8_t> file, int index) {
  const auto segments = Segments(file);
  return {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(NthScan(segments, index).End)};
}

std::vector<std::uint8_t> WithDeclaredSize(std::span<const std::uint8_t> file, int width, int height) {
  std::vector<std::uint8_t> out(file.begin(), file.end());
  for (const Segment& segment : Segments(file)) {
    if (!IsFrameHeader(segment.Marker)) continue;
    // Length (2), precision (1), then the height and the width, big-endian.
    const std::size_t at = segment.Begin + 5;
    // Offset 5 also skips the two marker bytes. Each size keeps its low 16 bits: 300 is written as
    // 01 2C, 65536 as 00 00.
    out[at] = static_cast<std::uint8_t>(height >> 8);
    out[at + 1] = static_cast<std::uint8_t>(height);
    out[at + 2] = static_cast<std::uint8_t>(width >> 8);
    out[at + 3] = static_cast<std::uint8_t>(width);
    return out;
  }
  throw std::invalid_argument("no frame header");
}

}  // namespace pixolo::test
