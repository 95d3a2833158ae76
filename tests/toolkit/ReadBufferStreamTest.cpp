// Reading through the buffer delivers what reading the source directly does,
// for any mix of read sizes and seeks, with few reads of the source.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "toolkit/Exceptions.h"
#include "toolkit/ReadBufferStream.h"

namespace pixolo {
namespace {

// Memory read like a file: counted reads, and at most limit bytes each.
class CountingSource : public TCustomMemoryStream {
 public:
  CountingSource(std::span<const std::uint8_t> data, std::int64_t limit)
      : TCustomMemoryStream(data), limit_(limit) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    ++reads;
    return TCustomMemoryStream::Read(buffer, std::min(count, limit_));
  }
  std::span<const std::uint8_t> ContiguousBytes() override { return {}; }
  int reads = 0;

 private:
  std::int64_t limit_;
};

std::vector<std::uint8_t> Counted(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(ReadBufferStream, ReadsAndSeeksAsTheSourceDoes) {
  const std::vector<std::uint8_t> bytes = Counted(10000);
  // (seek to, or -1 to read on; bytes to read)
  const struct {
    std::int64_t SeekTo;
    std::int64_t Count;
  } steps[] = {{-1, 1},     {-1, 3},   {-1, 100},  {-1, 256},  {-1, 257},   {5000, 2},  {-1, 4000},
               {10, 1},     {-1, 600}, {9990, 50}, {-1, 5},    {20000, 10}, {0, 10000}, {-1, 1},
               {9000, 999}, {-1, 2},   {300, 0},   {-1, 1024}, {-1, 1}};
  CountingSource source(bytes, 1 << 20);
  TReadBufferStream buffered(source, 256);
  TCustomMemoryStream direct(bytes);
  for (const auto& step : steps) {
    if (step.SeekTo >= 0) {
      EXPECT_EQ(buffered.Seek(step.SeekTo, TSeekOrigin::soBeginning),
                direct.Seek(step.SeekTo, TSeekOrigin::soBeginning));
    }
    std::vector<std::uint8_t> got(static_cast<std::size_t>(step.Count) + 1, 0xAA);
    std::vector<std::uint8_t> want(got.size(), 0xAA);
    EXPECT_EQ(buffered.Read(got.data(), step.Count), direct.Read(want.data(), step.Count))
        << "at " << direct.Position();
    EXPECT_EQ(got, want);
    EXPECT_EQ(buffered.Position(), direct.Position());
  }
  EXPECT_EQ(buffered.Size(), 10000);
  buffered.SyncSource();
  EXPECT_EQ(source.Position(), direct.Position());
}

TEST(ReadBufferStream, SmallReadsTakeTheSourceABufferAtATime) {
  const std::vector<std::uint8_t> bytes = Counted(64 * 1024);
  CountingSource source(bytes, 1 << 20);
  TReadBufferStream buffered(source, 4096);
  std::uint8_t byte = 0;
  std::int64_t sum = 0;
  while (buffered.Read(&byte, 1) == 1) sum += byte;
  EXPECT_EQ(sum, std::accumulate(bytes.begin(), bytes.end(), std::int64_t{0}));
  // Sixteen fills and the one that finds the end.
  EXPECT_LE(source.reads, 17);
}

TEST(ReadBufferStream, ASourceThatDeliversLessEndsTheReadAsItWould) {
  const std::vector<std::uint8_t> bytes = Counted(1000);
  CountingSource source(bytes, 100);
  TReadBufferStream buffered(source, 256);
  std::vector<std::uint8_t> got(500);
  // The source answers 100 of a fill: the read ends there, short.
  EXPECT_EQ(buffered.Read(got.data(), 500), 100);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, bytes.begin()));
  // A read of the buffer's size or more goes to the source as it is.
  EXPECT_EQ(buffered.Read(got.data(), 300), 100);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, bytes.begin() + 100));
  EXPECT_THROW(buffered.Write(got.data(), 1), EWriteError);
}

}  // namespace
}  // namespace pixolo
