// The fence around librsvg: hostile documents of the kinds an attacker tried
// (a panic, a memory flood, endless filter work, documents too large to
// parse) end as a failure of that picture within the fence's limits, never
// as a crash or a hang of this process; and stand-in helpers that hang, die
// or are missing end the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ToolRunner.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Metafile.h"
#include "toolkit/Streams.h"
#include "toolkit/SvgFence.h"

namespace pixolo {
namespace {

using Clock = std::chrono::steady_clock;

// Short limits keep the suite fast; the hostile documents pass them by far.
constexpr TSvgFenceLimits kTestLimits{1, std::chrono::milliseconds(3000), std::int64_t{512} << 20};

// The limits and PIXOLO_SVG_HELPER belong to the whole process, so each test gets kTestLimits on
// entry, and leaves behind the limits it found and no helper variable. A test may therefore change
// either one freely.
class FencedLimits : public test::ScratchTest {
 protected:
  void SetUp() override {
    test::ScratchTest::SetUp();
    saved_ = TSvgFence::Limits();
    TSvgFence::SetLimits(kTestLimits);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion, so a test that sets limits of its own need not
    // restore them.
    TSvgFence::SetLimits(saved_);
    ::unsetenv("PIXOLO_SVG_HELPER");
    test::ScratchTest::TearDown();
  }

 private:
  TSvgFenceLimits saved_;
};

// The svg element is left open: the caller appends the content and the closing tag.
std::string Open(int width = 100, int height = 100) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\">";
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  // Reserved in one go, because the largest caller appends five million pieces of four bytes, 20
  // MB in all.
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<std::uint8_t> Text(const std::string& text) {
  return {text.begin(), text.end()};
}

// Compresses in a single deflate call: with room for the worst case, Z_FINISH needs no loop.
std::vector<std::uint8_t> Gzipped(const std::string& text) {
  // compressBound allows for zlib's own wrapper of 6 bytes; a gzip wrapper takes 18, and the 32
  // spare bytes cover the difference.
  uLongf size = compressBound(static_cast<uLong>(text.size())) + 32;
  std::vector<std::uint8_t> out(size);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);  // 16: gzip framing
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the worst-case buffer down to the bytes really written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<std::uint8_t> FontTooLarge() {
  return Text(Open() + R"(<text y="50" font-size="3e6">x</text></svg>)");
}
// The document itself is about 160 KB, but its text expands to 100 000 * 20 000 bytes, 2 GB.
std::vector<std::uint8_t> EntityFlood() {
  return Text(R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a ")" + std::string(100000, 'x') + "\">]>" +
              Open() + "<text>" + Repeat("&a;", 20000) + "</text></svg>");
}
// The filtered area is a plain 100 x 100 square, so the cost of drawing comes from the primitives
// alone. The second raw string needs the svg delimiter because its text contains a closing
// parenthesis followed by a quote.
std::vector<std::uint8_t> Filtered(const std::string& primitives) {
  return Text(Open() + R"(<filter id="f">)" + primitives +
              R"svg(</filter><rect width="100" height="100" filter="url(#f)"/></svg>)svg");
}
std::vector<std::uint8_t> EndlessTurbulence() {
  return Filtered(R"(<feTurbulence baseFrequency="0.05" numOctaves="1000000000"/>)");
}
// Each blur takes the result of the one before it (b0 feeds b1, and so on up to b1999), so the
// last depends on all 2000 and none can be skipped.
std::vector<std::uint8_t> ChainedBlurs() {
  std::string blurs = R"(<feGaussianBlur stdDeviation="30" result="b0"/>)";
  for (int i = 1; i < 2000; ++i)
    blurs += "<feGaussianBlur stdDeviation=\"30\" in=\"b" + std::to_string(i - 1) + "\" result=\"b" +
             std::to_string(i) + "\"/>";
  return Filtered(blurs);
}
std::vector<std::uint8_t> WideMorphology() {
  return Filtered(R"(<feMorphology operator="dilate" radius="5000"/>)");
}
// A single repeated letter packs to roughly a thousandth of its size, so the length of the file
// says little about the text inside.
std::vector<std::uint8_t> TenMegabytesOfText() {
  return Gzipped(Open() + "<text>" + std::string(10'000'000, 'a') + "</text></svg>");
}
std::vector<std::uint8_t> ManyTspans() {
  return Text(Open() + "<text>" + Repeat("<tspan>a</tspan>", 200000) + "</text></svg>");
}
// Empty groups draw nothing; the burden is the sheer number of elements to parse and hold.
std::vector<std::uint8_t> FiveMillionElements() {
  return Text(Open() + Repeat("<g/>", 5'000'000) + "</svg>");
}

// The document is given as a function, so the static table holds no megabytes and each one is
// built only when its own test runs.
struct HostileCase {
  const char* Name;
  std::vector<std::uint8_t> (*Make)();
  // What the fence may answer; drawn means the document drew after all.
  std::set<FailureKind> Outcomes;
  bool MayDraw = false;
};

constexpr FailureKind kInvalid = FailureKind::InvalidSVG;
constexpr FailureKind kTime = FailureKind::SVGTimeLimit;
constexpr FailureKind kMemory = FailureKind::OutOfMemory;

// Where a row lists several kinds, any one of them passes. A document that draws passes only if
// its row ends in true.
const HostileCase kHostile[] = {
    {"font size past what librsvg can lay out (it panics)", FontTooLarge, {kInvalid}},
    {"one 100 KB entity used 20 000 times", EntityFlood, {kMemory, kInvalid}},
    {"feTurbulence with 1e9 octaves", EndlessTurbulence, {kTime}},
    {"2000 chained blurs", ChainedBlurs, {kTime}},
    {"feMorphology of radius 5000", WideMorphology, {kTime, kMemory}, true},
    {"10 MB of text, gzipped", TenMegabytesOfText, {kMemory, kInvalid, kTime}},
    {"200 000 tspans", ManyTspans, {kMemory, kInvalid, kTime}},
    {"5 million elements", FiveMillionElements, {kMemory, kInvalid, kTime}},
};

// Loads and draws the document; answers the failure's kind, or none.
std::optional<FailureKind> LoadAndDraw(const std::vector<std::uint8_t>& bytes) {
  // Loading and drawing share one try block, since the failure may come from either. Loading has
  // to come first: the canvas takes its size from the metafile.
  try {
    TMetafile metafile;
    TCustomMemoryStream stream(bytes);
    metafile.LoadFromStream(stream);
    TBitmap canvas(metafile.Width(), metafile.Height(), TPixelFormat::pf32bit);
    metafile.Draw(canvas.Canvas(), Rect(0, 0, metafile.Width(), metafile.Height()));
  } catch (const Exception& e) {
    return e.Kind();
  }
  return std::nullopt;
}

class HostileDocuments : public FencedLimits, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileDocuments, FailAloneWithinTheLimits) {
  {
    const HostileCase& hostile = GetParam();
    SCOPED_TRACE(hostile.Name);
    const auto bytes = hostile.Make();
    // The clock starts after the document is built, so making it does not count. The bound below
    // comes to 2 * 3 s + 1 s = 7 s.
    const auto start = Clock::now();
    const std::optional<FailureKind> outcome = LoadAndDraw(bytes);
    const auto took = Clock::now() - start;
    if (outcome) {
      EXPECT_TRUE(hostile.Outcomes.contains(*outcome)) << "kind " << static_cast<int>(*outcome);
    } else {
      EXPECT_TRUE(hostile.MayDraw) << "drew without a failure";
    }
    // Two runs at most (measuring, drawing), each within the wall-clock limit.
    EXPECT_LT(took, 2 * kTestLimits.WallTime + std::chrono::seconds(1));
  }
}

INSTANTIATE_TEST_SUITE_P(Fence, HostileDocuments, ::testing::ValuesIn(kHostile));

// A stand-in helper: a shell script in the scratch folder.
std::string Script(const std::filesystem::path& dir, const std::string& body) {
  const auto path = dir / "helper.sh";
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is run.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path.string();
}

// The hanging script uses exec so that sleep replaces the shell: ending the helper's process then
// ends the sleep too, with no child left over.
TEST_F(FencedLimits, HelpersThatHangDieOrAreMissingFailThePicture) {
  const struct {
    const char* Body;  // nullptr: no helper at that path
    FailureKind Kind;
  } cases[] = {
      {"exec sleep 30", kTime},
      {"exit 0", kInvalid},
      {"kill -SEGV $$", kInvalid},
      {nullptr, FailureKind::SVGHelperMissing},
  };
  // Only the wall-clock limit shrinks. At 500 ms a run, the hanging helper has to be given up well
  // inside the 2 s allowed below, long before its 30 s are over.
  TSvgFenceLimits quick = kTestLimits;
  quick.WallTime = std::chrono::milliseconds(500);
  TSvgFence::SetLimits(quick);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body != nullptr ? c.Body : "missing");
    // Scripts overwrite one another under the same file name, so the missing case needs a
    // different name: helper.sh still exists from the passes before.
    const std::string path = c.Body != nullptr ? Script(dir_, c.Body) : Path("no-such-helper");
    ::setenv("PIXOLO_SVG_HELPER", path.c_str(), 1);
    const auto start = Clock::now();
    // The document is valid and empty, which leaves the helper as the only cause of a failure.
    EXPECT_EQ(LoadAndDraw(Text(Open(4, 4) + "</svg>")), c.Kind);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  }
}

// Four units drawn onto eight pixels double every coordinate: the square's left edge at x = 2
// lands on column 4. Columns 0 to 3 stay white and 4 to 7 turn red. The edge falls between two
// pixels, so exact colours can be compared.
TEST_F(FencedLimits, AFencedDrawingMatchesItsDocument) {
  // A red square on the right half, over a white canvas scaled twice.
  const auto bytes = Text(Open(4, 4) + R"(<rect x="2" width="2" height="4" fill="#ff0000"/></svg>)");
  TMetafile metafile;
  TCustomMemoryStream stream(bytes);
  metafile.LoadFromStream(stream);
  ASSERT_EQ(metafile.Width(), 4);
  TBitmap canvas(8, 8, TPixelFormat::pf24bit);
  canvas.Canvas().Brush().Color = clWhite;
  canvas.Canvas().FillRect(Rect(0, 0, 8, 8));
  metafile.Draw(canvas.Canvas(), Rect(0, 0, 8, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.PixelColor(x, y), x < 4 ? clWhite : clRed) << x << "," << y;
}

}  // namespace
}  // namespace pixolo
