// `pixolo-tool convert` of animations, run as a user would and read back by
// giflib with a browser-style compositor: a GIF input made again, the size
// limit, frame rates, resampling, animated WebP inputs and the help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gif/write/TruePictures.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/ToolRunner.h"
#include "toolkit/Bitmap.h"

namespace pixolo::test {
namespace {

// frame-N.EXT (built a piece at a time: gcc 12 warns wrongly about "f" + ...).
std::string Numbered(int n, const char* extension) {
  std::string name = "frame-";
  name += std::to_string(n);
  name += extension;
  return name;
}

// Tests put their inputs in the scratch folder through Path, run the tool through Convert and
// decode the result through Read, so what is checked is the file on disk and the exit status, not
// the converter's own objects.
class ConvertAnimation : public ScratchTest {
 protected:
  // Frames of a landscape panning by two pixels a frame, as 24-bit BMPs.
  std::vector<std::string> Pan(int width, int height, int frames) const {
    // The photo is 2 * frames wider than a frame, so the last window stays inside it: for Pan(80,
    // 48, 5) it is 90 wide, and the last frame starts at column 8 and ends at column 87.
    const auto photo = PhotoBitmap(width + 2 * frames, height, 5);
    std::vector<std::string> paths;
    for (int k = 0; k < frames; ++k) {
      const auto frame =
          TrueColourBitmap(width, height, [&](int x, int y) { return PixelOf(*photo, x + 2 * k, y); });
      paths.push_back(Path(Numbered(k, ".bmp")));
      frame->SaveToFile(paths.back());
    }
    return paths;
  }

  GiflibRead Read(const std::string& path) const {
    const auto read = ReadWithGiflib(ReadBytes(path));
    EXPECT_TRUE(read.has_value()) << path;
    // A file giflib cannot read is recorded as a failure but does not stop the test; the caller
    // gets an empty GiflibRead. Code that indexes Frames therefore has to assert the count first.
    return read.value_or(GiflibRead{});
  }

  RunResult Convert(const std::string& out, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args{"convert", out};
    // The output comes first and the inputs keep their order, which becomes the frame order;
    // options follow the inputs.
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), options.begin(), options.end());
    return Tool(args);
  }
};

TEST_F(ConvertAnimation, AGifMadeAgainComposesToTheSameFramesAndIsNoLarger) {
  // Frames over a global table, with transparency and every disposal.
  GiflibPicture layout{24, 16, 16, 0, {}};
  // The four frames use disposals 1, 2, 3 and 1. The second, 10 x 8 at (3, 2), has to be cleared
  // before the third is drawn, and the third has to be undone before the fourth, so a wrong
  // disposal shows up in a later composited frame.
  layout.Frames.push_back({0, 0, 24, 16, false, 0, 7, 1, -1, CartoonPixels(24, 16, 1, 16)});
  layout.Frames.push_back({3, 2, 10, 8, false, 0, 12, 2, 5, CartoonPixels(10, 8, 2, 16)});
  layout.Frames.push_back({8, 4, 12, 9, false, 0, 9, 3, 1, CartoonPixels(12, 9, 3, 16)});
  layout.Frames.push_back({0, 10, 24, 6, false, 0, 30, 1, 2, CartoonPixels(24, 6, 4, 16)});
  const std::vector<std::uint8_t> source = EncodeWithGiflib(layout);
  WriteBytes(Path("in.gif"), source);
  const RunResult run = Convert(Path("out.gif"), {Path("in.gif")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The source goes through the same reader and compositor as the output, so a difference between
  // them comes from the conversion.
  const GiflibRead theirs = Read(Path("in.gif")), ours = Read(Path("out.gif"));
  ASSERT_EQ(ours.Frames.size(), theirs.Frames.size());
  EXPECT_EQ(ours.Composited(), theirs.Composited());
  // Equal composited frames could also come from other rectangles or disposals, so the stored
  // layout is compared as well.
  for (std::size_t f = 0; f < ours.Frames.size(); ++f) {
    EXPECT_EQ(ours.Frames[f].Delay, theirs.Frames[f].Delay) << f;
    EXPECT_EQ(ours.Frames[f].Disposal, theirs.Frames[f].Disposal) << f;
    EXPECT_EQ(ours.Frames[f].Left, theirs.Frames[f].Left) << f;
    EXPECT_EQ(ours.Frames[f].Width, theirs.Frames[f].Width) << f;
  }
  // A table of 16 colours takes 48 bytes, so a copy in each of the four frames would cost 192
  // bytes against 48 for one shared table.
  EXPECT_LE(ReadBytes(Path("out.gif")).size(), source.size())
      << "the global table is kept, not copied per frame";
}

TEST_F(ConvertAnimation, TheSizeLimitIsKeptOrNothingIsWritten) {
  const std::vector<std::string> frames = Pan(80, 48, 5);
  ASSERT_EQ(Convert(Path("free.gif"), frames).status, 0);
  // The limit is derived from a measured size, so the test holds whatever size the encoder
  // reaches. The size is made signed to match the limit it is compared with.
  const auto lossless = static_cast<std::int64_t>(ReadBytes(Path("free.gif")).size());
  // Between the lossless size and a much smaller one: the least loss that fits.
  const std::int64_t limit = lossless * 3 / 4;
  const RunResult run = Convert(Path("fits.gif"), frames, {"--max-size", std::to_string(limit)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(static_cast<std::int64_t>(ReadBytes(Path("fits.gif")).size()), limit);
  // The limit must be met by losing detail, not by dropping frames.
  EXPECT_EQ(Read(Path("fits.gif")).Frames.size(), 5u);
  // A limit no animation of these frames can keep.
  const RunResult none = Convert(Path("none.gif"), frames, {"--max-size=60"});
  // Status 1 stands for a conversion that failed; the arguments themselves were valid. The message
  // must also say how small the result could get.
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("the smallest was"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(Path("none.gif")));
}

TEST_F(ConvertAnimation, FramesASecondAndResampling) {
  const std::vector<std::string> frames = Pan(40, 24, 3);
  ASSERT_EQ(Convert(Path("fps.gif"), frames, {"--fps", "30"}).status, 0);
  const GiflibRead timed = Read(Path("fps.gif"));
  ASSERT_EQ(timed.Frames.size(), 3u);
  EXPECT_EQ(timed.Frames[0].Delay + timed.Frames[1].Delay + timed.Frames[2].Delay, 10)
      << "3 frames at 30 fps";
  // Delays are whole hundredths of a second and a thirtieth is 3.33 of them. The frames end at
  // 3.33, 6.67 and 10, rounded down to 3, 6 and 10, which gives 3, 3 and 4. Rounding each delay by
  // itself would give 3 + 3 + 3 = 9 and run too fast.
  EXPECT_EQ(timed.Frames[0].Delay, 3);
  EXPECT_EQ(timed.Frames[2].Delay, 4);
  // A side given as 0 follows from the aspect ratio of the 40 x 24 frames: 20x0 gives 24 * 20 / 40
  // = 12 rows, and 0x48 gives 40 * 48 / 24 = 80 columns, which also covers enlarging.
  const struct {
    std::vector<std::string> Options;
    int Width, Height;
  } cases[] = {{{"--resize", "20x0"}, 20, 12}, {{"--resize", "0x48"}, 80, 48}, {{"--scale", "0.5"}, 20, 12}};
  for (const auto& c : cases) {
    // The cases share one output name, so the status is asserted: otherwise a failed run could
    // leave the previous case's file to be read.
    ASSERT_EQ(Convert(Path("sized.gif"), frames, c.Options).status, 0) << c.Options[0];
    const GiflibRead read = Read(Path("sized.gif"));
    EXPECT_EQ(read.Width, c.Width) << c.Options[1];
    EXPECT_EQ(read.Height, c.Height) << c.Options[1];
  }
  // Shrinking averages: a flat picture stays its colour.
  const auto flat = TrueColourBitmap(30, 20, [](int, int) { return TRgb{90, 140, 200}; });
  flat->SaveToFile(Path("flat.bmp"));
  // The picture is given twice to get a second frame, which is the one checked below. At 0.3, 30 x
  // 20 becomes 9 x 6, so a target pixel covers 3.33 source columns, and weights that do not add up
  // to one would shift the colour.
  ASSERT_EQ(Convert(Path("flat.gif"), {Path("flat.bmp"), Path("flat.bmp")}, {"--scale", "0.3"}).status, 0);
  const auto shown = Read(Path("flat.gif")).Composited();
  // Composited colours are packed with red in the low byte, then green, then blue.
  for (const long colour : shown[1]) EXPECT_EQ(colour, 90 | 140 << 8 | 200 << 16);
}

TEST_F(ConvertAnimation, AnAnimatedWebPBecomesItsFramesWithTheirTimingAndTransparency) {
  // The program asked for here is ImageMagick's convert, not the tool's verb of the same name.
  if (!HaveProgram("img2webp") || !HaveProgram("convert"))
    GTEST_SKIP() << "img2webp and ImageMagick are needed";
  // Three frames of a square moving over nothing, 70, 130 and 130 ms.
  std::vector<std::string> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(Path(Numbered(i, ".png")));
    std::ostringstream square;
    // Both corners belong to the rectangle: the square covers columns 4 to 18, then 10 to 24, then
    // 16 to 30, in rows 5 to 20.
    square << "rectangle " << 4 + 6 * i << ",5 " << 18 + 6 * i << ",20";
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:none", "-fill", "rgb(200,40,90)", "-draw",
                          square.str(), frames.back()},
                         dir_)
                  .status,
              0);
  }
  // A -d holds for the images after it until the next one, so the third frame also gets 130 ms.
  // Lossless coding keeps the colours exact for the comparison below.
  ASSERT_EQ(RunProgram({"img2webp", "-lossless", "-d", "70", frames[0], "-d", "130", frames[1], frames[2],
                        "-o", Path("anim.webp")},
                       dir_)
                .status,
            0);
  const RunResult run = Convert(Path("out.gif"), {Path("anim.webp")});
  ASSERT_EQ(run.status, 0) << run.err;
  const GiflibRead read = Read(Path("out.gif"));
  ASSERT_EQ(read.Frames.size(), 3u);
  // Milliseconds become hundredths: 70 ms is 7 and 130 ms is 13.
  EXPECT_EQ(read.Frames[0].Delay, 7);
  EXPECT_EQ(read.Frames[1].Delay, 13);
  const auto shown = read.Composited();
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // The bounds are inclusive like the drawn corners. Columns 4 to 9, painted in the first
        // frame, must be empty (-1) again in the second, so the moving square may leave no trail.
        const bool inside = x >= 4 + 6 * i && x <= 18 + 6 * i && y >= 5 && y <= 20;
        EXPECT_EQ(shown[static_cast<std::size_t>(i)][static_cast<std::size_t>(y * 40 + x)],
                  inside ? (200 | 40 << 8 | 90 << 16) : -1)
            << i << ": " << x << "," << y;
      }
}

TEST_F(ConvertAnimation, HelpListsEveryOptionWithItsDefault) {
  // The first list names its type so that the element type of the range can be deduced; the second
  // then converts to it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"help", "convert"}, {"convert", "--help"}}) {
    const RunResult run = Tool(args);
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--method", "--dither", "--colors", "--lossy", "--max-size", "--resize", "--scale", "--fps",
          "--threads", "--delay", "--loop", "--encoder", "--bits", "--force"})
      EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_NE(run.out.find("default"), std::string::npos);
  }
  const RunResult all = Tool({"help"});
  EXPECT_EQ(all.status, 0);
  for (const char* verb : {"info", "indexes", "render", "convert"})
    EXPECT_NE(all.out.find(verb), std::string::npos);
}

}  // namespace
}  // namespace pixolo::test
