// TIFF files against ImageMagick and libtiff's tools: each kind of file made
// by convert at test time, its kind confirmed by tiffinfo, read by us and by
// convert, compared pixel for pixel.
#include <gtest/gtest.h>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/PictureReference.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"
#include "toolkit/TiffImage.h"

namespace pixolo {
namespace {

// Sets TTiffImage against ImageMagick: Make has convert write a fixture into the scratch
// directory, Load or LoadFromFile decodes it, and test::Differences compares the result with
// convert's reading, empty text meaning agreement. TiffInfo shows what kind of file convert
// actually wrote. One fixture is built byte by byte instead, for a directory entry of its own.
// Further tests cover failed loads, the pixel budget, saving and the choice of TTiffImage by
// TPicture. Load goes through a memory stream, so bytes altered in memory need no file.
void Load(TTiffImage& tiff, const std::vector<std::uint8_t>& file) {
  TCustomMemoryStream stream(file);
  tiff.LoadFromStream(stream);
}

class TiffFiles : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    for (const char* tool : {"convert", "tiffinfo"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // convert with a seeded plasma picture (23 x 17: rows of odd lengths) as its
  // input, then args, then the output name.
  std::string Make(const std::string& name, std::vector<std::string> args) const {
    // The fixed seed makes repeated calls start from the same picture, so files made by different
    // calls can be compared with each other. The arguments follow the input because convert
    // applies its operations in command order.
    std::vector<std::string> command{"convert", "-seed", "7", "-size", "23x17", "plasma:fractal"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(Path(name));
    const test::RunResult result = test::RunProgram(command, dir_);
    EXPECT_EQ(result.status, 0) << result.err;
    return Path(name);
  }

  std::string TiffInfo(const std::string& path) const {
    return test::RunProgram({"tiffinfo", path}, dir_).out;
  }
};

// Opacity grows from the top left to the bottom right. With w = 23 and h = 17 the divisor is 57,
// so pixel (0, 0) gets 0, pixel (10, 5) gets 20/57 and the last pixel (22, 16) gets 54/57. The
// closing +channel ends the restriction to alpha for later options.
const std::vector<std::string> kAlphaRamp{"-alpha",          "set",     "-channel", "A", "-fx",
                                          "(i+2*j)/(w+2*h)", "+channel"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(TiffFiles, EveryKindDecodesAsImageMagickReadsIt) {
  const std::vector<std::string> grey{"-colorspace", "Gray"};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> facts;  // what tiffinfo must tell of the fixture
    bool transparent;
    int tolerance;
  } cases[] = {
      {"rgb8", {"-depth", "8"}, {"Bits/Sample: 8", "RGB color", "Samples/Pixel: 3"}, false, 0},
      {"rgb16", {"-depth", "16"}, {"Bits/Sample: 16", "RGB color"}, false, 1},
      {"rgba8", Join({kAlphaRamp, {"-depth", "8"}}), {"Bits/Sample: 8", "unassoc-alpha"}, true, 2},
      {"rgba16", Join({kAlphaRamp, {"-depth", "16"}}), {"Bits/Sample: 16", "unassoc-alpha"}, true, 2},
      {"rgba8-associated",
       Join({kAlphaRamp, {"-depth", "8", "-define", "tiff:alpha=associated"}}),
       {"assoc-alpha"},
       true,
       2},
      {"grey8", Join({grey, {"-depth", "8"}}), {"Bits/Sample: 8", "min-is-black"}, false, 0},
      {"grey16", Join({grey, {"-depth", "16"}}), {"Bits/Sample: 16", "min-is-black"}, false, 1},
      {"grey-alpha", Join({grey, kAlphaRamp, {"-depth", "8"}}), {"min-is-black", "unassoc-alpha"}, true, 0},
      {"grey-alpha-associated",
       Join({grey, kAlphaRamp, {"-depth", "8", "-define", "tiff:alpha=associated"}}),
       {"min-is-black", "assoc-alpha"},
       true,
       2},
      // libtiff takes a colour map's 16-bit entries to 8 bits by truncating them.
      {"palette", {"-colors", "40", "-type", "Palette"}, {"palette color"}, false, 1},
      {"planes", {"-depth", "8", "-interlace", "Plane"}, {"separate image planes"}, false, 0},
      {"tiles", {"-depth", "8", "-define", "tiff:tile-geometry=16x16"}, {"Tile Width: 16"}, false, 0},
      {"lzw", {"-depth", "8", "-compress", "LZW"}, {"LZW"}, false, 0},
      {"deflate", {"-depth", "8", "-compress", "Zip"}, {"Deflate"}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(std::string(c.name) + ".tif", c.args);
    const std::string info = TiffInfo(path);
    for (const char* fact : c.facts) EXPECT_NE(info.find(fact), std::string::npos) << fact << "\n" << info;
    TTiffImage tiff;
    Load(tiff, test::ReadBytes(path));
    EXPECT_EQ(tiff.Width(), 23);
    EXPECT_EQ(tiff.Height(), 17);
    EXPECT_EQ(tiff.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(tiff.Transparent(), c.transparent);
    EXPECT_EQ(tiff.TransparencyMask() != nullptr, c.transparent);
    EXPECT_EQ(test::Differences(tiff, test::MagickRgba(path, dir_), c.tolerance, !c.transparent), "");
  }
}

TEST_F(TiffFiles, OnlyTheFirstPageIsRead) {
  // The two pages differ in size, 23 x 17 and 31 x 5, so the width alone tells which one was
  // decoded.
  const std::string first = Make("first.png", {});
  const std::string path = Path("pages.tif");
  const test::RunResult made = test::RunProgram(
      {"convert", first, "-seed", "9", "-size", "31x5", "plasma:fractal", "-depth", "8", path}, dir_);
  ASSERT_EQ(made.status, 0) << made.err;
  // Starting the search just after the first page's width passes over that page's own heading, so
  // a hit means that a further directory follows.
  ASSERT_NE(TiffInfo(path).find("TIFF Directory at offset", TiffInfo(path).find("Image Width: 23") + 1),
            std::string::npos);
  TTiffImage tiff;
  tiff.LoadFromFile(path);
  EXPECT_EQ(tiff.Width(), 23);
  EXPECT_EQ(test::Differences(tiff, test::MagickRgba(path + "[0]", dir_), 0), "");
}

TEST_F(TiffFiles, DamagedFilesRaiseQuietlyAndLeaveThePictureAsItWas) {
  const auto good = test::ReadBytes(Make("good.tif", {"-depth", "8"}));
  auto notTiff = good;
  // A TIFF file starts with its byte order mark, II or MM; with an X in front it is neither.
  notTiff[0] = 'X';
  auto badOffset = good;  // the first directory's offset points past the end
  // Bytes 4 to 7 hold the offset. In little-endian order it becomes at least 0x7F7F7F, in
  // big-endian order at least 0x7F7F7F00, both far beyond the end of a file this small.
  badOffset[4] = badOffset[5] = badOffset[6] = 0x7F;
  // The eight bytes of the header-only case are the whole TIFF header, so the directory its offset
  // names lies beyond the end.
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"header only", {good.begin(), good.begin() + 8}},
      {"cut inside the pixels", {good.begin(), good.begin() + 200}},
      {"not a TIFF", notTiff},
      {"directory past the end", badOffset},
  };
  TTiffImage tiff;
  Load(tiff, good);
  const TColor before = tiff.PixelColor(5, 5);
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    const test::Failure failure = test::FailureOf([&] { Load(tiff, c.file); });
    // Ends the capture before the next round, since gtest allows one stderr capture at a time.
    // FailureOf hands the failure back as a value, so this line is reached although the load
    // throws.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, (test::Failure{FailureKind::InvalidTIFF, "TIFF-Bild ist ungültig."})) << c.name;
    EXPECT_EQ(printed, "") << c.name;
    EXPECT_EQ(tiff.Width(), 23) << c.name;
    EXPECT_EQ(tiff.PixelColor(5, 5), before) << c.name;
  }
}

// A grey picture of 2 x 1 pixels (0x40, 0xC0), uncompressed, whose directory
// also holds a private tag (65000) that libtiff does not know.
std::vector<std::uint8_t> TiffWithUnknownTag() {
  // II means little-endian, 42 marks a TIFF, and the offset 8 puts the directory directly after
  // this header.
  std::vector<std::uint8_t> file{'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&](unsigned v) {
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto put32 = [&](unsigned v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  constexpr unsigned kShort = 3;
  constexpr unsigned kLong = 4;
  // TIFF wants the entries in ascending tag order. The strip offset depends on their number: 8
  // header bytes, 2 for the count, 10 entries of 12 bytes and 4 for the next directory's offset
  // make 134. One more entry would move it by 12.
  const struct {
    unsigned tag, type, value;
  } entries[] = {
      {256, kShort, 2},  {257, kShort, 1},  // width, height
      {258, kShort, 8},  {259, kShort, 1},  // bits per sample, no compression
      {262, kShort, 1},                     // min-is-black
      {273, kLong, 134},                    // the strip's offset: after this directory
      {277, kShort, 1},  {278, kShort, 1}, {279, kLong, 2}, {65000, kShort, 7},
  };
  put16(std::size(entries));
  for (const auto& entry : entries) {
    put16(entry.tag);
    put16(entry.type);
    put32(1);
    // A short occupies the first two bytes of the four-byte value field; in little-endian order,
    // writing the value as 32 bits puts it there and leaves the rest zero.
    put32(entry.value);
  }
  put32(0);  // no further directory
  file.insert(file.end(), {0x40, 0xC0});
  return file;
}

TEST_F(TiffFiles, WarningsOfAReadableFileStayQuiet) {
  const auto file = TiffWithUnknownTag();
  // 134 bytes up to the strip plus its 2 pixels; this guards the strip offset written by hand in
  // the entries.
  ASSERT_EQ(file.size(), 136u);
  test::WriteBytes(Path("private.tif"), file);
  // libtiff's own tool warns about the tag: the fixture draws the warning.
  EXPECT_NE(test::RunProgram({"tiffinfo", Path("private.tif")}, dir_).err.find("65000"), std::string::npos);
  ::testing::internal::CaptureStderr();
  TTiffImage tiff;
  EXPECT_NO_THROW(Load(tiff, file));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(test::Colors(tiff), (std::vector<TColor>{RGB(0x40, 0x40, 0x40), RGB(0xC0, 0xC0, 0xC0)}));
}

TEST_F(TiffFiles, SizesPastThePixelBudgetFailBeforeAnythingIsDecoded) {
  const auto good = test::ReadBytes(Make("small.tif", {"-depth", "8"}));
  TTiffImage tiff;
  {
    // A 32-bit picture of this size takes 23 * 17 * 4 = 1564 bytes, so the budget is one byte
    // short. It ends with the enclosing block, before the second load.
    test::ScopedPixelBudget budget(23 * 17 * 4 - 1);
    EXPECT_THROW(Load(tiff, good), EOutOfMemory);
  }
  EXPECT_TRUE(tiff.Empty());
  EXPECT_NO_THROW(Load(tiff, good));
}

TEST_F(TiffFiles, SavedPicturesReadBackInImageMagick) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha);
    const std::vector<std::string> depth{"-depth", "8"};
    const std::string path = Make("in.tif", alpha ? Join({kAlphaRamp, depth}) : depth);
    TTiffImage tiff;
    tiff.LoadFromFile(path);
    tiff.SaveToFile(Path("out.tif"));
    // ImageMagick's reading of the saved file is the reference for both the picture in memory and
    // the one loaded again, so an error in writing cannot hide behind a matching error in our
    // reading.
    const auto written = test::MagickRgba(Path("out.tif"), dir_);
    EXPECT_EQ(test::Differences(tiff, written, 0, false), "");
    // Read back by us: the same visible pixels and the same mask.
    TTiffImage again;
    again.LoadFromFile(Path("out.tif"));
    EXPECT_EQ(again.Transparent(), alpha);
    EXPECT_EQ(test::Differences(again, written, 0, false), "");
  }
}

TEST_F(TiffFiles, ThePictureContainerOpensTiffByExtensionAndByItsBytes) {
  for (const char* extension : {"tif", "TIF", "tiff", "Tiff"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TTiffImage>()) << extension;
  const std::string path = Make("p.TIFF", {"-depth", "8"});
  std::filesystem::copy_file(path, Path("named-wrongly.jpg"));
  // Made with the same seed and size as p.TIFF, so that file's reading serves as the reference for
  // this one too.
  const std::string bigEndian = Make("motorola.tif", {"-depth", "8", "-define", "tiff:endian=msb"});
  ASSERT_EQ(test::ReadBytes(bigEndian)[0], 'M');
  for (const std::string& file : {path, Path("named-wrongly.jpg"), bigEndian}) {
    TPicture picture;
    picture.LoadFromFile(file);
    ASSERT_NE(dynamic_cast<TTiffImage*>(picture.Graphic()), nullptr) << file;
    EXPECT_EQ(test::Differences(*dynamic_cast<TBitmap*>(picture.Graphic()), test::MagickRgba(path, dir_), 0),
              "");
  }
}

}  // namespace
}  // namespace pixolo
