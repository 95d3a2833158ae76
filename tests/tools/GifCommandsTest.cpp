// pixolo-tool's GIF verbs run as a user runs them: `indexes` against giflib on
// GIFs written by ImageMagick and gifsicle, `info` on a GIF built here.
#include <gtest/gtest.h>

#include "tests/support/GIFBytes.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/ToolRunner.h"

namespace pixolo::test {
namespace {

// ExpectIndexesAsGiflib ties the helpers together: Make produces a GIF with another program,
// giflib decodes it, the tool writes its indexes as PGM files, and Pgm strips their headers so
// that the two sets of indexes can be compared byte by byte.
class GifCommands : public ScratchTest {
 protected:
  // The colour indexes of DIR/frame-NNN.pgm after its header; checks the header.
  Bytes Pgm(const std::string& dir, int frame, int width, int height) {
    char name[32];
    // Numbers are padded to three digits, so frame 0 is frame-000.pgm.
    std::snprintf(name, sizeof name, "frame-%03d.pgm", frame);
    const Bytes file = ReadBytes(std::filesystem::path(dir) / name);
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // Taking the smaller length keeps the range inside a missing or short file, which then fails
    // the comparison instead of being read past its end.
    EXPECT_EQ(std::string(file.begin(),
                          file.begin() + static_cast<std::ptrdiff_t>(std::min(header.size(), file.size()))),
              header);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(std::min(header.size(), file.size())),
                 file.end());
  }

  // Runs `indexes` on the file and compares every frame with giflib's decoding.
  void ExpectIndexesAsGiflib(const std::string& gif) {
    const Bytes file = ReadBytes(gif);
    ASSERT_FALSE(file.empty()) << gif;
    const auto expected = DecodeWithGiflib(file.data(), file.size());
    ASSERT_TRUE(expected.has_value()) << gif;
    const std::string out = Path("indexes");
    // Files left from the previous GIF would be counted as frames of this one.
    std::filesystem::remove_all(out);
    const RunResult run = Tool({"indexes", gif, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << gif;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out)) ++files;
    // There must be one file per frame. An assertion here leaves just this method, so the calling
    // test goes on with its next GIF.
    ASSERT_EQ(files, expected->size()) << gif;
    const RunResult info = Tool({"info", gif});
    for (std::size_t i = 0; i < expected->size(); ++i) {
      // Geometry from `info`: "frame N: left top width height".
      const std::string key = "frame " + std::to_string(i) + ": ";
      // The colon in the key keeps "frame 1: " from matching "frame 10: " or a line such as "frame
      // 1 delay: ".
      const auto at = info.out.find(key);
      ASSERT_NE(at, std::string::npos) << info.out;
      int left = 0, top = 0, width = 0, height = 0;
      // If the numbers cannot be parsed, the sizes stay 0 and the header check in Pgm fails.
      std::sscanf(info.out.c_str() + at + key.size(), "%d %d %d %d", &left, &top, &width, &height);
      EXPECT_EQ(Pgm(out, static_cast<int>(i), width, height), (*expected)[i]) << gif << " frame " << i;
    }
  }

  void Make(const std::vector<std::string>& command) {
    const RunResult run = RunProgram(command, dir_);
    ASSERT_EQ(run.status, 0) << command.front() << ": " << run.err;
  }
};

TEST_F(GifCommands, IndexesAgreeWithGiflibOnImageMagickFiles) {
  if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  Make({"convert", "-size", "97x61", "gradient:navy-orange", "-colors", "77", Path("gradient.gif")});
  // The fixed seed makes the random plasma the same in every run. This file adds interlacing and a
  // nearly full palette to what the gradient covers.
  Make({"convert", "-seed", "7", "-size", "120x90", "plasma:fractal", "-colors", "250", "-interlace", "GIF",
        Path("plasma.gif")});
  Make({"convert", "-delay", "7", "-loop", "0", "-size", "40x30", "xc:red", "-size", "40x30",
        "gradient:white-green", "-size", "40x30", "pattern:checkerboard", Path("anim.gif")});
  Make({"convert", "-size", "33x21", "xc:none", "-fill", "blue", "-draw", "circle 16,10 16,2",
        Path("alpha.gif")});
  for (const char* name : {"gradient.gif", "plasma.gif", "anim.gif", "alpha.gif"})
    ExpectIndexesAsGiflib(Path(name));
}

TEST_F(GifCommands, IndexesAgreeWithGiflibOnGifsicleFiles) {
  if (!HaveProgram("gifsicle") || !HaveProgram("convert"))
    GTEST_SKIP() << "gifsicle (and convert for its input) are needed";
  Make({"convert", "-delay", "5", "-size", "64x48", "gradient:red-blue", "-size", "64x48",
        "gradient:blue-yellow", "-size", "64x48", "xc:gray", "-colors", "64", Path("in.gif")});
  // Optimizing may store just the changed part of a frame, so frame sizes can differ from the
  // screen; that is why the sizes are taken from info for each frame.
  Make({"gifsicle", "-O3", Path("in.gif"), "-o", Path("optimized.gif")});
  Make({"gifsicle", "--interlace", "--colors", "16", Path("in.gif"), "-o", Path("interlaced.gif")});
  Make({"gifsicle", "--crop", "5,7+40x30", "--loopcount=2", Path("in.gif"), "-o", Path("cropped.gif")});
  for (const char* name : {"optimized.gif", "interlaced.gif", "cropped.gif"})
    ExpectIndexesAsGiflib(Path(name));
}

TEST_F(GifCommands, InfoPrintsTheGifFactsAndWarnings) {
  // 6x4 screen, 4 global colours, background 2, aspect 49; a looping block,
  // then a transparent interlaced frame with a local table and a comment.
  Bytes gif = Header(6, 4, 0x81, 2, 49);
  // The 0x81 in the header announces a global table (bit 7) of 2^(1+1) = 4 colours, so exactly
  // four must follow.
  Append(gif, ColorTable(4));
  Append(gif, NetscapeLoop(3));
  // In 0x09, bit 0 marks transparency and bits 2 to 4 hold the disposal, 2; the delay is 25 and
  // the transparent index 1.
  Append(gif, GraphicControl(0x09, 25, 1));
  Append(gif, {0x21, 0xFE, 0x01, 'c', 0x00});
  // 0xC1 sets a local table (bit 7), interlacing (bit 6) and a size of 2^(1+1) = 4 colours. The 3
  // x 2 frame needs the six indexes written below.
  Append(gif, ImageDescriptor(1, 2, 3, 2, 0xC1));
  Append(gif, ColorTable(4));
  Append(gif, LiteralImageData(2, {0, 1, 2, 3, 0, 1}));
  gif.push_back(0x42);  // no trailer, but a byte no block starts with
  WriteBytes(Path("facts.gif"), gif);
  const RunResult run = Tool({"info", Path("facts.gif")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The searched text includes the line end, so "frames: 1" cannot match a longer number such as
  // 10.
  for (const char* line :
       {"class: TGIFImage\n", "version: 89a\n", "logical screen: 6 4\n", "global colours: 4\n",
        "background index: 2\n", "aspect: 49\n", "loop count: 3\n", "frames: 1\n", "frame 0: 1 2 3 2\n",
        "frame 0 interlaced: yes\n", "frame 0 local colours: 4\n", "frame 0 transparent: yes\n",
        "frame 0 transparent index: 1\n", "frame 0 delay: 25\n", "frame 0 disposal: 2\n",
        "frame 0 extensions: looping NETSCAPE2.0, graphic-control, comment\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  // The stray byte causes both warnings, in this order, yet the status stays 0 because the frame
  // before it was read.
  EXPECT_EQ(run.err, "warning: Unknown GIF block type\nwarning: Invalid Image trailer\n");

  // Six signature bytes and seven for the screen make a header of full length, so the wrong third
  // letter is what gets reported, not a file that is too short.
  WriteBytes(Path("bad.gif"), {'G', 'I', 'X', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0});
  const RunResult bad = Tool({"info", Path("bad.gif")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "error: Invalid GIF signature\n");
}

TEST_F(GifCommands, FramesWithoutPixelsKeepTheirNumber) {
  // A graphic control block cut off from its image by a zero byte: frame 0
  // has no pixels, frame 1 is the image.
  Bytes gif = Header(2, 1, 0x80);
  Append(gif, ColorTable(2));
  Append(gif, GraphicControl(0, 0, 0));
  // A zero byte starts no GIF block; the reader warns and goes on to the image.
  gif.push_back(0x00);
  Append(gif, ImageDescriptor(0, 0, 2, 1));
  Append(gif, LiteralImageData(1, {1, 0}));
  gif.push_back(0x3B);
  WriteBytes(Path("gap.gif"), gif);
  const RunResult run = Tool({"indexes", Path("gap.gif"), Path("out")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "warning: Invalid extension introducer\n");
  // Frame 0 gets no file, and the image keeps number 1 instead of moving up, so file numbers agree
  // with frame numbers.
  EXPECT_FALSE(std::filesystem::exists(Path("out/frame-000.pgm")));
  EXPECT_EQ(Pgm(Path("out"), 1, 2, 1), (Bytes{1, 0}));
}

}  // namespace
}  // namespace pixolo::test
