// Saving to streams that are not memory: the picture goes out in a few large
// writes, the same bytes as into memory, with the same progress; a target
// that fails ends the save with its error, keeps what it took, and the next
// save is as if nothing had happened.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/GiflibFiles.h"
#include "tests/support/LoadResult.h"

namespace pixolo::test {
namespace {

// Takes writes like a file, records their sizes, and refuses every byte
// beyond its capacity (a full disk).
class RecordingStream : public TStream {
 public:
  explicit RecordingStream(std::int64_t capacity = INT64_MAX) : capacity_(capacity) {}

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    writes.push_back(count);
    const std::int64_t taken = std::min(count, capacity_ - static_cast<std::int64_t>(bytes.size()));
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), in, in + taken);
    return taken;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    EXPECT_TRUE(origin == TSeekOrigin::soCurrent && offset == 0) << "a writer seeks";
    return static_cast<std::int64_t>(bytes.size());
  }

  Bytes bytes;
  std::vector<std::int64_t> writes;

 private:
  std::int64_t capacity_;
};

// An animation of 40 frames with extensions, local tables on some.
Bytes AnimationFile() {
  GiflibPicture picture{200, 150, 64, 0, {}};
  for (int i = 0; i < 40; ++i) {
    GiflibFrame frame{0, 0, 200, 150, i % 4 == 1, i % 3 == 0 ? 32 : 0, 5, 1, i % 2 == 0 ? 3 : -1, {}};
    frame.Pixels = PhotoLikePixels(200, 150, static_cast<unsigned>(i), i % 3 == 0 ? 32 : 64);
    picture.Frames.push_back(std::move(frame));
  }
  return EncodeWithGiflib(picture);
}

TEST(SaveStreaming, LargeWritesTheSameBytesTheSameProgress) {
  Loaded picture = Load(AnimationFile());
  ASSERT_EQ(picture.Failure, test::NoFailure);
  TMemoryStream memory;
  picture.Progress.clear();
  picture.Image->SaveToStream(memory);
  const std::vector<ProgressReport> memoryProgress = picture.Progress;

  RecordingStream file;
  picture.Progress.clear();
  picture.Image->SaveToStream(file);
  EXPECT_EQ(file.bytes, Bytes(memory.Bytes().begin(), memory.Bytes().end()));
  ASSERT_GT(file.bytes.size(), 200000u);
  // Only the last write is shorter than the buffer.
  for (std::size_t i = 0; i + 1 < file.writes.size(); ++i) EXPECT_EQ(file.writes[i], 64 * 1024) << i;
  EXPECT_EQ(file.writes.size(), (file.bytes.size() + 65535) / 65536);

  ASSERT_EQ(picture.Progress.size(), memoryProgress.size());
  ASSERT_EQ(picture.Progress.size(), 42u);  // starting, one per frame, ending
  for (std::size_t i = 0; i < picture.Progress.size(); ++i) {
    EXPECT_EQ(picture.Progress[i].Stage, memoryProgress[i].Stage);
    EXPECT_EQ(picture.Progress[i].Percent, memoryProgress[i].Percent);
    EXPECT_EQ(picture.Progress[i].Message, "Saving...");
  }
  EXPECT_EQ(picture.Progress[20].Percent, MulDiv(20, 100, 40));
  EXPECT_EQ(picture.Progress.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(picture.Progress.back().Percent, 100);
}

TEST(SaveStreaming, AFullTargetFailsWithItsErrorAndKeepsWhatItTook) {
  Loaded picture = Load(AnimationFile());
  TMemoryStream memory;
  picture.Image->SaveToStream(memory);
  for (const std::int64_t capacity :
       {std::int64_t{0}, std::int64_t{5000}, std::int64_t{70000}, std::int64_t{250000}}) {
    RecordingStream full(capacity);
    picture.Progress.clear();
    EXPECT_THROW(picture.Image->SaveToStream(full), EWriteError) << capacity;
    EXPECT_EQ(full.bytes, Bytes(memory.Bytes().begin(), memory.Bytes().begin() + capacity));
    ASSERT_FALSE(picture.Progress.empty());
    EXPECT_EQ(picture.Progress.back().Stage, TProgressStage::psEnding);
    EXPECT_EQ(picture.Progress.back().Percent, 0);
    // A save broken off in the middle of a frame leaves nothing behind that
    // changes the next one.
    TMemoryStream again;
    picture.Image->SaveToStream(again);
    EXPECT_EQ(Bytes(again.Bytes().begin(), again.Bytes().end()),
              Bytes(memory.Bytes().begin(), memory.Bytes().end()));
  }
}

TEST(SaveStreaming, SaveToFileReadsBack) {
  const Bytes original = AnimationFile();
  Loaded picture = Load(original);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("pixolo-save-" + std::to_string(::getpid()) + ".gif");
  picture.Image->SaveToFile(path.string());
  TGIFImage again;
  again.LoadFromFile(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(again.FrameList().ItemCount(), picture.Frames());
  for (int i = 0; i < picture.Frames(); ++i) {
    const auto pixels = again.FrameList().FrameAt(i)->PixelSpan();
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture.Frame(i).PixelSpan().begin())) << i;
  }
}

}  // namespace
}  // namespace pixolo::test
