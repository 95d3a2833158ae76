// Colour reduction of a 4000 x 3000 photograph (BenchPictures.h: painted, compressed by
// libjpeg and decoded by TJPEGImage, so it carries a JPEG's noise and blocks),
// in one run, in the calling thread's CPU time:
//   Reduce/OctreePalette         the octree palette of 256 colours alone (target: at least 60 megapixels/s)
//   Reduce/DitheredMapping       mapping onto that palette, TFastColorLookup with Floyd-Steinberg
//                                (target: at least 100 megapixels/s)
//   Reduce/OctreeFloydSteinberg  both, as ReduceToPalette (redOctree, 8 bits) does them
//   Reduce/ImageMagickQuantize   the peer: ImageMagick's QuantizeImage on the same pixels, 256 colours,
//                                Floyd-Steinberg, one thread
//   Reduce/PixelCopy             a plain copy of the pixels, the floor
// The ratios against ImageMagick are printed at the end.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "bench/MagickSession.h"
#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/write/ColorQuantizer.h"
#include "gif/write/ReduceToPalette.h"
#include "toolkit/Bitmap.h"

namespace pixolo {
namespace {

using bench::ThreadCpuNanoseconds;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;

const TBitmap& Photograph() {
  static const std::unique_ptr<TBitmap> photo = bench::PhotographBitmap(kWidth, kHeight);
  return *photo;
}

// CPU nanoseconds per run of each benchmark's measured part.
bench::TRunTimings& Timings() {
  static bench::TRunTimings timings;
  return timings;
}

void Report(benchmark::State& state, const std::string& name, double cpuNanoseconds) {
  if (state.iterations() == 0) return;
  const double perRun = cpuNanoseconds / static_cast<double>(state.iterations());
  Timings().Add(name, state.iterations(), cpuNanoseconds);
  state.counters["Mpixels/s"] = kPixels / perRun * 1e3;
}

// Measures body's CPU time; prepare runs before each body, unmeasured.
template <class Prepare, class Body>
void Measure(benchmark::State& state, const std::string& name, Prepare prepare, Body body) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const double start = ThreadCpuNanoseconds();
    body();
    total += ThreadCpuNanoseconds() - start;
  }
  Report(state, name, total);
}

template <class Body>
void Measure(benchmark::State& state, const std::string& name, Body body) {
  Measure(
      state, name, [] {}, body);
}

void OctreePalette(benchmark::State& state) {
  const TBitmap& photo = Photograph();
  Measure(state, "octree", [&] { benchmark::DoNotOptimize(OctreePaletteOfBitmap(photo, 256, 8, false)); });
}

void DitheredMapping(benchmark::State& state) {
  const TBitmap& photo = Photograph();
  const HPALETTE palette = OctreePaletteOfBitmap(photo, 256, 8, false);
  Measure(state, "mapping", [&] {
    benchmark::DoNotOptimize(ReduceToPalette(photo, redGivenPalette, dkFloydSteinberg, palette, 8));
  });
}

void OctreeFloydSteinberg(benchmark::State& state) {
  const TBitmap& photo = Photograph();
  Measure(state, "reduce",
          [&] { benchmark::DoNotOptimize(ReduceToPalette(photo, redOctree, dkFloydSteinberg, nullptr, 8)); });
}

void ImageMagickQuantize(benchmark::State& state) {
  bench::StartImageMagick();
  const TBitmap& photo = Photograph();
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(kPixels) * 3);
  for (int y = 0; y < kHeight; ++y)
    pixels.insert(pixels.end(), photo.ScanLine(y), photo.ScanLine(y) + 3 * kWidth);
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* source = ConstituteImage(kWidth, kHeight, "BGR", CharPixel, pixels.data(), exception);
  QuantizeInfo* quantize = AcquireQuantizeInfo(nullptr);
  quantize->number_colors = 256;
  quantize->dither_method = FloydSteinbergDitherMethod;
  Image* image = nullptr;
  Measure(
      state, "imagemagick",
      [&] {
        if (image != nullptr) DestroyImage(image);
        image = CloneImage(source, 0, 0, MagickTrue, exception);
      },
      [&] { QuantizeImage(quantize, image); });
  if (image != nullptr) DestroyImage(image);
  DestroyQuantizeInfo(quantize);
  DestroyImage(source);
  DestroyExceptionInfo(exception);
}

void PixelCopy(benchmark::State& state) {
  const TBitmap& photo = Photograph();
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(kPixels) * 3);
  Measure(state, "copy", [&] {
    std::memcpy(copy.data(), photo.Bits().data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  });
}

struct TRatioReport {
  TRatioReport() { Timings(); }
  ~TRatioReport() {
    for (const char* ours : {"octree", "mapping", "reduce"}) {
      const auto perRun = Timings().PerPass(ours);
      if (!perRun) continue;
      std::printf("%-8s %7.1f Mpixels/s", ours, kPixels / *perRun * 1e3);
      if (const auto r = Timings().Ratio("imagemagick", ours))
        std::printf("   ImageMagick quantize+dither / ours = %.2fx", *r);
      std::printf("\n");
    }
  }
} ratioReport;

}  // namespace

BENCHMARK(OctreePalette)->Name("Reduce/OctreePalette")->Unit(benchmark::kMillisecond);
BENCHMARK(DitheredMapping)->Name("Reduce/DitheredMapping")->Unit(benchmark::kMillisecond);
BENCHMARK(OctreeFloydSteinberg)->Name("Reduce/OctreeFloydSteinberg")->Unit(benchmark::kMillisecond);
BENCHMARK(ImageMagickQuantize)->Name("Reduce/ImageMagickQuantize")->Unit(benchmark::kMillisecond);
BENCHMARK(PixelCopy)->Name("Reduce/PixelCopy")->Unit(benchmark::kMillisecond);

}  // namespace pixolo
