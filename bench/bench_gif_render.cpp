// Rendering GIF frames, each beside its reference in the same run:
//   - a frame's bitmap, with and without its transparency mask, and dithered
//     to the colour cube (the palette-display build), against a plain copy of
//     the frame's colour indexes into bitmap rows (the least any build must
//     do), in bytes of frame pixels per second;
//   - a repaint of an animated GIF (Draw while the screen bitmap exists)
//     against one copy of a bitmap of the same size onto the same canvas.
// Frames are written by giflib's encoder and loaded by TGIFImage. The ratios
// are printed at the end (reference time / our time: 1.0 means as fast).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/PixoloGIF.h"
#include "gif/render/GIFPainter.h"
#include "tests/support/GiflibFiles.h"
#include "toolkit/Canvas.h"
#include "toolkit/Streams.h"
#include "toolkit/Thread.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 1280;
constexpr int kHeight = 960;

using pixolo::bench::ThreadCpuNanoseconds;

pixolo::bench::TRunTimings& Timings() {
  static pixolo::bench::TRunTimings timings;
  return timings;
}

// Times body in CPU time of this thread (the machine is shared) and counts
// bytes of frame pixels.
template <class Body>
void Measure(benchmark::State& state, const std::string& key, std::int64_t bytes, Body body) {
  const double start = ThreadCpuNanoseconds();
  for (auto _ : state) body();
  const double ns = ThreadCpuNanoseconds() - start;
  Timings().Add(key, state.iterations(), ns);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// A photograph-like 1280 x 960 frame; with a transparent index, about 1 in
// 256 of its pixels is transparent.
std::unique_ptr<pixolo::TGIFImage> Photograph(bool transparent) {
  pixolo::test::GiflibPicture picture{kWidth, kHeight, 256, -1, {}};
  picture.Frames.push_back({0, 0, kWidth, kHeight, false, 0, transparent ? 10 : -1, 0, transparent ? 7 : -1,
                            pixolo::test::PhotoLikePixels(kWidth, kHeight, 3)});
  const Bytes file = pixolo::test::EncodeWithGiflib(picture);
  auto image = std::make_unique<pixolo::TGIFImage>();
  pixolo::TCustomMemoryStream stream(file);
  image->LoadFromStream(stream);
  return image;
}

void CopyIndexes(benchmark::State& state) {
  const auto image = Photograph(false);
  const pixolo::TGIFSubImage& frame = *image->FrameList().FrameAt(0);
  pixolo::TBitmap target;
  target.Recreate(kWidth, kHeight, pixolo::TPixelFormat::pf8bit, nullptr);
  Measure(state, "copy", std::int64_t{kWidth} * kHeight, [&] {
    const std::uint8_t* source = frame.Pixels();
    for (int y = 0; y < kHeight; ++y, source += kWidth) std::memcpy(target.ScanLine(y), source, kWidth);
    benchmark::DoNotOptimize(target.ScanLine(0));
  });
}

void FrameBitmap(benchmark::State& state, bool transparent, bool dithered) {
  const auto image = Photograph(transparent);
  if (dithered) image->PaintFlags.Exclude(pixolo::gpPaletteDisplayOnly);  // the cube on any display
  pixolo::TGIFSubImage& frame = *image->FrameList().FrameAt(0);
  const std::string key = std::string(dithered ? "dithered" : "bitmap") + (transparent ? "+mask" : "");
  Measure(state, key, std::int64_t{kWidth} * kHeight, [&] {
    frame.DropBitmap();
    frame.DropMask();
    benchmark::DoNotOptimize(frame.RenderedBitmap());
  });
  if (transparent && frame.MaskHandle() == nullptr) state.SkipWithError("no mask was built");
}

// An animation of two 640 x 480 frames with long delays: the painter shows
// the first and then waits, so every Draw below is a repaint.
std::unique_ptr<pixolo::TGIFImage> Animation() {
  pixolo::test::GiflibPicture picture{640, 480, 256, 0, {}};
  for (unsigned i = 0; i < 2; ++i)
    picture.Frames.push_back(
        {0, 0, 640, 480, false, 0, 500, 1, -1, pixolo::test::PhotoLikePixels(640, 480, i)});
  const Bytes file = pixolo::test::EncodeWithGiflib(picture);
  auto image = std::make_unique<pixolo::TGIFImage>();
  pixolo::TCustomMemoryStream stream(file);
  image->LoadFromStream(stream);
  return image;
}

void Repaint(benchmark::State& state) {
  pixolo::TGIFUnit unit;
  auto image = Animation();
  pixolo::TBitmap canvas(640, 480, pixolo::TPixelFormat::pf32bit);
  const pixolo::TRect rect = pixolo::Rect(0, 0, 640, 480);
  image->Draw(canvas.Canvas(), rect);  // starts the painter and shows the first frame
  Measure(state, "repaint", std::int64_t{640} * 480 * 4, [&] { image->Draw(canvas.Canvas(), rect); });
  image.reset();
  while (pixolo::TGIFPainter::LivePainters() > 0) pixolo::CheckSynchronize();
}

void BitmapCopy(benchmark::State& state) {
  pixolo::TBitmap source(640, 480, pixolo::TPixelFormat::pf32bit);
  pixolo::TBitmap canvas(640, 480, pixolo::TPixelFormat::pf32bit);
  const pixolo::TRect rect = pixolo::Rect(0, 0, 640, 480);
  Measure(state, "bitmap copy", std::int64_t{640} * 480 * 4,
          [&] { canvas.Canvas().StretchDraw(rect, source); });
}

struct RatioReport {
  RatioReport() { Timings(); }
  ~RatioReport() {
    const auto ratio = [](const char* reference, const char* ours) {
      if (const auto r = Timings().Ratio(reference, ours))
        std::printf("ratio %-14s %s/%s = %.3gx\n", ours, reference, ours, *r);
    };
    ratio("copy", "bitmap");
    ratio("copy", "bitmap+mask");
    ratio("copy", "dithered");
    ratio("copy", "dithered+mask");
    ratio("bitmap copy", "repaint");
  }
} ratioReport;

}  // namespace

BENCHMARK(CopyIndexes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameBitmap, plain, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameBitmap, with_mask, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameBitmap, dithered, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameBitmap, dithered_with_mask, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BitmapCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Repaint)->Unit(benchmark::kMicrosecond);
