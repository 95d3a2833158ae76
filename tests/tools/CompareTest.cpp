// `pixolo-tool render` against independent decoders: BMP files of every kind
// as ImageMagick writes and reads them (kinds it cannot write are made here
// from its files, byte by byte), and JPEG files against libjpeg's djpeg.
// Both sides are turned into raw RGB by ImageMagick and compared exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/ToolRunner.h"

namespace pixolo {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Set16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Header fields of an info-header BMP (offsets into the file).
constexpr std::size_t kFileSize = 2, kPixelOffset = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22,
                      kBits = 28, kCompression = 30, kImageSize = 34;

struct Kind {
  std::uint32_t headerSize;
  int bits;
  std::uint32_t compression;
};

Kind KindOf(const Bytes& file) {
  if (U32(file, kHeaderSize) == 12) return {12, file[24] | (file[25] << 8), 0};
  return {U32(file, kHeaderSize), file[kBits] | (file[kBits + 1] << 8), U32(file, kCompression)};
}

// Replaces the pixel data of an info-header file.
Bytes WithPixels(Bytes file, const Bytes& pixels) {
  file.resize(U32(file, kPixelOffset));
  file.insert(file.end(), pixels.begin(), pixels.end());
  Set32(file, kFileSize, static_cast<std::uint32_t>(file.size()));
  Set32(file, kImageSize, static_cast<std::uint32_t>(pixels.size()));
  return file;
}

std::size_t Stride(int width, int bits) {
  return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

// --- kinds made here from ImageMagick's files ---------------------------------------

// A V5 file cut down to the 108-byte V4 header.
Bytes ToV4(Bytes v5) {
  const std::size_t end = 14 + 124;
  v5.erase(v5.begin() + 14 + 108, v5.begin() + end);
  Set32(v5, kHeaderSize, 108);
  Set32(v5, kPixelOffset, U32(v5, kPixelOffset) - 16);
  Set32(v5, kFileSize, static_cast<std::uint32_t>(v5.size()));
  return v5;
}

// Rows stored top row first, with a negative height.
Bytes ToTopDown(Bytes file) {
  const int width = static_cast<int>(U32(file, kWidth)), height = static_cast<int>(U32(file, kHeight));
  const std::size_t stride = Stride(width, KindOf(file).bits);
  const std::size_t at = U32(file, kPixelOffset);
  Bytes pixels(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
  Bytes flipped(pixels.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[y * stride], &pixels[(height - 1 - y) * stride], stride);
  Set32(file, kHeight, static_cast<std::uint32_t>(-height));
  return WithPixels(file, flipped);
}

// 24-bit rows widened to plain 32-bit pixels (the fourth byte 0, as Windows writes it).
Bytes To32Bit(Bytes file) {
  const int width = static_cast<int>(U32(file, kWidth)), height = static_cast<int>(U32(file, kHeight));
  const std::size_t at = U32(file, kPixelOffset);
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = &file[at + y * Stride(width, 24)];
    for (int x = 0; x < width; ++x)
      pixels.insert(pixels.end(), {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0});
  }
  Set16(file, kBits, 32);
  return WithPixels(file, pixels);
}

// 4-bit rows run-length coded: a literal of the first five pixels, then runs
// of two alternating pixels, a last run of one when the width is odd.
Bytes ToRle4(Bytes file) {
  const int width = static_cast<int>(U32(file, kWidth)), height = static_cast<int>(U32(file, kHeight));
  const std::size_t at = U32(file, kPixelOffset);
  auto pixel = [&](int x, int y) {
    const std::uint8_t b = file[at + y * Stride(width, 4) + x / 2];
    return x % 2 == 0 ? b >> 4 : b & 15;
  };
  Bytes coded;
  for (int y = 0; y < height; ++y) {
    coded.insert(coded.end(), {0, 5, static_cast<std::uint8_t>(pixel(0, y) << 4 | pixel(1, y)),
                               static_cast<std::uint8_t>(pixel(2, y) << 4 | pixel(3, y)),
                               static_cast<std::uint8_t>(pixel(4, y) << 4), 0});
    int x = 5;
    for (; x + 1 < width; x += 2)
      coded.insert(coded.end(), {2, static_cast<std::uint8_t>(pixel(x, y) << 4 | pixel(x + 1, y))});
    if (x < width) coded.insert(coded.end(), {1, static_cast<std::uint8_t>(pixel(x, y) << 4)});
    coded.insert(coded.end(), {0, 0});
  }
  coded.insert(coded.end(), {0, 1});
  Set32(file, kCompression, 2);
  return WithPixels(file, coded);
}

class IndependentDecoders : public test::ScratchTest {
 protected:
  void SetUp() override {
    test::ScratchTest::SetUp();
    if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // A picture of many colours and an odd width, so rows have padding.
    ASSERT_EQ(Exec({"convert", "-seed", "7", "-size", "37x23", "plasma:fractal", Path("source.png")}).status,
              0);
  }

  test::RunResult Exec(const std::vector<std::string>& args) const { return test::RunProgram(args, dir_); }

  Bytes Make(const std::string& name, std::vector<std::string> options, const std::string& prefix) const {
    std::vector<std::string> args{"convert", Path("source.png")};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(prefix + Path(name));
    const auto result = Exec(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return test::ReadBytes(Path(name));
  }

  // The picture as raw 8-bit RGB, decoded by ImageMagick.
  Bytes Rgb(const std::string& file) const {
    const std::string out = file + ".rgb";
    const auto result = Exec({"convert", file, "-alpha", "off", "-depth", "8", "rgb:" + out});
    EXPECT_EQ(result.status, 0) << result.err;
    return test::ReadBytes(out);
  }

  Bytes Render(const std::string& file, bool paletteScreen = false) const {
    std::vector<std::string> args{PIXOLO_TOOL, "render", file, file + ".out.bmp"};
    if (paletteScreen) args.insert(args.begin(), {"env", "PIXOLO_SCREEN_BPP=8"});
    const auto result = Exec(args);
    EXPECT_EQ(result.status, 0) << file << ": " << result.err;
    return Rgb(file + ".out.bmp");
  }

  void ExpectSameAsImageMagick(const std::string& name, const Bytes& file, Kind expected) const {
    const Kind kind = KindOf(file);
    EXPECT_EQ(kind.headerSize, expected.headerSize) << name;
    EXPECT_EQ(kind.bits, expected.bits) << name;
    EXPECT_EQ(kind.compression, expected.compression) << name;
    test::WriteBytes(Path(name), file);
    const Bytes reference = Rgb(Path(name));
    ASSERT_EQ(reference.size(), 37u * 23 * 3) << name;
    EXPECT_TRUE(Render(Path(name)) == reference) << name << " differs from ImageMagick's reading";
  }
};

TEST_F(IndependentDecoders, BmpOfEveryKindMatchesImageMagick) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* prefix;
    Kind kind;
  } cases[] = {
      {"1bit.bmp", {"-colors", "2", "-type", "palette"}, "BMP3:", {40, 1, 0}},
      {"4bit.bmp", {"-colors", "16"}, "BMP3:", {40, 4, 0}},
      {"8bit.bmp", {"-colors", "200", "-compress", "none"}, "BMP3:", {40, 8, 0}},
      {"rle8.bmp", {"-colors", "200", "-compress", "RLE"}, "BMP3:", {40, 8, 1}},
      {"24bit.bmp", {}, "BMP3:", {40, 24, 0}},
      {"v5-24bit.bmp", {}, "BMP:", {124, 24, 0}},
      {"v5-32bit-alpha.bmp",
       {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"},
       "BMP:",
       {124, 32, 3}},
      {"rgb565.bmp", {"-define", "bmp:subtype=RGB565"}, "BMP:", {124, 16, 3}},
      {"rgb555.bmp", {"-define", "bmp:subtype=RGB555"}, "BMP:", {124, 16, 3}},
      {"argb1555.bmp", {"-alpha", "set", "-define", "bmp:subtype=ARGB1555"}, "BMP:", {124, 16, 3}},
      {"core-1bit.bmp", {"-colors", "2", "-type", "palette"}, "BMP2:", {12, 1, 0}},
      {"core-4bit.bmp", {"-colors", "16"}, "BMP2:", {12, 4, 0}},
      {"core-8bit.bmp", {"-colors", "200"}, "BMP2:", {12, 8, 0}},
      {"core-24bit.bmp", {}, "BMP2:", {12, 24, 0}},
  };
  for (const auto& c : cases) ExpectSameAsImageMagick(c.name, Make(c.name, c.options, c.prefix), c.kind);
  // ARGB4444 is left out: ImageMagick widens 4-bit channels by shifting (0xF -> 0xF0)
  // where we repeat the bits (0xF -> 0xFF); the toolkit's BMP tests pin our values.
}

TEST_F(IndependentDecoders, BmpKindsImageMagickCannotWriteMatchItsReading) {
  ExpectSameAsImageMagick("v4.bmp", ToV4(Make("v5.bmp", {}, "BMP:")), {108, 24, 0});
  ExpectSameAsImageMagick("top-down.bmp", ToTopDown(Make("b.bmp", {}, "BMP3:")), {40, 24, 0});
  ExpectSameAsImageMagick("top-down-8bit.bmp",
                          ToTopDown(Make("c.bmp", {"-colors", "100", "-compress", "none"}, "BMP3:")),
                          {40, 8, 0});
  ExpectSameAsImageMagick("32bit.bmp", To32Bit(Make("d.bmp", {}, "BMP3:")), {40, 32, 0});
  ExpectSameAsImageMagick("rle4.bmp", ToRle4(Make("e.bmp", {"-colors", "16"}, "BMP3:")), {40, 4, 2});
}

TEST_F(IndependentDecoders, JpegMatchesDjpeg) {
  if (!test::HaveProgram("djpeg")) GTEST_SKIP() << "libjpeg's djpeg is not installed";
  const struct {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"baseline.jpg", {"-resize", "200%", "-quality", "85"}},
      {"grey.jpg", {"-resize", "200%", "-colorspace", "Gray"}},
      {"progressive.jpg", {"-resize", "200%", "-interlace", "Plane"}},
  };
  for (const auto& c : cases) {
    Make(c.name, c.options, "JPEG:");
    // djpeg with libjpeg's defaults: islow DCT, fancy upsampling; -colors 256 is
    // libjpeg's two-pass quantiser, as on a palette display.
    for (const bool palette : {false, true}) {
      std::vector<std::string> args{"djpeg", "-bmp", "-outfile", Path(c.name) + ".djpeg.bmp", Path(c.name)};
      if (palette) args.insert(args.begin() + 1, {"-colors", "256"});
      ASSERT_EQ(Exec(args).status, 0);
      const Bytes reference = Rgb(Path(c.name) + ".djpeg.bmp");
      ASSERT_EQ(reference.size(), 74u * 46 * 3);
      EXPECT_TRUE(Render(Path(c.name), palette) == reference) << c.name << (palette ? " on 8 bits" : "");
    }
  }
}

TEST_F(IndependentDecoders, CmykJpegLoadsAsRgb) {
  Make("cmyk.jpg", {"-colorspace", "CMYK"}, "JPEG:");
  const Bytes reference = Rgb(Path("cmyk.jpg"));
  const Bytes ours = Render(Path("cmyk.jpg"));
  ASSERT_EQ(ours.size(), reference.size());
  int worst = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - reference[i]));
  EXPECT_LE(worst, 2);  // ImageMagick converts in floating point; we round integers
}

}  // namespace
}  // namespace pixolo
