// Colour reduction of a 4000 x 3000 photograph (painted here, compressed by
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

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/LibjpegCompress.h"
#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/write/ColorQuantizer.h"
#include "gif/write/ReduceToPalette.h"
#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

using bench::ThreadCpuNanoseconds;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;

std::uint8_t Channel(double v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A landscape: a fading sky with a sun and soft clouds, hills with foliage
// texture in several greens and browns, a lake that mirrors the sky, fine
// sensor noise. Smooth areas and detail, many hues, as a photograph has.
void PaintLandscape(TBitmap& bitmap) {
  std::uint32_t noise = 2024;
  const double w = bitmap.Width(), h = bitmap.Height();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    const double v = y / h;
    for (int x = 0; x < bitmap.Width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double grain = static_cast<double>(noise >> 28) - 7.5;
      const double u = x / w;
      const double ridge = 0.5 + 0.08 * std::sin(u * 9.0) + 0.04 * std::sin(u * 31.0 + 2.0);
      double r, g, b;
      if (v < ridge) {
        const double cloud = 40 * std::pow(std::sin(u * 5.0 + v * 3.0) * std::sin(u * 13.0 - v * 7.0), 2);
        r = 110 + 100 * v + cloud;
        g = 150 + 70 * v + cloud;
        b = 240 - 30 * v + cloud * 0.5;
        const double dx = u - 0.72, dy = v - 0.18, d = std::sqrt(dx * dx + dy * dy);
        if (d < 0.06) r = 255, g = 245, b = 200 + 500 * d;
      } else if (v < 0.8) {
        const double leaf = 25 * std::sin(x * 0.37 + std::sin(y * 0.11) * 3) * std::cos(y * 0.23);
        const double patch = std::sin(u * 6.0) * std::cos(v * 11.0);
        r = 60 + 70 * patch + leaf + 80 * (v - ridge);
        g = 110 + 40 * patch + leaf;
        b = 40 + 20 * patch + leaf * 0.4;
      } else {
        const double ripple = 12 * std::sin(y * 0.9 + std::sin(x * 0.02) * 4);
        r = 70 + 60 * (1 - v) + ripple;
        g = 110 + 60 * (1 - v) + ripple;
        b = 170 + 40 * (1 - v) + ripple;
      }
      row[3 * x] = Channel(b + grain);
      row[3 * x + 1] = Channel(g + grain);
      row[3 * x + 2] = Channel(r + grain);
    }
  }
}

const TBitmap& Photograph() {
  static const std::unique_ptr<TBitmap> photo = [] {
    TBitmap painted(kWidth, kHeight, TPixelFormat::pf24bit);
    PaintLandscape(painted);
    const std::vector<std::uint8_t> jpeg = bench::CompressWithLibjpeg(painted, 88);
    TCustomMemoryStream stream(jpeg);
    TJPEGImage decoded;
    decoded.LoadFromStream(stream);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(&decoded.Bitmap());
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    return bitmap;
  }();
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

struct TMagick {
  TMagick() {
    MagickCoreGenesis(nullptr, MagickFalse);
    // One thread, as ours: the ratio is of CPU time on the calling thread.
    SetMagickResourceLimit(ThreadResource, 1);
  }
  ~TMagick() { MagickCoreTerminus(); }
};

void ImageMagickQuantize(benchmark::State& state) {
  static TMagick magick;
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
