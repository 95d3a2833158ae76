// PNG files against ImageMagick: each kind of file made by convert at test
// time, read by us and by convert, compared pixel for pixel.
#include <gtest/gtest.h>

#include <array>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/PictureReference.h"
#include "toolkit/Picture.h"
#include "toolkit/PngImage.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

// IHDR fields: width and height (big-endian) at 16 and 20, then depth, colour
// type, compression, filter, interlace; the chunk's CRC at 29.
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kDepthAt = 24;
constexpr std::size_t kColorTypeAt = 25;
constexpr std::size_t kInterlaceAt = 28;
using test::PngWithSize;

void Load(TPngImage& png, const std::vector<std::uint8_t>& file) {
  TCustomMemoryStream stream(file);
  png.LoadFromStream(stream);
}

class PngFiles : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  }

  // convert with a seeded plasma picture (23 x 17: rows of odd lengths) as its input.
  std::string Make(const std::string& name, std::vector<std::string> args) const {
    std::vector<std::string> command{"convert", "-seed", "7", "-size", "23x17", "plasma:fractal"};
    command.insert(command.end(), args.begin(), args.end());
    const std::string path = Path(name);
    command.back() += path;  // the output's "FORMAT:" prefix stays in front of the path
    const test::RunResult result = test::RunProgram(command, dir_);
    EXPECT_EQ(result.status, 0) << result.err;
    return path;
  }
};

// Alpha that runs across the picture, so both sides of the half-way mark occur.
const std::vector<std::string> kAlphaRamp{"-alpha",          "set",     "-channel", "A", "-fx",
                                          "(i+2*j)/(w+2*h)", "+channel"};
// Alpha of 0 or full, as palette and transparent-colour files can hold it.
const std::vector<std::string> kAlphaCut{"-alpha",  "set", "-channel", "A", "-fx", "i<6||j>12 ? 0 : 1",
                                         "+channel"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(PngFiles, EveryKindDecodesAsImageMagickReadsIt) {
  const std::vector<std::string> grey{"-colorspace", "Gray", "-define", "png:color-type=0"};
  const std::vector<std::string> palette{"-define", "png:color-type=3"};
  const std::vector<std::string> interlaced{"-interlace", "PNG"};
  const struct {
    const char* name;
    std::vector<std::string> args;  // ending in the output's format prefix
    int colorType, depth;
    TPixelFormat format;
    bool transparent;
  } cases[] = {
      {"rgb8", {"PNG24:"}, 2, 8, TPixelFormat::pf24bit, false},
      {"rgb16", {"-depth", "16", "PNG48:"}, 2, 16, TPixelFormat::pf24bit, false},
      {"rgba8", Join({kAlphaRamp, {"PNG32:"}}), 6, 8, TPixelFormat::pf24bit, true},
      {"rgba16", Join({kAlphaRamp, {"-depth", "16", "PNG64:"}}), 6, 16, TPixelFormat::pf24bit, true},
      {"rgb-trns",
       Join({{"-fill", "#123456", "-draw", "rectangle 0,0 5,16"}, {"-transparent", "#123456"}, {"PNG24:"}}),
       2, 8, TPixelFormat::pf24bit, true},
      {"palette8", {"-colors", "200", "PNG8:"}, 3, 8, TPixelFormat::pf8bit, false},
      {"palette4", Join({{"-colors", "13"}, palette, {"-define", "png:bit-depth=4", "PNG8:"}}), 3, 4,
       TPixelFormat::pf4bit, false},
      {"palette2", Join({{"-colors", "4"}, palette, {"-define", "png:bit-depth=2", "PNG8:"}}), 3, 2,
       TPixelFormat::pf4bit, false},
      {"palette1", Join({{"-colors", "2"}, palette, {"-define", "png:bit-depth=1", "PNG8:"}}), 3, 1,
       TPixelFormat::pf1bit, false},
      {"palette-trns", Join({{"-colors", "30"}, kAlphaCut, {"PNG8:"}}), 3, 8, TPixelFormat::pf8bit, true},
      {"grey8", Join({grey, {"-depth", "8", "PNG:"}}), 0, 8, TPixelFormat::pf8bit, false},
      {"grey16", Join({grey, {"-depth", "16", "PNG:"}}), 0, 16, TPixelFormat::pf8bit, false},
      {"grey2", Join({grey, {"-define", "png:bit-depth=2", "PNG:"}}), 0, 2, TPixelFormat::pf8bit, false},
      {"grey-alpha",
       Join({{"-colorspace", "Gray"}, kAlphaRamp, {"-define", "png:color-type=4", "-depth", "8", "PNG:"}}), 4,
       8, TPixelFormat::pf8bit, true},
      {"grey-trns",
       Join({grey,
             {"-depth", "8", "-fill", "gray(50%)", "-draw", "rectangle 3,3 9,9"},
             {"-transparent", "gray(50%)", "PNG:"}}),
       0, 8, TPixelFormat::pf8bit, true},
      {"rgb8-interlaced", Join({interlaced, {"PNG24:"}}), 2, 8, TPixelFormat::pf24bit, false},
      {"rgba16-interlaced", Join({kAlphaRamp, interlaced, {"-depth", "16", "PNG64:"}}), 6, 16,
       TPixelFormat::pf24bit, true},
      {"palette2-interlaced",
       Join({{"-colors", "4"}, palette, {"-define", "png:bit-depth=2"}, interlaced, {"PNG8:"}}), 3, 2,
       TPixelFormat::pf4bit, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(std::string(c.name) + ".png", c.args);
    const auto file = test::ReadBytes(path);
    ASSERT_GT(file.size(), kInterlaceAt);
    // The fixture is the kind of file the case is about.
    EXPECT_EQ(file[kColorTypeAt], c.colorType);
    EXPECT_EQ(file[kDepthAt], c.depth);
    EXPECT_EQ(file[kInterlaceAt] == 1, std::string(c.name).ends_with("interlaced"));

    TPngImage png;
    Load(png, file);
    EXPECT_EQ(png.Width(), 23);
    EXPECT_EQ(png.Height(), 17);
    EXPECT_EQ(png.PixelFormat(), c.format);
    EXPECT_EQ(png.Transparent(), c.transparent);
    EXPECT_EQ(png.TransparencyMask() != nullptr, c.transparent);
    EXPECT_EQ(test::Differences(png, test::MagickRgba(path, dir_), 0), "");
  }
}

TEST_F(PngFiles, DrawingLeavesOutWhatTheMaskHides) {
  const std::string path = Make("cut.png", Join({kAlphaCut, {"PNG32:"}}));
  TPngImage png;
  png.LoadFromFile(path);
  TBitmap screen(23, 17, TPixelFormat::pf32bit);
  screen.Canvas().Brush().Color = RGB(1, 2, 3);
  screen.Canvas().FillRect(Rect(0, 0, 23, 17));
  screen.Canvas().Draw(0, 0, png);
  const auto reference = test::MagickRgba(path, dir_);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      const bool hidden = reference[(static_cast<std::size_t>(y) * 23 + x) * 4 + 3] == 0;
      EXPECT_EQ(screen.PixelColor(x, y), hidden ? RGB(1, 2, 3) : png.PixelColor(x, y)) << x << ", " << y;
    }
}

TEST_F(PngFiles, SavedPngsReadBackInImageMagick) {
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"rgba", Join({kAlphaRamp, {"PNG32:"}})},
      {"palette2", {"-colors", "4", "-define", "png:color-type=3", "-define", "png:bit-depth=2", "PNG8:"}},
      {"grey", {"-colorspace", "Gray", "-define", "png:color-type=0", "PNG:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPngImage png;
    png.LoadFromFile(Make(std::string(c.name) + ".png", c.args));
    const std::string saved = Path(std::string(c.name) + "-saved.png");
    png.SaveToFile(saved);
    EXPECT_EQ(test::Differences(png, test::MagickRgba(saved, dir_), 0), "");
  }
}

TEST_F(PngFiles, DamagedFilesRaiseAndLeaveThePictureAsItWas) {
  const auto good = test::ReadBytes(Make("good.png", {"PNG24:"}));
  auto badChecksum = good;
  badChecksum[kWidthAt] ^= 1;  // the IHDR no longer matches its CRC
  auto notPng = good;
  notPng[1] = 'X';
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"signature only", {good.begin(), good.begin() + 8}},
      {"cut inside IHDR", {good.begin(), good.begin() + 20}},
      {"cut inside the image data",
       {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
      {"bad IHDR checksum", badChecksum},
      {"not a PNG", notPng},
      {"zero width", PngWithSize(good, 0, 17)},
  };
  TPngImage png;
  Load(png, good);
  const TColor before = png.PixelColor(5, 5);
  for (const auto& c : cases) {
    EXPECT_EQ(test::FailureOf([&] { Load(png, c.file); }),
              (test::Failure{FailureKind::InvalidPNG, "PNG-Bild ist ungültig."}))
        << c.name;
    EXPECT_EQ(png.Width(), 23) << c.name;
    EXPECT_EQ(png.PixelColor(5, 5), before) << c.name;
  }
  // Everything after the image data is not needed: a file without its end chunk loads whole.
  TPngImage withoutEnd;
  Load(withoutEnd, {good.begin(), good.end() - 12});
  EXPECT_EQ(test::Colors(withoutEnd), test::Colors(png));
}

// A chunk of the given type and data, with its length and CRC.
std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk(12 + data.size());
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) chunk[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  put(0, static_cast<std::uint32_t>(data.size()));
  std::copy_n(type, 4, chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  put(8 + data.size(), test::Crc32(&chunk[4], data.size() + 4));
  return chunk;
}

TEST_F(PngFiles, ATransparencyLibpngDropsLeavesThePictureOpaque) {
  // An RGB file with a transparent colour before a suggested palette: libpng
  // reports the tRNS chunk but gives rows without alpha. Rows were once read
  // as four bytes a pixel, past the end of libpng's row.
  const auto good = test::ReadBytes(Make("rgb.png", {"PNG24:"}));
  constexpr std::size_t kAfterHeader = 8 + 25;
  auto contradicting = good;
  const auto trns = Chunk("tRNS", {0, 0x12, 0, 0x34, 0, 0x56});
  const auto plte = Chunk("PLTE", {0xFF, 0xFF, 0xFF, 0, 0, 0});
  contradicting.insert(contradicting.begin() + kAfterHeader, plte.begin(), plte.end());
  contradicting.insert(contradicting.begin() + kAfterHeader, trns.begin(), trns.end());
  TPngImage png;
  Load(png, contradicting);
  TPngImage plain;
  Load(plain, good);
  EXPECT_FALSE(png.Transparent());
  EXPECT_EQ(test::Colors(png), test::Colors(plain));
}

TEST_F(PngFiles, SizesPastThePixelBudgetFailBeforeAnythingIsRead) {
  const auto good = test::ReadBytes(Make("small.png", {"PNG24:"}));
  TPngImage png;
  // 100000 x 100000 RGB is 30 GB; the file holds 23 x 17 pixels of data, so
  // reading would fail if the size were not refused first.
  EXPECT_THROW(Load(png, PngWithSize(good, 100000, 100000)), EOutOfMemory);
  EXPECT_THROW(Load(png, PngWithSize(good, 0x7FFFFFFF, 0x7FFFFFFF)), EOutOfMemory);
  {
    test::ScopedPixelBudget budget(17 * 72 - 1);  // one byte short of the 24-bit rows
    EXPECT_THROW(Load(png, good), EOutOfMemory);
  }
  EXPECT_TRUE(png.Empty());
  EXPECT_NO_THROW(Load(png, good));
}

TEST_F(PngFiles, ThePictureContainerOpensPngAsABitmap) {
  for (const char* extension : {"png", "PNG", "Png"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TPngImage>()) << extension;
  const std::string path = Make("upper.PNG", {"PNG24:"});
  TPicture picture;
  picture.LoadFromFile(path);
  auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TPngImage");
  EXPECT_EQ(test::Differences(*bitmap, test::MagickRgba(path, dir_), 0), "");
  // A copy through the container is a PNG picture again, with equal pixels.
  TPicture copy;
  copy.Assign(&picture);
  ASSERT_NE(dynamic_cast<TPngImage*>(copy.Graphic()), nullptr);
  EXPECT_EQ(test::Colors(*dynamic_cast<TBitmap*>(copy.Graphic())), test::Colors(*bitmap));
}

}  // namespace
}  // namespace pixolo
