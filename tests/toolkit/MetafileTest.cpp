// SVG metafiles against rsvg-convert: documents drawn by us over a background
// and rendered by rsvg-convert over the same background, compared pixel for
// pixel (both read through ImageMagick); and documents that reach outside.
#include <gtest/gtest.h>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/PictureReference.h"
#include "toolkit/Canvas.h"
#include "toolkit/Metafile.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

// Shapes with edges between pixels, partial opacity and a gradient, so
// antialiasing and compositing both show; the middle and the corners stay empty.
constexpr const char* kShapesBody = R"svg(
  <defs><linearGradient id="g"><stop offset="0" stop-color="yellow"/>
    <stop offset="1" stop-color="purple" stop-opacity="0.3"/></linearGradient></defs>
  <rect x="2.5" y="3" width="12" height="9" fill="#c03020"/>
  <circle cx="29" cy="11" r="8.3" fill="#2060d0" fill-opacity="0.6"/>
  <path d="M 3 26 L 17 17 L 38 27" fill="none" stroke="#109040" stroke-width="1.5"/>
  <ellipse cx="9" cy="20" rx="6" ry="3" fill="url(#g)"/>
)svg";

std::string Svg(int width, int height, const std::string& body) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width=")" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">" + body + "</svg>";
}

const std::string kShapes = Svg(41, 29, kShapesBody);

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

void Load(TMetafile& metafile, const std::string& text) {
  const auto bytes = Bytes(text);
  TCustomMemoryStream stream(bytes);
  metafile.LoadFromStream(stream);
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= (bytes.size() - i) ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// A canvas of one colour with the metafile drawn into rect.
std::unique_ptr<TBitmap> Drawn(TMetafile& metafile, int width, int height, TColor background,
                               const TRect& rect) {
  auto canvas = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
  canvas->Canvas().Brush().Color = background;
  canvas->Canvas().FillRect(Rect(0, 0, width, height));
  canvas->Canvas().StretchDraw(rect, metafile);
  return canvas;
}

class SvgFiles : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!test::HaveProgram("rsvg-convert") || !test::HaveProgram("convert"))
      GTEST_SKIP() << "rsvg-convert and ImageMagick's convert are needed";
  }

  std::string Write(const std::string& name, const std::string& text) const {
    test::WriteBytes(Path(name), Bytes(text));
    return Path(name);
  }

  // rsvg-convert's rendering of the file (it resolves references from the
  // file's place) with extra options, as RGBA rows.
  std::vector<std::uint8_t> Rendered(const std::string& svg, std::vector<std::string> options) const {
    std::vector<std::string> command{"rsvg-convert"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"-o", Path("rendered.png"), svg});
    const test::RunResult result = test::RunProgram(command, dir_);
    EXPECT_EQ(result.status, 0) << result.err;
    return test::MagickRgba(Path("rendered.png"), dir_);
  }
};

TEST_F(SvgFiles, DrawsAsRsvgConvertOverWhiteAndOverBlack) {
  const std::string path = Write("shapes.svg", kShapes);
  TMetafile metafile;
  metafile.LoadFromFile(path);
  ASSERT_EQ(metafile.Width(), 41);
  ASSERT_EQ(metafile.Height(), 29);
  for (const auto& [colour, name] : {std::pair{clWhite, "white"}, std::pair{clBlack, "black"}}) {
    SCOPED_TRACE(name);
    const auto drawn = Drawn(metafile, 41, 29, colour, Rect(0, 0, 41, 29));
    EXPECT_EQ(test::Differences(*drawn, Rendered(path, {"-b", name}), 0), "");
    // The empty middle and corners keep the background.
    for (const TPoint p : {TPoint{20, 14}, TPoint{0, 0}, TPoint{40, 0}, TPoint{40, 28}})
      EXPECT_EQ(drawn->PixelColor(p.X, p.Y), colour) << p.X << ", " << p.Y;
  }
}

TEST_F(SvgFiles, ScalesIntoTheRectangleAndClipsToTheCanvas) {
  const std::string path = Write("shapes.svg", kShapes);
  TMetafile metafile;
  metafile.LoadFromFile(path);
  const auto twice = Drawn(metafile, 82, 58, clWhite, Rect(0, 0, 82, 58));
  EXPECT_EQ(test::Differences(*twice, Rendered(path, {"-b", "white", "-w", "82", "-h", "58"}), 0), "");

  // Drawn 7 left and 4 above a 30 x 20 canvas: the canvas shows what a
  // 30 x 20 document shows of the shapes moved by as much.
  const auto shifted = Drawn(metafile, 30, 20, clWhite, Rect(-7, -4, 34, 25));
  const std::string moved =
      Svg(30, 20, std::string("<g transform=\"translate(-7 -4)\">") + kShapesBody + "</g>");
  EXPECT_EQ(test::Differences(*shifted, Rendered(Write("moved.svg", moved), {"-b", "white"}), 0), "");
}

TEST_F(SvgFiles, LargePicturesRenderWithoutSeams) {
  // Larger than one tile each way, with shapes across the tile borders.
  const std::string path = Write("large.svg", Svg(1100, 1040, R"(
      <circle cx="1024" cy="1024" r="300" fill="#803090" fill-opacity="0.7"/>
      <path d="M 0 0 L 1100 1040 M 1100 0 L 0 1040" stroke="#20a0a0" stroke-width="3.3"/>)"));
  TMetafile metafile;
  metafile.LoadFromFile(path);
  const auto drawn = Drawn(metafile, 1100, 1040, clBlack, Rect(0, 0, 1100, 1040));
  // Tiles clip the surface, which may change cairo's rasterising of an edge
  // pixel by a few levels; a seam would be a line off by far more.
  EXPECT_EQ(test::Differences(*drawn, Rendered(path, {"-b", "black"}), 4), "");
}

TEST_F(SvgFiles, TheSizeComesFromTheDocumentWithFallbacks) {
  const struct {
    const char* attributes;
    int width, height;
    bool rsvgAgrees;  // sizes in absolute units: rsvg-convert renders the same size
  } cases[] = {
      {R"(width="20" height="30")", 20, 30, true},
      {R"(width="2in" height="1in")", 192, 96, true},
      {R"(width="12mm" height="30pt")", 46, 40, true},
      {R"(width="10.2" height="5.5")", 11, 6, true},
      {R"(viewBox="0 0 50 40")", 50, 40, false},
      {R"(width="100%" height="50%" viewBox="0 0 60 20")", 60, 20, false},
      {"", 300, 150, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    const std::string text = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.attributes +
                             R"(><rect width="5" height="5"/></svg>)";
    TMetafile metafile;
    Load(metafile, text);
    EXPECT_EQ(metafile.Width(), c.width);
    EXPECT_EQ(metafile.Height(), c.height);
    if (!c.rsvgAgrees) continue;
    const auto drawn = Drawn(metafile, c.width, c.height, clWhite, Rect(0, 0, c.width, c.height));
    EXPECT_EQ(test::Differences(*drawn, Rendered(Write("size.svg", text), {"-b", "white"}), 0), "");
  }
  TMetafile empty;
  Load(empty, R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="10"/>)");
  EXPECT_TRUE(empty.Empty());
}

TEST_F(SvgFiles, NothingOutsideTheDocumentIsFetched) {
  // Red things outside the document; the document would show them on white.
  ASSERT_EQ(test::RunProgram({"convert", "-size", "20x20", "xc:red", Path("red.png")}, dir_).status, 0);
  Write("part.svg", R"(<rect xmlns="http://www.w3.org/2000/svg" width="20" height="20" fill="red"/>)");
  Write("red.css", "rect { fill: red }");
  const std::string url = "file://" + Path("");
  const struct {
    const char* name;
    std::string body;
  } outside[] = {
      {"image by file URL", R"(<image width="20" height="20" xlink:href=")" + url + R"(red.png"/>)"},
      {"image by path", R"(<image width="20" height="20" href="red.png"/>)"},
      {"xi:include",
       R"(<xi:include xmlns:xi="http://www.w3.org/2001/XInclude" href=")" + url + R"(part.svg"/>)"},
      {"style sheet",
       R"(<style>@import url(")" + url + R"(red.css");</style><rect width="20" height="20" fill="white"/>)"},
  };
  for (const auto& c : outside) {
    SCOPED_TRACE(c.name);
    const std::string text = Svg(20, 20, c.body);
    // Read from its file with a base, as rsvg-convert does, the document shows red ...
    const auto fetched = Rendered(Write("outside.svg", text), {"-b", "white"});
    ASSERT_EQ(fetched.size(), 20u * 20 * 4);
    EXPECT_EQ(fetched[(10 * 20 + 10) * 4], 255);
    EXPECT_EQ(fetched[(10 * 20 + 10) * 4 + 1], 0);
    // ... we show nothing of it.
    TMetafile metafile;
    metafile.LoadFromFile(Path("outside.svg"));
    EXPECT_EQ(test::Colors(*Drawn(metafile, 20, 20, clWhite, Rect(0, 0, 20, 20))),
              std::vector<TColor>(400, clWhite));
  }
  // A network URL is not fetched either (nothing listens there; no wait, no picture).
  TMetafile network;
  Load(network, Svg(20, 20, R"(<image width="20" height="20" href="http://127.0.0.1:9/red.png"/>)"));
  EXPECT_EQ(test::Colors(*Drawn(network, 20, 20, clWhite, Rect(0, 0, 20, 20))),
            std::vector<TColor>(400, clWhite));
  // An image inside the document itself does show.
  TMetafile inside;
  Load(inside, Svg(20, 20,
                   R"(<image width="20" height="20" href="data:image/png;base64,)" +
                       Base64(test::ReadBytes(Path("red.png"))) + R"("/>)"));
  EXPECT_EQ(Drawn(inside, 20, 20, clWhite, Rect(0, 0, 20, 20))->PixelColor(10, 10), test::kRed);
}

TEST_F(SvgFiles, DamagedAndOversizedDocumentsFailAndChangeNothing) {
  TMetafile metafile;
  Load(metafile, kShapes);
  for (const char* text :
       {"", "<svg", "not XML at all", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect)"}) {
    EXPECT_EQ(test::FailureOf([&] { Load(metafile, text); }),
              (test::Failure{FailureKind::InvalidSVG, "SVG-Grafik ist ungültig."}))
        << text;
  }
  EXPECT_THROW(Load(metafile, R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)"),
               EOutOfMemory);
  {
    test::ScopedPixelBudget budget(41 * 29 * 4 - 1);
    EXPECT_THROW(Load(metafile, kShapes), EOutOfMemory);
  }
  EXPECT_EQ(metafile.Width(), 41);
}

TEST_F(SvgFiles, ThePictureContainerOpensSvgAndCopiesDrawAlike) {
  for (const char* extension : {"svg", "SVG"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TMetafile>()) << extension;
  const std::string path = Write("upper.SVG", kShapes);
  TPicture picture;
  picture.LoadFromFile(path);
  auto* metafile = dynamic_cast<TMetafile*>(picture.Graphic());
  ASSERT_NE(metafile, nullptr);
  TMemoryStream saved;
  metafile->SaveToStream(saved);
  EXPECT_EQ(std::string(saved.Bytes().begin(), saved.Bytes().end()), kShapes);

  TPicture copy;
  copy.Assign(&picture);
  auto* copied = dynamic_cast<TMetafile*>(copy.Graphic());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(test::Colors(*Drawn(*copied, 41, 29, clWhite, Rect(0, 0, 41, 29))),
            test::Colors(*Drawn(*metafile, 41, 29, clWhite, Rect(0, 0, 41, 29))));
  // A bitmap takes it as drawn over white.
  TBitmap bitmap;
  bitmap.Assign(metafile);
  EXPECT_EQ(test::Colors(bitmap), test::Colors(*Drawn(*metafile, 41, 29, clWhite, Rect(0, 0, 41, 29))));
}

}  // namespace
}  // namespace pixolo
