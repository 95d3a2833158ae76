// Files the tool replaces, as a user meets them: what the old file's mode,
// protection and other names ask for, what a failed write leaves, and names
// that other programs' temporary files would push past the file system's
// limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/GIFBytes.h"
#include "tests/support/ToolRunner.h"
#include "tests/tools/BoundedRun.h"

namespace pixolo::test {
namespace {

// A 2 x 2 GIF of two colours; seed picks the pixels, so two fixtures differ.
Bytes TinyGif(int seed) {
  Bytes gif = Header(2, 2, 0x80);
  Append(gif, ColorTable(2));
  Append(gif, ImageDescriptor(0, 0, 2, 2));
  Append(gif, LiteralImageData(2, {static_cast<std::uint8_t>(seed & 1), 1, 0, 1}));
  gif.push_back(0x3B);
  return gif;
}

// A screen of 65535 x 65535 and many 1 x 1 frames: a file of some KiB whose
// frames as 24-bit BMP files would need far more than any disk holds.
Bytes HugeScreenManyFrames(int frames) {
  Bytes gif = Header(65535, 65535, 0x80);
  Append(gif, ColorTable(2));
  for (int i = 0; i < frames; ++i) {
    Append(gif, ImageDescriptor(0, 0, 1, 1));
    Append(gif, LiteralImageData(2, {1}));
  }
  gif.push_back(0x3B);
  return gif;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

std::size_t FilesIn(const std::filesystem::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
  return count;
}

class ReplacedFiles : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    WriteBytes(Path("in.gif"), TinyGif(0));
    WriteBytes(Path("old.gif"), TinyGif(1));
    old_ = ReadBytes(Path("old.gif"));
  }
  RunResult Convert(const std::string& out, bool force = false) const {
    std::vector<std::string> args{"convert", out, Path("in.gif")};
    if (force) args.push_back("--force");
    return Tool(args);
  }
  Bytes old_;
};

TEST_F(ReplacedFiles, ThePermissionsOfTheReplacedFileStay) {
  for (const mode_t mode : {0600, 0640, 0644}) {
    ::chmod(Path("old.gif").c_str(), mode);
    ASSERT_EQ(Convert(Path("old.gif")).status, 0);
    EXPECT_EQ(ModeOf(Path("old.gif")), mode);
    EXPECT_NE(ReadBytes(Path("old.gif")), old_);
  }
}

TEST_F(ReplacedFiles, AWriteProtectedFileIsReplacedOnlyWithForce) {
  ::chmod(Path("old.gif").c_str(), 0444);
  const RunResult refused = Convert(Path("old.gif"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("write-protected"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(Path("old.gif")), old_);
  ASSERT_EQ(Convert(Path("old.gif"), true).status, 0);
  EXPECT_NE(ReadBytes(Path("old.gif")), old_);
  EXPECT_EQ(ModeOf(Path("old.gif")), 0444);
}

TEST_F(ReplacedFiles, AFileWithOtherNamesIsSaidAndWithForceWrittenIntoForAllNames) {
  std::filesystem::create_hard_link(Path("old.gif"), Path("other-name.gif"));
  const RunResult refused = Convert(Path("old.gif"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("hard links"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(Path("other-name.gif")), old_);
  ASSERT_EQ(Convert(Path("old.gif"), true).status, 0);
  EXPECT_NE(ReadBytes(Path("old.gif")), old_);
  EXPECT_EQ(ReadBytes(Path("other-name.gif")), ReadBytes(Path("old.gif")));
  EXPECT_EQ(std::filesystem::hard_link_count(Path("old.gif")), 2U);
}

TEST_F(ReplacedFiles, NoVerbWritesThroughASymbolicLink) {
  WriteBytes(Path("victim"), old_);
  std::filesystem::create_directory(Path("frames"));
  std::filesystem::create_symlink(Path("victim"), Path("link.bmp"));
  std::filesystem::create_symlink(Path("victim"), Path("frames/frame-000.bmp"));
  std::filesystem::create_symlink(Path("victim"), Path("frames/frame-000.pgm"));
  std::filesystem::create_symlink(Path("victim"), Path("link.gif"));
  for (const auto& args : {std::vector<std::string>{"render", Path("in.gif"), Path("link.bmp")},
                           std::vector<std::string>{"render", Path("in.gif"), Path("frames")},
                           std::vector<std::string>{"indexes", Path("in.gif"), Path("frames")},
                           std::vector<std::string>{"convert", Path("link.gif"), Path("in.gif")}}) {
    SCOPED_TRACE(args[0] + " " + args[2]);
    const RunResult run = Tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a plain file"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(Path("victim")), old_);
  }
}

TEST_F(ReplacedFiles, AFailedWriteLeavesTheOldFileWholeAndNoPartOfTheNew) {
  // A picture whose BMP is larger than the run may write: the write fails
  // as on a full disk.
  WriteBytes(Path("big.gif"), [] {
    Bytes gif = Header(300, 300, 0x80);
    Append(gif, ColorTable(2));
    gif.push_back(0x3B);
    return gif;
  }());
  WriteBytes(Path("out.bmp"), old_);
  std::filesystem::create_directory(Path("pgm"));
  const RunLimits limits{30, 0, 64 * 1024};
  const BoundedResult render =
      RunBounded({PIXOLO_TOOL, "render", Path("big.gif"), Path("out.bmp")}, dir_, limits);
  EXPECT_EQ(render.run.status, 1);
  EXPECT_NE(render.run.err.find("out.bmp kann nicht geschrieben werden: Datei ist zu groß"),
            std::string::npos)
      << render.run.err;
  EXPECT_EQ(ReadBytes(Path("out.bmp")), old_);
  // A frame of 300 x 300 indexes does not fit either: no empty file is left.
  WriteBytes(Path("frames.gif"), [] {
    Bytes gif = Header(300, 300, 0x80);
    Append(gif, ColorTable(2));
    Append(gif, ImageDescriptor(0, 0, 300, 300));
    Append(gif, LiteralImageData(2, Bytes(300 * 300, 1)));
    gif.push_back(0x3B);
    return gif;
  }());
  const BoundedResult indexes =
      RunBounded({PIXOLO_TOOL, "indexes", Path("frames.gif"), Path("pgm")}, dir_, {30, 0, 8 * 1024});
  EXPECT_EQ(indexes.run.status, 1);
  EXPECT_EQ(FilesIn(Path("pgm")), 0U);
}

TEST_F(ReplacedFiles, OutputThatCannotFitTheDiskIsRefusedBeforeTheFirstFrame) {
  WriteBytes(Path("many.gif"), HugeScreenManyFrames(2000));
  std::filesystem::create_directory(Path("frames"));
  const BoundedResult run =
      RunBounded({PIXOLO_TOOL, "render", Path("many.gif"), Path("frames")}, dir_, {30, 0, 0});
  EXPECT_EQ(run.run.status, 1);
  EXPECT_NE(run.run.err.find("frame-000.bmp kann nicht geschrieben werden: Datenträger ist voll"),
            std::string::npos)
      << run.run.err;
  EXPECT_EQ(FilesIn(Path("frames")), 0U);
  EXPECT_LT(run.cpuSeconds, 2.0);
}

TEST_F(ReplacedFiles, TheLongestLegalNameCanBeReplaced) {
  const std::string name = Path(std::string(250, 'n') + ".gif");  // 254 characters
  WriteBytes(name, old_);
  ASSERT_EQ(Convert(name).status, 0) << Convert(name).err;
  EXPECT_NE(ReadBytes(name), old_);
  EXPECT_EQ(FilesIn(dir_), 5U);  // in.gif, old.gif, the new GIF, stdout.txt, stderr.txt
}

}  // namespace
}  // namespace pixolo::test
