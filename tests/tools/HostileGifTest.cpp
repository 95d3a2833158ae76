// Small hostile GIF files, each a few bytes to a few hundred kilobytes, made
// here as an attacker would make them, run through `pixolo-tool info` and
// `render` with a wall-clock limit: every run ends, in well under a second of
// CPU time (the block-count files in time proportional to their blocks), with
// bounded memory; a file that asks for more than a picture's memory budget
// fails at once with the toolkit's out-of-memory message.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/GIFBytes.h"
#include "tests/tools/BoundedRun.h"

namespace pixolo::test {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
const std::string kOutOfMemory = "error: Zu wenig Arbeitsspeicher.\n";

// A 2-entry global colour table: black and white.
Bytes Screen(int width, int height) {
  Bytes out = Header(width, height, 0x80);
  Append(out, {0, 0, 0, 255, 255, 255});
  return out;
}

// A frame of 1 x 1 pixel at (left, top) with the given disposal.
Bytes SmallFrame(int left, int top, int disposal) {
  Bytes out = GraphicControl(disposal << 2, 1, 0);
  Append(out, ImageDescriptor(left, top, 1, 1));
  Append(out, LiteralImageData(2, {1}));
  return out;
}

Bytes Animation(int width, int height, int frames, int disposal) {
  Bytes out = Screen(width, height);
  for (int i = 0; i < frames; ++i) Append(out, SmallFrame(i % 2, 0, disposal));
  out.push_back(0x3B);
  return out;
}

Bytes Repeated(const Bytes& block, int count) {
  Bytes out = Screen(1, 1);
  out.reserve(out.size() + block.size() * static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) Append(out, block);
  out.push_back(0x3B);
  return out;
}

struct HostileCase {
  const char* name;
  std::function<Bytes()> make;
  const char* verb;  // "info" or "render"
  int status;
  std::string err;         // expected stderr; "*" for anything
  double cpuSeconds;       // release build; sanitized builds get ten times as much
  std::int64_t peakBytes;  // resident at most (release build only)
};

const HostileCase kCases[] = {
    // The painter never starts: nothing fits a 0 x 0 screen.
    {"zero-screen animation", [] { return Animation(0, 0, 3, 1); }, "render", 0, "", 1, 64 * kMiB},
    // The first frame holds only a comment: the pass ends before anything is shown.
    {"first frame without pixels",
     [] {
       Bytes out = Screen(4, 4);
       Append(out, {0x21, 0xFE, 0x01, 'x', 0x00, 0x00});
       Append(out, SmallFrame(0, 0, 1));
       out.push_back(0x3B);
       return out;
     },
     "render", 0, "*", 1, 64 * kMiB},
    // Two frames of extension blocks only: nothing to draw at all.
    {"frames without images",
     [] {
       Bytes out = Screen(4, 4);
       Append(out, GraphicControl(0, 1, 0));
       out.push_back(0x00);
       Append(out, GraphicControl(0, 1, 0));
       out.push_back(0x3B);
       return out;
     },
     "render", 0, "*", 1, 64 * kMiB},
    {"300 000 empty comments",
     [] {
       return Repeated({0x21, 0xFE, 0x00}, 300000);
     },
     "info", 0, "", 1, 512 * kMiB},
    {"100 000 graphic controls", [] { return Repeated(GraphicControl(0, 0, 0), 100000); }, "info", 0, "", 1,
     256 * kMiB},
    // 65535 x 32768 indexes: twice the picture's budget, refused before allocating.
    {"frame of 2 G pixels without data",
     [] {
       Bytes out = Screen(1, 1);
       Append(out, ImageDescriptor(0, 0, 65535, 32768));
       return out;
     },
     "info", 1, kOutOfMemory, 1, 64 * kMiB},
    // Just under the budget: allowed, and its zero fill costs no memory.
    {"frame of 1 G pixels without data",
     [] {
       Bytes out = Screen(1, 1);
       Append(out, ImageDescriptor(0, 0, 32768, 32000));
       return out;
     },
     "info", 0, "*", 1, 64 * kMiB},
    {"screen of 1 G pixels without frames",
     [] {
       Bytes out = Screen(32768, 32768);
       out.push_back(0x3B);
       return out;
     },
     "info", 0, "", 1, 64 * kMiB},
    // A frame of no size takes the screen's: 1 G pixels, exactly the budget.
    {"zero-size frame on a screen of 1 G pixels",
     [] {
       Bytes out = Screen(32768, 32768);
       Append(out, ImageDescriptor(0, 0, 0, 0));
       return out;
     },
     "info", 0, "*", 1, 64 * kMiB},
    {"screen of 1 G pixels, 20 small frames", [] { return Animation(32768, 32768, 20, 2); }, "render", 1,
     kOutOfMemory, 1, 64 * kMiB},
    // The screen's canvas and the painter's three buffers of 256 MiB each,
    // and the frames: more than the budget, refused before the canvas is made.
    {"8k x 8k screen, 200 frames", [] { return Animation(8192, 8192, 200, 2); }, "render", 1, kOutOfMemory, 1,
     64 * kMiB},
};

class HostileGif : public ScratchTest {};

TEST_F(HostileGif, EveryRunEndsSoonWithBoundedMemory) {
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string gif = Path("hostile.gif");
    WriteBytes(gif, c.make());
    std::vector<std::string> args{PIXOLO_TOOL, c.verb, gif};
    if (std::string(c.verb) == "render") args.push_back(Path("out"));
    // Room for the budget and the program itself, far below what the files
    // used to take.
    const BoundedResult r = RunBounded(args, dir_, {60, 3 * 1024 * kMiB});
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.run.status, c.status) << r.run.err;
    if (c.err != "*") {
      EXPECT_EQ(r.run.err, c.err);
    }
    EXPECT_LT(r.cpuSeconds, kSanitized ? 10 * c.cpuSeconds : c.cpuSeconds);
    if (!kSanitized) {
      EXPECT_LT(r.peakResidentBytes, c.peakBytes);
    }
    // What a viewer would show, also when the animation shows no frame: the background once.
    if (std::string(c.verb) == "render" && c.status == 0) {
      EXPECT_TRUE(std::filesystem::exists(Path("out/frame-000.bmp")));
    }
    std::filesystem::remove_all(Path("out"));
  }
}

}  // namespace
}  // namespace pixolo::test
