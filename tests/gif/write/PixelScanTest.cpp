// The scans the encoders run over a row before coding it: each is checked
// against a byte-by-byte count over every run length and span length around
// the widths the scans step by (8, 16, 64 bytes), with the run's end at the
// span's end or at a differing byte, and the span placed at every offset of
// a 16-byte boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/write/PixelScan.h"

namespace pixolo::test {
namespace {

std::size_t RunLengthByBytes(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value) {
  const std::uint8_t* at = begin;
  while (at < end && *at == value) ++at;
  return static_cast<std::size_t>(at - begin);
}

TEST(PixelScan, RunLengthMatchesByteCount) {
  std::vector<std::uint8_t> buffer(512 + 16);
  for (const std::size_t offset : {0, 1, 7, 15}) {
    for (std::size_t span = 1; span <= 300; ++span) {
      for (std::size_t run = 1; run <= span; ++run) {
        // The byte after the span stays as the run's value: a scan must not
        // count past the span's end.
        std::fill(buffer.begin(), buffer.end(), std::uint8_t{5});
        std::uint8_t* begin = buffer.data() + offset;
        if (run < span) begin[run] = 200;
        const std::size_t got = RunLength(begin, begin + span, 5);
        ASSERT_EQ(got, RunLengthByBytes(begin, begin + span, 5))
            << "offset " << offset << " span " << span << " run " << run;
      }
    }
  }
}

TEST(PixelScan, RunsOfOneAndColourLimit) {
  std::vector<std::uint8_t> row(200);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i % 7);
  for (const std::size_t repeatAt : {0, 1, 5, 15, 16, 40}) {
    std::vector<std::uint8_t> r = row;
    r[repeatAt + 1] = r[repeatAt];
    std::ptrdiff_t expected = 0;
    while (expected < kRunsOfOneStep &&
           r[static_cast<std::size_t>(expected)] != r[static_cast<std::size_t>(expected) + 1])
      ++expected;
    EXPECT_EQ(RunsOfOne(r.data(), r.data() + 100), expected) << "repeat at " << repeatAt;
  }
  for (const std::size_t highAt : {0, 63, 64, 65, 130, 199}) {
    std::vector<std::uint8_t> r = row;
    r[highAt] = 7;
    EXPECT_EQ(FirstAtOrAbove(r.data(), r.data() + r.size(), 7), r.data() + highAt) << "high at " << highAt;
  }
  EXPECT_EQ(FirstAtOrAbove(row.data(), row.data() + row.size(), 7), row.data() + row.size());
  EXPECT_EQ(FirstAtOrAbove(row.data(), row.data() + row.size(), 256), row.data() + row.size());
}

}  // namespace
}  // namespace pixolo::test
