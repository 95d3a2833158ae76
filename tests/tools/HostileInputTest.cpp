// Hostile inputs of every kind but GIF's own structure, run through the tool
// as an attacker ran them: a vector picture that crashes its library,
// pictures too large for a second copy, sides no GIF frame can hold, a file
// of gigabytes behind a real signature, and pixels past their palette. Each
// run is bounded; each ends as it should, soon and within its memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/support/GIFBytes.h"
#include "tests/support/ToolRunner.h"
#include "tests/tools/BoundedRun.h"

namespace pixolo::test {
namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

void PutBig32(Bytes& out, std::uint32_t v) {
  Append(out, {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
               static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
}

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  Append(typed, data);
  Append(out, typed);
  PutBig32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A grey PNG of the size; rows holds how many rows of data it carries (all
// of them for a real picture, fewer for one that only states its size).
Bytes GreyPng(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, width);
  PutBig32(header, height);
  Append(header, {8, 0, 0, 0, 0});
  PngChunk(out, "IHDR", header);
  Bytes raw(static_cast<std::size_t>(rows) * (width + 1), 0x60);
  for (std::size_t r = 0; r < rows; ++r) raw[r * (width + 1)] = 0;  // filter: none
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
  packed.resize(size);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", {});
  return out;
}

Bytes Text(const std::string& text) {
  return {text.begin(), text.end()};
}

Bytes SvgOfSize(int width, int height) {
  return Text(R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(width) + "\" height=\"" +
              std::to_string(height) + R"("><rect width="50%" height="50%" fill="#3060c0"/></svg>)");
}

// A screen of the size and one frame of one pixel in its corner.
Bytes GifScreen(int width, int height) {
  Bytes gif = Header(width, height, 0x80);
  Append(gif, ColorTable(2));
  Append(gif, ImageDescriptor(0, 0, 1, 1));
  Append(gif, LiteralImageData(2, {1}));
  gif.push_back(0x3B);
  return gif;
}

// Pixels 0, 1 and 3 under a table of two colours (clear, codes, end).
Bytes GifIndexPastItsTable() {
  Bytes gif = Header(3, 1, 0x80);
  Append(gif, ColorTable(2));
  Append(gif, ImageDescriptor(0, 0, 3, 1));
  Append(gif, LiteralImageData(2, {0, 1, 3}));
  gif.push_back(0x3B);
  return gif;
}

// An 8-bit BMP of 4 x 1 pixels with a palette of two colours and a pixel 5.
Bytes BmpPixelPastItsPalette() {
  Bytes bmp{'B', 'M'};
  const auto word32 = [&](std::uint32_t v) {
    Append(bmp, {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                 static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)});
  };
  word32(14 + 40 + 8 + 4);
  word32(0);
  word32(14 + 40 + 8);
  word32(40);
  word32(4);
  word32(1);
  Append(bmp, {1, 0, 8, 0});
  for (const std::uint32_t v : {0U, 4U, 0U, 0U, 2U, 0U}) word32(v);
  Append(bmp, {0, 0, 255, 0, 255, 0, 0, 0});  // red, blue
  Append(bmp, {0, 1, 5, 1});
  return bmp;
}

struct HostileInput {
  const char* Name;
  const char* File;  // the input's name (its extension picks the class)
  std::function<Bytes()> Make;
  std::vector<std::string> Verb;  // the verb and what comes after the input
  int Status;
  const char* Error;  // what stderr's error line says ("" for none)
  double CpuSeconds;
  std::int64_t PeakBytes;
};

const HostileInput kInputs[] = {
    {"SVG text of a size librsvg panics on",
     "font.svg",
     [] {
       return Text(
           R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"><text font-size="3e6">x</text></svg>)");
     },
     {"render", "out.bmp"},
     1,
     "error: SVG-Grafik ist ungültig.",
     2,
     100 * kMiB},
    // Before, the canvas, its copy and the copy at 24 bits were held together.
    {"PNG of 8000 x 8000",
     "big.png",
     [] { return GreyPng(8000, 8000, 8000); },
     {"render", "out.bmp"},
     0,
     "",
     3,
     300 * kMiB},
    {"SVG of 8000 x 8000",
     "big.svg",
     [] { return SvgOfSize(8000, 8000); },
     {"render", "out.bmp"},
     0,
     "",
     3,
     150 * kMiB},
    {"GIF screen of 8192 x 8192",
     "screen.gif",
     [] { return GifScreen(8192, 8192); },
     {"render", "out.bmp"},
     0,
     "",
     3,
     400 * kMiB},
    {"PNG of 1 x 100 000 000",
     "tall.png",
     [] { return GreyPng(1, 100'000'000, 1000); },
     {"convert-to", "out.gif"},
     1,
     "error: tall.png: Invalid image dimensions",
     0.5,
     50 * kMiB},
    {"SVG of 1 x 100 000 000",
     "tall.svg",
     [] { return SvgOfSize(1, 100'000'000); },
     {"convert-to", "out.gif"},
     1,
     "error: tall.svg: Invalid image dimensions",
     0.5,
     50 * kMiB},
    {"GIF index past its table",
     "past.gif",
     GifIndexPastItsTable,
     {"convert-to", "out.gif"},
     0,
     "",
     1,
     50 * kMiB},
    {"BMP pixel past its palette",
     "past.bmp",
     BmpPixelPastItsPalette,
     {"convert-to", "out.gif", "--method", "none"},
     0,
     "",
     1,
     50 * kMiB},
};

class HostileInputs : public ScratchTest, public ::testing::WithParamInterface<HostileInput> {};

TEST_P(HostileInputs, EndSoonAndAsTheyShould) {
  const HostileInput& c = GetParam();
  WriteBytes(Path(c.File), c.Make());
  std::vector<std::string> args{PIXOLO_TOOL};
  if (c.Verb[0] == "convert-to") {
    args.insert(args.end(), {"convert", Path(c.Verb[1]), Path(c.File)});
    args.insert(args.end(), c.Verb.begin() + 2, c.Verb.end());
  } else {
    args.insert(args.end(), {c.Verb[0], Path(c.File), Path(c.Verb[1])});
  }
  const BoundedResult r = RunBounded(args, dir_, {60, 0, 0});
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.run.status, c.Status) << r.run.err;
  // stderr holds the tool's own lines only: no raw library output.
  std::istringstream lines(r.run.err);
  std::string errorLine;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("warning: ") || line.starts_with("error: ")) << line;
    if (line.starts_with("error: ")) errorLine = line;
  }
  const std::string dirPrefix = dir_.string() + "/";
  if (const auto at = errorLine.find(dirPrefix); at != std::string::npos)
    errorLine.erase(at, dirPrefix.size());
  EXPECT_EQ(errorLine, c.Error);
  EXPECT_LT(r.cpuSeconds, kSanitized ? 10 * c.CpuSeconds : c.CpuSeconds);
  if (!kSanitized) {
    EXPECT_LT(r.peakResidentBytes, c.PeakBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Tool, HostileInputs, ::testing::ValuesIn(kInputs));

class HugeFiles : public ScratchTest {};

TEST_F(HugeFiles, AGifSignatureInFrontOfGigabytesIsRefusedAtOnce) {
  WriteBytes(Path("huge.gif"), GifScreen(1, 1));
  std::filesystem::resize_file(Path("huge.gif"), std::uintmax_t{3} << 30);  // sparse
  const BoundedResult r = RunBounded({PIXOLO_TOOL, "info", Path("huge.gif")}, dir_, {60, 0, 0});
  EXPECT_EQ(r.run.status, 1);
  EXPECT_EQ(r.run.err, "error: Zu wenig Arbeitsspeicher.\n");
  EXPECT_LT(r.cpuSeconds, 0.2);
}

// The SVG helper may write no file; standard error may be one (2>log).
class SvgWarnings : public ScratchTest {
 protected:
  // A text of each size: cairo warns of every one too large for a font.
  void WriteHugeTexts(const std::string& name, int texts) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
    for (int i = 0; i < texts; ++i) svg += "<text font-size=\"" + std::to_string(100000 + i) + "\">A</text>";
    svg += "</svg>";
    WriteBytes(Path(name), Bytes(svg.begin(), svg.end()));
  }
};

TEST_F(SvgWarnings, ReachAStandardErrorThatIsAFileAndTheDrawingSucceeds) {
  WriteHugeTexts("warns.svg", 1);
  // RunProgram's standard error is a file.
  const RunResult run = RunProgram({PIXOLO_TOOL, "render", Path("warns.svg"), Path("out.bmp")}, dir_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Path("out.bmp")));
}

TEST_F(SvgWarnings, ThatNeverEndAreCutShortWithANote) {
  WriteHugeTexts("floods.svg", 600);
  const RunResult run = RunProgram({PIXOLO_TOOL, "render", Path("floods.svg"), Path("out.bmp")}, dir_);
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 200);
  // Measuring and drawing are a helper each, each passing on at most 64 KiB.
  EXPECT_LE(run.err.size(), 2 * (64 * 1024 + 100));
  std::istringstream lines(run.err);
  int notes = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("warning: ")) << line;
    notes += line == "warning: weitere Warnungen dieser SVG-Grafik ausgelassen";
  }
  EXPECT_GE(notes, 1);
}

}  // namespace
}  // namespace pixolo::test
