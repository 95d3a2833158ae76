// WebP files against libwebp's own tools: each kind of file made by cwebp or
// img2webp at test time, read by us and by dwebp (stills) or compared with
// the lossless frames it was made of (animations), pixel for pixel.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/PictureReference.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"
#include "toolkit/WebPImage.h"

namespace pixolo {
namespace {

// Sets TWebPImage against the tools that come with libwebp. Source has convert write a PNG, Run
// passes it to cwebp or img2webp, and the resulting file is decoded through Load, LoadFromFile or
// TPicture. For stills the reference comes from Dwebp, whose PAM output PamRgba strips down to
// bare RGBA bytes; animation frames are compared with their PNG sources. Further tests cover
// failed loads, the pixel budget, saving and the choice of the class by TPicture.
void Load(TWebPImage& webp, const std::vector<std::uint8_t>& file) {
  TCustomMemoryStream stream(file);
  webp.LoadFromStream(stream);
}

// The RGBA rows of a PAM file (as dwebp -pam writes it), empty when it is not one.
std::vector<std::uint8_t> PamRgba(const std::vector<std::uint8_t>& file) {
  const std::string text(file.begin(), file.end());
  const auto end = text.find("ENDHDR\n");
  if (!text.starts_with("P7\n") || end == std::string::npos) return {};
  std::istringstream header(text.substr(0, end));
  int width = 0, height = 0, depth = 0;
  // Reads word by word: keys without a branch here, such as MAXVAL, are passed over together with
  // their values.
  for (std::string key; header >> key;) {
    if (key == "WIDTH") header >> width;
    if (key == "HEIGHT") header >> height;
    if (key == "DEPTH") header >> depth;
  }
  // 7 is the length of ENDHDR with its newline. As the marker was found, start is at most the file
  // size and the subtraction below cannot wrap.
  const std::size_t start = end + 7;
  // A 23 x 17 picture must leave exactly 23 * 17 * 4 = 1564 bytes after the header; a shorter or
  // longer body gives an empty result.
  if (depth != 4 || file.size() - start != static_cast<std::size_t>(width) * height * 4) return {};
  return {file.begin() + static_cast<std::ptrdiff_t>(start), file.end()};
}

class WebPFiles : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    for (const char* tool : {"convert", "cwebp", "dwebp", "img2webp"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // Returns nothing because gtest's ASSERT macros need a void function. A failed command leaves
  // Run, but not the test that called it.
  void Run(const std::vector<std::string>& command) const {
    const test::RunResult result = test::RunProgram(command, dir_);
    ASSERT_EQ(result.status, 0) << command.front() << ": " << result.err;
  }

  // A seeded plasma picture (23 x 17: rows of odd lengths) as PNG, with
  // further convert arguments before the output.
  // PNG32 unless args ask for no alpha ("PNG24:" as their last).
  std::string Source(const std::string& name, std::vector<std::string> args = {}, int seed = 7) const {
    std::vector<std::string> command{"convert", "-seed", std::to_string(seed),
                                     "-size",   "23x17", "plasma:fractal"};
    // The marker is taken off the arguments and put before the output name, where convert reads it
    // as the format: for opaque.png the command then ends with PNG24: and the path.
    const bool opaque = !args.empty() && args.back() == "PNG24:";
    if (opaque) args.pop_back();
    command.insert(command.end(), args.begin(), args.end());
    command.push_back((opaque ? "PNG24:" : "PNG32:") + Path(name));
    Run(command);
    return Path(name);
  }

  // dwebp's reading of a still file.
  std::vector<std::uint8_t> Dwebp(const std::string& file) const {
    Run({"dwebp", "-quiet", "-pam", file, "-o", Path("reference.pam")});
    return PamRgba(test::ReadBytes(Path("reference.pam")));
  }
};

const std::vector<std::string> kAlphaRamp{"-alpha",          "set",     "-channel", "A", "-fx",
                                          "(i+2*j)/(w+2*h)", "+channel"};

TEST_F(WebPFiles, StillPicturesDecodeAsDwebpReadsThem) {
  const std::string opaque = Source("opaque.png", {"PNG24:"});
  const std::string ramp = Source("ramp.png", kAlphaRamp);
  const struct {
    const char* name;
    std::vector<std::string> cwebp;
    TPixelFormat format;
    bool transparent;
  } cases[] = {
      {"lossy", {"-q", "80", opaque}, TPixelFormat::pf24bit, false},
      {"lossless", {"-lossless", opaque}, TPixelFormat::pf24bit, false},
      {"lossy-alpha", {"-q", "80", ramp}, TPixelFormat::pf32bit, true},
      {"lossless-alpha", {"-lossless", "-exact", ramp}, TPixelFormat::pf32bit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".webp");
    std::vector<std::string> command{"cwebp", "-quiet"};
    command.insert(command.end(), c.cwebp.begin(), c.cwebp.end());
    command.insert(command.end(), {"-o", path});
    Run(command);
    TWebPImage webp;
    Load(webp, test::ReadBytes(path));
    EXPECT_EQ(webp.Width(), 23);
    EXPECT_EQ(webp.Height(), 17);
    EXPECT_EQ(webp.PixelFormat(), c.format);
    EXPECT_EQ(webp.Transparent(), c.transparent);
    EXPECT_EQ(webp.TransparencyMask() != nullptr, c.transparent);
    EXPECT_EQ(webp.FrameCount(), 1);
    // Tolerance 0 holds for the lossy files too, since the reference is dwebp's decoding of the
    // same file and not the PNG it was made from.
    EXPECT_EQ(test::Differences(webp, Dwebp(path), 0), "");
  }
}

TEST_F(WebPFiles, AnAnimationOffersEveryFrameComposedOnTheCanvas) {
  // Lossless frames, so each composed frame must be the picture it was made
  // of; the second hides a corner, the third is another plasma.
  const std::string frames[] = {
      Source("f0.png"),
      Source("f1.png", {"-alpha", "set", "-channel", "A", "-fx", "i<6&&j<5 ? 0 : 1", "+channel"}, 8),
      Source("f2.png", {}, 9),
  };
  const int durations[] = {100, 250, 40};
  const std::string path = Path("anim.webp");
  std::vector<std::string> command{"img2webp", "-lossless", "-loop", "3"};
  // img2webp applies -d to the pictures after it, so each duration has to stand before its frame.
  for (int i = 0; i < 3; ++i) command.insert(command.end(), {"-d", std::to_string(durations[i]), frames[i]});
  command.insert(command.end(), {"-o", path});
  Run(command);

  TWebPImage webp;
  webp.LoadFromFile(path);
  ASSERT_EQ(webp.FrameCount(), 3);
  EXPECT_EQ(webp.LoopCount(), 3);
  EXPECT_EQ(webp.Width(), 23);
  // The picture on show is the first frame.
  EXPECT_EQ(test::Differences(webp, test::MagickRgba(frames[0], dir_), 0, false), "");
  // In order, then backwards: going back starts again and gives the same frames.
  for (const int index : {0, 1, 2, 1, 0, 2}) {
    SCOPED_TRACE(index);
    const TWebPFrame frame = webp.Frame(index);
    ASSERT_NE(frame.Bitmap, nullptr);
    EXPECT_EQ(frame.Bitmap->PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(frame.Bitmap->Width(), 23);
    EXPECT_EQ(frame.DurationMs, durations[index]);
    // Of the three sources just the second has hidden pixels, 6 x 5 = 30 of them, so it alone must
    // report transparency although all three frames are 32-bit.
    EXPECT_EQ(frame.Bitmap->Transparent(), index == 1);
    EXPECT_EQ(test::Differences(*frame.Bitmap, test::MagickRgba(frames[index], dir_), 0, false), "");
  }
  EXPECT_THROW(webp.Frame(3), EListError);
  EXPECT_THROW(webp.Frame(-1), EListError);
  // A copy through the container keeps the frames.
  TPicture picture;
  picture.LoadFromFile(path);
  TPicture copy;
  copy.Assign(&picture);
  auto* copied = dynamic_cast<TWebPImage*>(copy.Graphic());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->FrameCount(), 3);
  // Reaching the last frame through the copy shows that Assign carried over the animation and not
  // just the picture on show.
  EXPECT_EQ(test::Colors(*copied->Frame(2).Bitmap), test::Colors(*webp.Frame(2).Bitmap));
}

TEST_F(WebPFiles, AStillPictureIsItsOwnOnlyFrame) {
  Run({"cwebp", "-quiet", "-lossless", Source("s.png", kAlphaRamp), "-o", Path("s.webp")});
  TWebPImage webp;
  webp.LoadFromFile(Path("s.webp"));
  const TWebPFrame frame = webp.Frame(0);
  EXPECT_EQ(frame.Bitmap->PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_TRUE(frame.Bitmap->Transparent());
  EXPECT_EQ(test::Colors(*frame.Bitmap), test::Colors(webp));
  EXPECT_EQ(webp.LoopCount(), 0);
}

TEST_F(WebPFiles, DamagedFilesRaiseAndLeaveThePictureAsItWas) {
  Run({"cwebp", "-quiet", "-q", "80", Source("good.png"), "-o", Path("good.webp")});
  const auto good = test::ReadBytes(Path("good.webp"));
  auto notWebP = good;
  // Bytes 8 to 11 of a RIFF file name its form, here WEBP; the result is still a RIFF file, but of
  // another form.
  notWebP[8] = 'X';
  auto badData = good;
  // In a simple lossy file the first 30 bytes are the RIFF header (12), the chunk header (8) and
  // the VP8 frame header (10). Keeping them leaves the picture's size readable, so the failure has
  // to come from the compressed data.
  for (std::size_t i = 30; i < badData.size(); ++i) badData[i] = 0xFF;
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"header only", {good.begin(), good.begin() + 12}},
      {"cut inside the pixels", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
      {"not a WebP", notWebP},
      {"damaged pixels", badData},
  };
  TWebPImage webp;
  Load(webp, good);
  // One pixel and the width stand for the whole picture: both must outlast five failed loads into
  // the same object.
  const TColor before = webp.PixelColor(5, 5);
  for (const auto& c : cases) {
    EXPECT_EQ(test::FailureOf([&] { Load(webp, c.file); }),
              (test::Failure{FailureKind::InvalidWebP, "WebP-Bild ist ungültig."}))
        << c.name;
    EXPECT_EQ(webp.Width(), 23) << c.name;
    EXPECT_EQ(webp.PixelColor(5, 5), before) << c.name;
  }
}

TEST_F(WebPFiles, SizesPastThePixelBudgetFailBeforeAnythingIsDecoded) {
  Run({"cwebp", "-quiet", "-lossless", Source("small.png"), "-o", Path("small.webp")});
  Run({"img2webp", "-lossless", Path("small.png"), Path("small.png"), "-o", Path("anim.webp")});
  for (const char* name : {"small.webp", "anim.webp"}) {
    SCOPED_TRACE(name);
    const auto file = test::ReadBytes(Path(name));
    // Fresh for each file, since Empty() below must show that the refused load left nothing
    // behind. The budget ends with its block, and the same object then loads the file.
    TWebPImage webp;
    {
      test::ScopedPixelBudget budget(23 * 17 * 3 - 1);  // short of the smallest bitmap either needs
      EXPECT_THROW(Load(webp, file), EOutOfMemory);
    }
    EXPECT_TRUE(webp.Empty());
    EXPECT_NO_THROW(Load(webp, file));
  }
}

TEST_F(WebPFiles, SavedPicturesReadBackInDwebp) {
  const std::string path = Source("saved.png", kAlphaRamp);
  TPicture picture;
  picture.LoadFromFile(path);
  TWebPImage webp;
  webp.Assign(picture.Graphic());
  webp.SaveToFile(Path("saved.webp"));
  // Saving must lose nothing in what is compared: dwebp's reading of the written file has to equal
  // the picture in memory with tolerance 0.
  EXPECT_EQ(test::Differences(webp, Dwebp(Path("saved.webp")), 0, false), "");
}

TEST_F(WebPFiles, ThePictureContainerOpensWebPByExtensionAndByItsBytes) {
  for (const char* extension : {"webp", "WEBP", "WebP"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TWebPImage>()) << extension;
  Run({"cwebp", "-quiet", "-q", "90", Source("p.png"), "-o", Path("p.WEBP")});
  // The copy has the bytes of a WebP file under a PNG name, so the contents and not the extension
  // must decide the class.
  std::filesystem::copy_file(Path("p.WEBP"), Path("named-wrongly.png"));
  for (const char* name : {"p.WEBP", "named-wrongly.png"}) {
    TPicture picture;
    picture.LoadFromFile(Path(name));
    ASSERT_NE(dynamic_cast<TWebPImage*>(picture.Graphic()), nullptr) << name;
    EXPECT_EQ(test::Differences(*dynamic_cast<TBitmap*>(picture.Graphic()), Dwebp(Path("p.WEBP")), 0), "");
  }
}

}  // namespace
}  // namespace pixolo
