// JPEG files for the decoder's limits, written by libjpeg's own compressor and
// then reshaped at their markers the way a hostile file is: scans repeated,
// the frame header's size changed, the data cut short.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixolo::test {

struct TJpegShape {
  int Width = 64;
  int Height = 64;
  // libjpeg's standard progressive script: 6 scans for grey, 10 for colour.
  bool Progressive = false;
  bool Colour = false;
  // One grey level: every AC scan is a few bytes of "end of band" runs.
  bool Flat = false;
};

// A picture with some texture (unless flat), encoded by libjpeg at quality 85.
std::vector<std::uint8_t> EncodeTestJpeg(const TJpegShape& shape);

// The number of scans (start-of-scan markers) in the file.
int ScanCount(std::span<const std::uint8_t> file);

// The file with scan `index` (in file order) followed by `extra` copies of itself.
std::vector<std::uint8_t> RepeatScan(std::span<const std::uint8_t> file, int index, int extra);

// The file up to the end of scan `index`, without the scans after it and the end marker.
std::vector<std::uint8_t> CutAfterScan(std::span<const std::uint8_t> file, int index);

// The file with the frame header declaring another width and height.
std::vector<std::uint8_t> WithDeclaredSize(std::span<const std::uint8_t> file, int width, int height);

}  // namespace pixolo::test
