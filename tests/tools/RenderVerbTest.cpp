// `pixolo-tool render` for GIFs against what a browser shows: animations that
// use every disposal method, with transparent pixels and frames at offsets,
// rendered by the tool and by ImageMagick (-coalesce, flattened onto the same
// background colour), frame by frame and pixel by pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/support/GifFixtures.h"
#include "tests/support/ToolRunner.h"

namespace pixolo::test {
namespace {

// A binary PPM (P6, maxval 255) as colours, row by row.
std::vector<TColor> ReadPpm(const std::filesystem::path& path, int& width, int& height) {
  // The header is read token by token with one shared cursor, then the raster as raw bytes. A
  // wrong magic number or maxval gives an empty vector; after a wrong magic number, width and
  // height keep the caller's values.
  const std::string data = ReadText(path);
  std::size_t at = 0;
  const auto token = [&] {
    // A '#' skips to the end of its line but not past it; the newline is then eaten as whitespace
    // in the next round, so several comment lines in a row work too.
    while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
      if (data[at] == '#')
        while (at < data.size() && data[at] != '\n') ++at;
      else
        ++at;
    }
    const std::size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    return data.substr(start, at - start);
  };
  if (token() != "P6") return {};
  width = std::stoi(token());
  height = std::stoi(token());
  if (token() != "255") return {};
  // Exactly one whitespace byte stands between maxval and the raster. Skipping more would swallow
  // pixel bytes that happen to equal a space or a newline.
  ++at;
  std::vector<TColor> pixels;
  for (int i = 0; i < width * height && at + 2 < data.size() + 0; ++i, at += 3)
    pixels.push_back(RGB(static_cast<std::uint8_t>(data[at]), static_cast<std::uint8_t>(data[at + 1]),
                         static_cast<std::uint8_t>(data[at + 2])));
  return pixels;
}

// Frames over a 12 x 10 screen; frame i has disposal disposals[i], a
// transparent pixel in every third place, and its own rectangle.
TGifLayout Animation(const std::vector<int>& disposals, int background) {
  // Each rectangle lies inside the 12 x 10 screen: the fourth starts at column 6, is 6 wide and so
  // ends right at the edge. The fifth covers the whole screen.
  const TRect places[] = {Bounds(0, 0, 8, 6), Bounds(3, 2, 8, 7),   Bounds(1, 4, 6, 5),
                          Bounds(6, 0, 6, 6), Bounds(0, 0, 12, 10), Bounds(4, 3, 3, 3)};
  TGifLayout layout{12, 10, BasicColors(), background, {}};
  for (std::size_t i = 0; i < disposals.size(); ++i) {
    const TRect r = places[i % 6];
    Bytes pixels(static_cast<std::size_t>(r.Width() * r.Height()));
    // Opaque pixels get 1 to 6, so none collides with the transparent index 7. In frame 0, pixels
    // 0 and 1 are 1, pixel 2 is 7 and pixel 7 is 2; adding i shifts the colours from one frame to
    // the next.
    for (std::size_t p = 0; p < pixels.size(); ++p)
      pixels[p] = p % 3 == 2 ? 7 : static_cast<std::uint8_t>((i + p / 7) % 6 + 1);
    layout.Frames.push_back(Frame(r.Left, r.Top, r.Width(), r.Height(), pixels)
                                .WithDisposal(disposals[i])
                                .WithTransparent(7)
                                .WithDelay(5));
  }
  return layout;
}

class RenderTool : public ScratchTest {};

TEST_F(RenderTool, AnimationsMatchImageMagicksCoalescedFrames) {
  if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    std::vector<int> disposals;
    const char* backgroundArgument;  // nullptr: the GIF's own background colour
    TColor background;
  };
  // Six disposals a row use each rectangle of Animation once. The third row opens with disposal 3,
  // where there is no earlier frame to go back to.
  const Case cases[] = {
      {{0, 1, 2, 3, 1, 0}, nullptr, kGreen},  // background index 2
      {{2, 2, 3, 3, 1, 2}, "336699", RGB(0x33, 0x66, 0x99)},
      {{3, 2, 1, 3, 2, 3}, nullptr, kGreen},
      {{1, 3, 3, 2, 0, 1}, "FFFFFF", clWhite},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    const std::string gif = Path("anim" + std::to_string(index) + ".gif");
    WriteBytes(gif, EncodeGif(Animation(c.disposals, 2)));
    const std::string ours = Path("ours" + std::to_string(index));
    const std::string theirs = Path("theirs" + std::to_string(index));
    // ImageMagick needs its directory made beforehand; ours is left for the tool to create.
    std::filesystem::create_directories(theirs);
    std::vector<std::string> args{"render", gif, ours};
    if (c.backgroundArgument != nullptr) {
      args.push_back("--background");
      args.push_back(c.backgroundArgument);
    }
    const RunResult tool = Tool(args);
    ASSERT_EQ(tool.status, 0) << tool.err;
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", GetRValue(c.background), GetGValue(c.background),
                  GetBValue(c.background));
    // The order matters: -coalesce first builds whole screens by the disposal rules, and
    // -background has to be set before "-alpha remove" blends the transparent places onto it. The
    // pattern %03d gives the same frame names as the tool's.
    const RunResult magick = RunProgram({"convert", gif, "-coalesce", "-background", colour, "-alpha",
                                         "remove", "-alpha", "off", theirs + "/frame-%03d.ppm"},
                                        dir_);
    ASSERT_EQ(magick.status, 0) << magick.err;
    for (std::size_t frame = 0; frame < c.disposals.size(); ++frame) {
      SCOPED_TRACE(frame);
      char name[32];
      std::snprintf(name, sizeof name, "frame-%03zu", frame);
      TBitmap rendered;
      rendered.LoadFromFile(ours + "/" + name + ".bmp");
      EXPECT_EQ(rendered.PixelFormat(), TPixelFormat::pf24bit);
      // Starting from zero makes the size checks below fail if ReadPpm rejects the magic number,
      // before expected is indexed.
      int width = 0, height = 0;
      const auto expected = ReadPpm(theirs + "/" + name + ".ppm", width, height);
      ASSERT_EQ(width, 12);
      ASSERT_EQ(height, 10);
      ASSERT_EQ(rendered.Width(), 12);
      ASSERT_EQ(rendered.Height(), 10);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(rendered.PixelColor(x, y), expected[static_cast<std::size_t>(y * width + x)])
              << x << "," << y;
    }
    // Numbering starts at 0, so six frames end at frame-005, and a frame-006 would come from a
    // second pass.
    char next[32];
    std::snprintf(next, sizeof next, "/frame-%03zu.bmp", c.disposals.size());
    EXPECT_FALSE(std::filesystem::exists(ours + next));  // one pass only
    ++index;
  }
}

TEST_F(RenderTool, APaintersFailureEndsTheToolWithItsMessage) {
  // No colour table anywhere: the painter's run fails building the first frame.
  TGifLayout layout{4, 4, {}, 0, {Frame(0, 0, 4, 4, Solid(4, 4, 1)), Frame(0, 0, 2, 2, Solid(2, 2, 1))}};
  const std::string gif = Path("bare.gif");
  WriteBytes(gif, EncodeGif(layout));
  const RunResult result = Tool({"render", gif, Path("out")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: No global or local color table defined\n");
}

TEST_F(RenderTool, AStillGifIsDrawnOnceOverItsBackground) {
  // Index 7 is transparent, so the pixels 1, 7, 2 come out as colour 1, the background's colour 3
  // and colour 2.
  TGifLayout layout{3, 1, BasicColors(), 3, {Frame(0, 0, 3, 1, Bytes{1, 7, 2}).WithTransparent(7)}};
  const std::string gif = Path("still.gif");
  WriteBytes(gif, EncodeGif(layout));
  ASSERT_EQ(Tool({"render", gif, Path("out.bmp")}).status, 0);
  TBitmap rendered;
  rendered.LoadFromFile(Path("out.bmp"));
  EXPECT_EQ(rendered.PixelColor(0, 0), clRed);
  EXPECT_EQ(rendered.PixelColor(1, 0), kBlue);  // background index 3 shows through
  EXPECT_EQ(rendered.PixelColor(2, 0), kGreen);
}

}  // namespace
}  // namespace pixolo::test
