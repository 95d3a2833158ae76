// pixolo-tool's verbs from the outside: their output lines, files and errors.
#include <gtest/gtest.h>

#include "tests/support/ToolRunner.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/JPEGImage.h"

namespace pixolo {
namespace {

// WriteBitmap returns the path it wrote, so a call can stand directly in an argument list.
class PixoloTool : public test::ScratchTest {
 protected:
  // 5 x 3, 8 bits: a red left half, blue right, a green bottom-left pixel.
  std::string WriteBitmap(const std::string& name) const {
    // FillRect leaves out the right and bottom edges, so columns 0 to 2 turn red and 3 to 4 blue.
    // The green pixel comes last, or the red fill would cover it; sitting in one corner, it shows
    // up a picture flipped either way.
    TBitmap bitmap(5, 3, TPixelFormat::pf8bit);
    bitmap.Canvas().Brush().Color = clRed;
    bitmap.Canvas().FillRect(Rect(0, 0, 3, 3));
    bitmap.Canvas().Brush().Color = RGB(0, 0, 255);
    bitmap.Canvas().FillRect(Rect(3, 0, 5, 3));
    bitmap.Canvas().SetPixel(0, 2, RGB(0, 255, 0));
    bitmap.SaveToFile(Path(name));
    return Path(name);
  }
};

TEST_F(PixoloTool, InfoPrintsOneFactALine) {
  const auto bmp = Tool({"info", WriteBitmap("a.bmp")});
  EXPECT_EQ(bmp.status, 0) << bmp.err;
  EXPECT_EQ(bmp.out, "class: TBitmap\nwidth: 5\nheight: 3\npixel format: pf8bit\ncolours: 256\n");
  EXPECT_EQ(bmp.err, "");

  TBitmap source(16, 8, TPixelFormat::pf24bit);
  TJPEGImage jpeg;
  jpeg.Assign(&source);
  // The capital extension checks that the image class is picked regardless of case.
  jpeg.SaveToFile(Path("b.JPG"));
  const auto jpg = Tool({"info", Path("b.JPG")});
  EXPECT_EQ(jpg.status, 0) << jpg.err;
  EXPECT_EQ(jpg.out, "class: TJPEGImage\nwidth: 16\nheight: 8\npixel format: pf24bit\n");
}

TEST_F(PixoloTool, FailuresPrintTheMessageAndExitWithOne) {
  // Six bytes hold a right signature but end inside the 14-byte file header, hence a read error.
  // The 60 bytes of the next file would fill both headers (14 + 40) but start wrong, hence an
  // invalid bitmap.
  std::ofstream(Path("cut.bmp")) << "BMxxxx";
  std::ofstream(Path("broken.bmp")) << std::string(60, 'x');
  // No picture.xyz is created, so its message shows that the extension is judged before the file
  // is opened. c.bmp does exist, written while this table is built, which leaves the colour as the
  // one thing wrong.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"info", Path("missing.bmp")},
       "error: Datei " + Path("missing.bmp") + " kann nicht geöffnet werden\n"},
      {{"render", Path("missing.jpg"), Path("o.bmp")},
       "error: Datei " + Path("missing.jpg") + " kann nicht geöffnet werden\n"},
      {{"info", Path("picture.xyz")}, "error: Unbekannte Bilddateierweiterung (.xyz)\n"},
      {{"info", Path("broken.bmp")}, "error: Bitmap ist ungültig.\n"},
      {{"info", Path("cut.bmp")}, "error: Stream-Lesefehler\n"},
      {{"info"}, "error: usage: pixolo-tool info FILE\n"},
      {{"render", WriteBitmap("c.bmp"), Path("o.bmp"), "--background", "red"},
       "error: 'red' is not a colour RRGGBB\n"},
  };
  for (const auto& c : cases) {
    const auto result = Tool(c.args);
    EXPECT_EQ(result.status, 1) << c.args[1];
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(Tool({"frobnicate"}).status, 1);
}

// Asked for, the usage goes to standard output and the tool succeeds; without
// a verb it is still a failure on standard error.
TEST_F(PixoloTool, HelpPrintsTheUsageOnStandardOutput) {
  const auto bare = Tool({});
  EXPECT_EQ(bare.status, 1);
  // What the tool prints without a verb is the reference for the help text below, so the test
  // stops here if it holds no usage.
  ASSERT_NE(bare.err.find("usage:\n"), std::string::npos);
  for (const char* asked : {"--help", "-h", "help"}) {
    const auto help = Tool({asked});
    EXPECT_EQ(help.status, 0) << asked;
    EXPECT_EQ(help.err, "") << asked;
    EXPECT_EQ(help.out, bare.err) << asked;
    for (const char* verb : {"info", "indexes", "render", "convert"})
      EXPECT_NE(help.out.find("pixolo-tool " + std::string(verb) + " "), std::string::npos) << verb;
  }
}

TEST_F(PixoloTool, RenderWritesA24BitBmpOfWhatThePictureDraws) {
  const std::string source = WriteBitmap("a.bmp");
  // A name ending in .BMP is written as one file; a name without an extension becomes a directory
  // holding frame-000.bmp.
  for (const std::string& out : {Path("out.BMP"), Path("frames")}) {
    const auto result = Tool({"render", source, out});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string file = out.ends_with("frames") ? out + "/frame-000.bmp" : out;
    TBitmap rendered;
    rendered.LoadFromFile(file);
    EXPECT_EQ(rendered.PixelFormat(), TPixelFormat::pf24bit);
    // The source has 8 bits a pixel and the result 24, so the two are compared by colour, not by
    // stored bytes.
    TBitmap original;
    original.LoadFromFile(source);
    ASSERT_EQ(rendered.Width(), 5);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(rendered.PixelColor(x, y), original.PixelColor(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace pixolo
