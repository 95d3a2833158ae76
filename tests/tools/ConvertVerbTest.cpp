// `pixolo-tool convert` run as a user runs it; giflib reads what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/gif/write/TruePictures.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/ToolRunner.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/JPEGImage.h"

namespace pixolo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Inputs are drawn or written into the scratch folder, the tool is run on them, and the outcome is
// judged by exit status, messages and what giflib decodes. Quarters and QuarterColour belong
// together: the first paints a picture and the second predicts its pixels, so they must split it
// the same way.
class Convert : public ScratchTest {
 protected:
  // A 24-bit BMP of width x height in four flat quarters of these colours.
  std::string Quarters(const std::string& name, int width, int height,
                       const std::array<TColor, 4>& colors = {clRed, 0x00FF00, 0xFF0000, clWhite}) const {
    TBitmap bitmap(width, height, TPixelFormat::pf24bit);
    TCanvas& canvas = bitmap.Canvas();
    // Rectangles exclude their right and bottom edges, so neighbours share a coordinate without
    // overlapping. Halves round down, which would give the extra column or row of an odd size to
    // the right or bottom parts.
    const int w = width / 2, h = height / 2;
    const TRect parts[4] = {Rect(0, 0, w, h), Rect(w, 0, width, h), Rect(0, h, w, height),
                            Rect(w, h, width, height)};
    // The order is top left, top right, bottom left, bottom right; QuarterColour computes its
    // index from the same order.
    for (int i = 0; i < 4; ++i) {
      canvas.Brush().Color = colors[static_cast<std::size_t>(i)];
      canvas.FillRect(parts[i]);
    }
    bitmap.SaveToFile(Path(name));
    return Path(name);
  }

  static long QuarterColour(const std::array<TColor, 4>& colors, int x, int y, int width, int height) {
    // The lower half adds 2 and the right half adds 1: in an 8 x 6 picture, (5, 4) gives 2 + 1 =
    // 3, the fourth colour.
    return colors[static_cast<std::size_t>((y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0))];
  }

  GiflibRead ReadOutput(const std::string& path) const {
    const auto read = ReadWithGiflib(ReadBytes(path));
    EXPECT_TRUE(read.has_value()) << path;
    // An unreadable file has failed the test by now; the empty result lets the caller go on to its
    // own assertion on the frame count.
    return read.value_or(GiflibRead{});
  }

  // Converting fails with the status, writes nothing and leaves no file behind.
  void ExpectNothingWritten(const std::vector<std::string>& args, int status, const std::string& err) {
    // Comparing the folder's names before and after catches a new output as well as a leftover
    // temporary file. Contents are not compared, so a test that needs an existing file unchanged
    // reads its bytes itself.
    const auto before = Listing();
    const RunResult run = Tool(args);
    EXPECT_EQ(run.status, status) << run.err;
    // The expected text is a prefix: callers may pass just "error: " or the message up to its line
    // end. A shorter actual message compares unequal.
    EXPECT_EQ(run.err.substr(0, err.size()), err) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Listing(), before);
  }

  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      // The captured output of a run lies in the same folder, so without this a first run would
      // look as if it had left files behind.
      if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
    }
    // A directory is listed in no defined order, so two listings are comparable only once sorted.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Convert, APictureOfFewColoursKeepsThemExactly) {
  // Two greys close enough to share a cell of a colour lookup's cache.
  const std::array<TColor, 4> colors{0xF0F0F0, 0xF5F5F5, clRed, 0x00FF00};
  const std::string bmp = Quarters("quarters.bmp", 8, 6, colors);
  // With four colours nothing needs reducing, so the default and --method none must both give the
  // exact picture, without a tolerance.
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--method", "none"}}) {
    std::vector<std::string> args{"convert", Path("out.gif"), bmp};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // A conversion that succeeds prints no warnings either.
    EXPECT_EQ(run.err, "");
    const GiflibRead read = ReadOutput(Path("out.gif"));
    ASSERT_EQ(read.Frames.size(), 1u);
    EXPECT_EQ(read.Width, 8);
    EXPECT_EQ(read.Height, 6);
    EXPECT_EQ(read.LoopCount, -1);  // a still picture gets no looping block
    // -1 means that the frame declares no transparent colour; an opaque picture must not spend a
    // palette entry on one.
    EXPECT_EQ(read.Frames[0].Transparent, -1);
    EXPECT_EQ(read.Frames[0].Colors.size(), 4u);  // no unused entries written
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(read.Shown(0, x, y), QuarterColour(colors, x, y, 8, 6))
            << options.size() << " " << x << "," << y;
  }
}

TEST_F(Convert, APhotographIsReducedToColoursCloseToIt) {
  // Smooth gradients: far more than 256 colours.
  TBitmap photo(96, 64, TPixelFormat::pf24bit);
  // No channel wraps round: red reaches 2 * 95 + 63 = 253, green 4 * 63 = 252, and blue falls from
  // 255 to 65. The gradients therefore have no sudden jumps.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x)
      photo.Canvas().SetPixel(x, y,
                              RGB(static_cast<std::uint8_t>(x * 2 + y), static_cast<std::uint8_t>(y * 4),
                                  static_cast<std::uint8_t>(255 - x * 2)));
  TJPEGImage jpeg;
  jpeg.Assign(&photo);
  jpeg.SetCompressionQuality(100);
  jpeg.SaveToFile(Path("photo.jpg"));
  // The reference is the JPEG as it decodes, not the bitmap it was made from; otherwise the loss
  // of JPEG compression would be counted against the palette.
  TJPEGImage decoded;
  decoded.LoadFromFile(Path("photo.jpg"));

  const RunResult run = Tool({"convert", Path("photo.gif"), Path("photo.jpg")});
  ASSERT_EQ(run.status, 0) << run.err;
  const GiflibRead read = ReadOutput(Path("photo.gif"));
  ASSERT_EQ(read.Frames.size(), 1u);
  // Dithering trades each pixel's error for the area's: compare 4 x 4 means.
  double worst = 0;
  // Both sides are multiples of 4, so the blocks cover the picture without crossing its edge.
  for (int by = 0; by < 64; by += 4)
    for (int bx = 0; bx < 96; bx += 4)
      for (int channel = 0; channel < 3; ++channel) {
        double ours = 0, theirs = 0;
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) {
            // Shifting by 0, 8 and 16 bits picks red, green and blue, which both sides pack in the
            // same order.
            ours += static_cast<double>((read.Shown(0, x, y) >> (8 * channel)) & 0xFF);
            theirs += static_cast<double>((decoded.Bitmap().PixelColor(x, y) >> (8 * channel)) & 0xFF);
          }
        // The sums are subtracted before the absolute value is taken, so errors inside a block
        // cancel: eight pixels 10 too bright and eight 10 too dark count as 0. Dividing by the 16
        // pixels turns the difference of sums into one of means.
        worst = std::max(worst, std::abs(ours - theirs) / 16);
      }
  EXPECT_LT(worst, 12.0);
}

// The fitted palette by default; --colors limits it, and the picture class's
// options without a method still ask for its octree.
TEST_F(Convert, ColoursAreFittedUnlessTheClassOptionsAskForTheOctree) {
  const std::string bmp = Path("photo.bmp");
  test::PhotoBitmap(120, 80, 7)->SaveToFile(bmp);
  // Returns how many different colours the converted picture shows, which is not the size of its
  // palette: an entry no pixel uses is not counted.
  const auto coloursIn = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args{"convert", Path("out.gif"), bmp};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = Tool(args);
    // ASSERT_EQ returns without a value and so cannot be used in a lambda that returns one.
    EXPECT_EQ(run.status, 0) << run.err;
    const GiflibRead read = ReadOutput(Path("out.gif"));
    std::set<std::uint32_t> shown;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) shown.insert(read.Shown(0, x, y));
    return shown.size();
  };
  // A photograph should use most of the 256 possible entries; this lower bound also shows that the
  // small counts below come from the options and not from the picture.
  EXPECT_GT(coloursIn({}), 200u);
  EXPECT_LE(coloursIn({"--colors", "12"}), 12u);
  // Two is the smallest number of colours accepted; 1 is refused as a bad argument.
  EXPECT_LE(coloursIn({"--colors=2", "--dither", "closest"}), 2u);
  EXPECT_LE(coloursIn({"--bits", "3"}), 8u) << "the octree of 2^3 colours";
}

TEST_F(Convert, SeveralInputsBecomeAnAnimationThatLoops) {
  // No input is both the widest and the tallest, so the 8 x 10 screen has to take its width from
  // the first and its height from the second.
  const std::string a = Quarters("a.bmp", 8, 6), b = Quarters("b.bmp", 4, 10), c = Quarters("c.bmp", 6, 6);
  const RunResult run = Tool({"convert", Path("anim.gif"), a, b, c});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const GiflibRead read = ReadOutput(Path("anim.gif"));
  EXPECT_EQ(read.Width, 8);  // as large as the largest input
  EXPECT_EQ(read.Height, 10);
  EXPECT_EQ(read.LoopCount, 0);  // forever
  ASSERT_EQ(read.Frames.size(), 3u);
  // Bitmaps carry no timing, so the default of 10 hundredths applies.
  for (const auto& frame : read.Frames) EXPECT_EQ(frame.Delay, 10);
  // Each frame shows its picture at the top left and nothing beside it,
  // whatever rectangles and disposals the animation was written with.
  const std::array<TColor, 4> colours{clRed, 0x00FF00, 0xFF0000, clWhite};
  const int sizes[3][2] = {{8, 6}, {4, 10}, {6, 6}};
  const auto shown = read.Composited();
  for (std::size_t f = 0; f < 3; ++f)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 8; ++x) {
        const int w = sizes[f][0], h = sizes[f][1];
        // The second picture is 4 x 10, so (6, 2), which the first frame painted green, must show
        // nothing (-1) in the second. Smaller frames have to clear what larger ones left.
        const long want = x < w && y < h ? QuarterColour(colours, x, y, w, h) : -1;
        EXPECT_EQ(shown[f][static_cast<std::size_t>(y * 8 + x)], want) << f << ": " << x << "," << y;
      }

  // Options may stand between the inputs, and one placed after an input still applies to it: the
  // first frame gets the delay of 25.
  const RunResult timed =
      Tool({"convert", Path("timed.gif"), a, "--delay", "25", b, "--loop=3", "--encoder", "rle"});
  ASSERT_EQ(timed.status, 0) << timed.err;
  const GiflibRead again = ReadOutput(Path("timed.gif"));
  EXPECT_EQ(again.LoopCount, 3);
  ASSERT_EQ(again.Frames.size(), 2u);
  EXPECT_EQ(again.Frames[0].Delay, 25);
  EXPECT_EQ(again.Frames[0].Pixels, read.Frames[0].Pixels);  // the run-length coder, same pixels
}

TEST_F(Convert, EveryFrameOfAGifInputKeepsItsTiming) {
  // The GIF has a 5 x 4 screen and a loop count of 2. Its second frame is a 3 x 2 part at (1, 1)
  // with its own delay, disposal and transparent index, so a frame flattened to the full screen
  // would be noticed.
  GiflibPicture layout{5, 4, 4, 2, {}};
  layout.Frames.push_back({0, 0, 5, 4, false, 0, 7, 1, -1, CartoonPixels(5, 4, 1, 4)});
  layout.Frames.push_back({1, 1, 3, 2, false, 0, 30, 3, 1, CartoonPixels(3, 2, 2, 4)});
  WriteBytes(Path("in.gif"), EncodeWithGiflib(layout));
  // The still is wider than the GIF, so a width of 6 shows that the screen grows to hold both.
  const std::string bmp = Quarters("still.bmp", 6, 2);
  const RunResult run = Tool({"convert", Path("out.gif"), Path("in.gif"), bmp});
  ASSERT_EQ(run.status, 0) << run.err;
  const GiflibRead read = ReadOutput(Path("out.gif"));
  const auto input = ReadWithGiflib(ReadBytes(Path("in.gif")));
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(read.LoopCount, 2);  // the GIF input's
  EXPECT_EQ(read.Width, 6);
  ASSERT_EQ(read.Frames.size(), 3u);
  // Just the first two frames come from the GIF; the third is the still and has no counterpart in
  // the input.
  for (std::size_t f = 0; f < 2; ++f) {
    const auto& ours = read.Frames[f];
    const auto& theirs = input->Frames[f];
    EXPECT_EQ(ours.Delay, theirs.Delay);
    EXPECT_EQ(ours.Disposal, theirs.Disposal);
    EXPECT_EQ(ours.Left, theirs.Left);
    // Colours are compared, not indexes, so the output may order its palette differently.
    for (int y = 0; y < ours.Height; ++y)
      for (int x = 0; x < ours.Width; ++x) EXPECT_EQ(read.Shown(f, x, y), input->Shown(f, x, y));
  }
  // The still gets the default delay and does not inherit the 30 of the GIF frame before it.
  EXPECT_EQ(read.Frames[2].Delay, 10);
}

TEST_F(Convert, TransparentPicturesGetATransparentColourWhereTheyAreTransparent) {
  if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // Each 16 x 12, red in the square (4, 4)-(12, 8) and transparent around it.
  const std::vector<std::string> square{"-size", "16x12", "xc:none",           "-fill",
                                        "red",   "-draw", "rectangle 4,4 11,7"};
  for (const char* name : {"alpha.png", "icon.ico"}) {
    // ImageMagick chooses the format from the name's extension, so the same drawing command makes
    // the PNG and the icon.
    std::vector<std::string> make{"convert"};
    make.insert(make.end(), square.begin(), square.end());
    make.push_back(Path(name));
    const RunResult made = RunProgram(make, dir_);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  // The temporary stream closes at the end of the statement, so the drawing is on disk before the
  // tool reads it. Its rectangle of 8 x 4 at (4, 4) covers the same pixels as ImageMagick's
  // inclusive corners 4,4 and 11,7.
  std::ofstream(Path("drawing.svg")) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="12">)"
                                     << R"(<rect x="4" y="4" width="8" height="4" fill="#ff0000"/></svg>)";
  const std::vector<std::string> inputs{Path("alpha.png"), Path("icon.ico"), Path("drawing.svg")};
  const auto expectSquare = [](const GiflibRead& read, std::size_t frame, const std::string& what) {
    // A transparent index of 0 is valid, and -1 means none.
    EXPECT_GE(read.Frames[frame].Transparent, 0) << what;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 4 && x < 12 && y >= 4 && y < 8;
        EXPECT_EQ(read.Shown(frame, x, y), inside ? clRed : -1) << what << " " << x << "," << y;
      }
  };
  for (const std::string& input : inputs) {
    const RunResult run = Tool({"convert", Path("out.gif"), input});
    ASSERT_EQ(run.status, 0) << input << ": " << run.err;
    const GiflibRead read = ReadOutput(Path("out.gif"));
    ASSERT_EQ(read.Frames.size(), 1u) << input;
    expectSquare(read, 0, input);
  }
  // Together they are an animation that loops, each frame in place of the last.
  std::vector<std::string> all{"convert", Path("all.gif")};
  all.insert(all.end(), inputs.begin(), inputs.end());
  const RunResult run = Tool(all);
  ASSERT_EQ(run.status, 0) << run.err;
  const GiflibRead read = ReadOutput(Path("all.gif"));
  EXPECT_EQ(read.LoopCount, 0);
  ASSERT_EQ(read.Frames.size(), 3u);
  // The frames of an animation may be stored as smaller rectangles, so the composited screen is
  // compared here, where the single pictures could be read directly from their frame.
  const auto shown = read.Composited();
  for (std::size_t f = 0; f < 3; ++f)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 4 && x < 12 && y >= 4 && y < 8;
        EXPECT_EQ(shown[f][static_cast<std::size_t>(y * 16 + x)], inside ? clRed : -1)
            << inputs[f] << " " << x << "," << y;
      }
}

TEST_F(Convert, BadArgumentsExitWithTwoAndAUsage) {
  const std::string bmp = Quarters("in.bmp", 4, 4);
  // The cases cover missing operands, unknown values, numbers out of range, options that exclude
  // each other (such as --bits with --method web), an option without its value, an unknown option
  // and swapped operands.
  const std::vector<std::vector<std::string>> cases{
      {"convert"},
      {"convert", Path("out.gif")},
      {"convert", Path("out.gif"), bmp, "--method", "magic"},
      {"convert", Path("out.gif"), bmp, "--dither", "random"},
      {"convert", Path("out.gif"), bmp, "--bits", "9"},
      {"convert", Path("out.gif"), bmp, "--bits", "4", "--method", "web"},
      {"convert", Path("out.gif"), bmp, "--colors", "257"},
      {"convert", Path("out.gif"), bmp, "--colors", "1"},
      {"convert", Path("out.gif"), bmp, "--colors", "16", "--method", "octree"},
      {"convert", Path("out.gif"), bmp, "--dither", "diffuse", "--method", "web"},
      {"convert", Path("out.gif"), bmp, "--delay", "soon"},
      {"convert", Path("out.gif"), bmp, "--loop", "-1"},
      {"convert", Path("out.gif"), bmp, "--encoder"},
      {"convert", Path("out.gif"), bmp, "--colour", "red"},
      {"convert", bmp, Path("out.gif")},  // swapped: the output must be a .gif
  };
  for (const auto& args : cases) {
    // Status 2 marks a mistake in the arguments, in contrast to 1 for a conversion that fails.
    // Only the prefix is given, since the rest of the message differs from case to case.
    ExpectNothingWritten(args, 2, "error: ");
    // The captured error text is that of the run inside ExpectNothingWritten, so it has to be read
    // before the next case runs.
    EXPECT_NE(ReadText(dir_ / "stderr.txt").find("usage: pixolo-tool convert OUT.gif IN..."),
              std::string::npos);
  }
}

TEST_F(Convert, AnUnreadableInputWritesNothing) {
  const std::string bmp = Quarters("in.bmp", 4, 4);
  // The output already exists with known bytes, so a failed conversion that truncated or replaced
  // it would be seen.
  WriteBytes(Path("kept.gif"), {'o', 'l', 'd'});
  // Sixty x characters make a file that opens but is no bitmap, which is a different failure from
  // a missing file.
  std::ofstream(Path("broken.bmp")) << std::string(60, 'x');
  // The first input is good and the second missing, so nothing may be written before all inputs
  // are read. This message already names the file and gets no prefix; the one for the broken
  // bitmap names none and does.
  ExpectNothingWritten({"convert", Path("kept.gif"), bmp, Path("missing.jpg")}, 1,
                       "error: Datei " + Path("missing.jpg") + " kann nicht geöffnet werden\n");
  ExpectNothingWritten({"convert", Path("kept.gif"), Path("broken.bmp")}, 1,
                       "error: " + Path("broken.bmp") + ": Bitmap ist ungültig.\n");
  EXPECT_EQ(ReadBytes(Path("kept.gif")), (Bytes{'o', 'l', 'd'}));

  // A link is not followed into the file it names, nor replaced.
  std::filesystem::create_symlink(Path("kept.gif"), Path("link.gif"));
  ExpectNothingWritten({"convert", Path("link.gif"), bmp}, 1,
                       "error: '" + Path("link.gif") + "' is not a plain file");
  EXPECT_EQ(ReadBytes(Path("kept.gif")), (Bytes{'o', 'l', 'd'}));
  // Writing a new file and renaming it over the link would keep the old bytes intact but lose the
  // link, so both are checked.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.gif")));
}

// A failure is prefixed with the input it came from unless it is about that
// very file already, whatever letters the input's name and the message share.
TEST_F(Convert, AFailureNamesItsInputOnce) {
  // The names have no extension, hence the empty one in the message. The letter r occurs in the
  // message text and q does not, so a plain search for the name would wrongly drop the prefix for
  // r alone.
  WriteBytes(Path("r"), {'G', 'I', 'F'});
  WriteBytes(Path("q"), {'G', 'I', 'F'});
  const struct {
    std::string input;
    std::string err;
  } cases[] = {
      {"r", "error: r: Unbekannte Bilddateierweiterung (.)\n"},
      {"q", "error: q: Unbekannte Bilddateierweiterung (.)\n"},
      {"missing.gif", "error: Datei missing.gif kann nicht geöffnet werden\n"},
  };
  // The shell takes the folder as $0 and the remaining words as "$@", so no path is spliced into
  // the script. With exec the tool replaces the shell and its exit status arrives unchanged.
  for (const auto& c : cases) {
    // Run in the scratch folder, so that the input is named as briefly as a user would.
    const RunResult run = RunProgram(
        {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir_.string(), PIXOLO_TOOL, "convert", "out.gif", c.input},
        dir_);
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace pixolo::test
