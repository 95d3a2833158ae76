// The packer's copies of one code against the same codes put one by one: the
// words written and the bits left pending must agree for every width, every
// count of bits pending before, and series that end inside a word, on a word's
// end, or words later.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/write/CodePacker.h"

namespace pixolo::test {
namespace {

TEST(CodePacker, CopiesAgreeWithCodesPutOneByOne) {
  std::vector<std::uint32_t> byCopies(64);
  std::vector<std::uint32_t> byCodes(64);
  for (int width = 1; width <= 12; ++width) {
    const std::uint32_t code = 0xA5Bu & ((1u << width) - 1);
    for (int pending = 0; pending < 32; ++pending) {
      for (std::uint64_t count = 0; count <= 120; ++count) {
        TCodePacker::TCursor copies{0, 0, byCopies.data()};
        TCodePacker::TCursor codes{0, 0, byCodes.data()};
        // Pending bits of a pattern of their own, so that a copy shifted
        // into them shows.
        const std::uint32_t before = 0x5A5A5A5Au & ((std::uint64_t{1} << pending) - 1);
        copies.Put(before, pending);
        codes.Put(before, pending);
        copies.PutCopies(code, width, count);
        for (std::uint64_t i = 0; i < count; ++i) codes.Put(code, width);
        const auto words = codes.Out - byCodes.data();
        ASSERT_EQ(copies.Out - byCopies.data(), words) << width << " " << pending << " " << count;
        for (std::ptrdiff_t i = 0; i < words; ++i)
          ASSERT_EQ(byCopies[i], byCodes[i]) << width << " " << pending << " " << count << " word " << i;
        ASSERT_EQ(copies.Count, codes.Count) << width << " " << pending << " " << count;
        ASSERT_EQ(copies.Bits, codes.Bits) << width << " " << pending << " " << count;
      }
    }
  }
}

}  // namespace
}  // namespace pixolo::test
