// The fitted palette (FittedReduction.h) against its peers, 256 colours, on
// the same 24-bit pictures in one run: the calling thread's CPU time, and the
// quality of the result as PSNR against the source pixels (red, green and
// blue together, in dB; higher is closer), the counter "PSNR".
//   Palette/FittedDiffuse/P              ours: ReduceToFittedPalette, pdDiffuse
//   Palette/FittedNearest/P              ours: ReduceToFittedPalette, pdNearest
//   Palette/OctreeFloydSteinberg/P       ReduceToPalette, redOctree of 8 bits, dkFloydSteinberg
//   Palette/ImageMagick/P                QuantizeImage with its default dithering (Riemersma)
//   Palette/ImageMagickFloydSteinberg/P  QuantizeImage with Floyd-Steinberg, as Reduce/ImageMagickQuantize
//   Palette/Libimagequant/P              liq_image_quantize, dithering level 1, liq_write_remapped_image
// P is one of BenchPictures.h's: the landscape photograph (through JPEG) at
// 160 x 120, 1165 x 859 and 4000 x 3000, or the screenshot of 1280 x 800.
//
// Each starts from pixels in its own form, made beforehand and not measured
// (our bitmap, an ImageMagick image, RGBA rows), and ends with indexes and
// their palette (ImageMagick: its image in palette form). Every one runs in
// the calling thread: ImageMagick by its thread resource, libimagequant,
// built with OpenMP, by omp_set_num_threads. The counter "threads" is the
// process's CPU time over the thread's while measured: 1 when no other
// thread worked. "colours" counts the distinct colours of the result.
//
// At the end, per picture, each peer's time over ours and our PSNR minus
// the peer's.
#include <benchmark/benchmark.h>
#include <libimagequant.h>
#include <magick/MagickCore.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "bench/MagickSession.h"
#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/write/FittedReduction.h"
#include "gif/write/ReduceToPalette.h"
#include "toolkit/Bitmap.h"

namespace pixolo {
namespace {

using bench::ThreadCpuNanoseconds;

constexpr int kColours = 256;

struct TBenchPicture {
  const char* Name;
  bool Screenshot;
  int Width;
  int Height;
};

constexpr TBenchPicture kPictures[] = {
    {"photo-160x120", false, 160, 120},
    {"photo-1165x859", false, 1165, 859},
    {"photo-4000x3000", false, 4000, 3000},
    {"screenshot-1280x800", true, 1280, 800},
};

// Ours first; the ratios are taken against each of ours.
constexpr const char* kOurs[] = {"FittedDiffuse", "FittedNearest"};
constexpr const char* kPeers[] = {"OctreeFloydSteinberg", "ImageMagick", "ImageMagickFloydSteinberg",
                                  "Libimagequant"};

const TBitmap& Picture(const TBenchPicture& sample) {
  static std::map<std::string, std::unique_ptr<TBitmap>> made;
  std::unique_ptr<TBitmap>& picture = made[sample.Name];
  if (!picture)
    picture = sample.Screenshot ? bench::ScreenshotBitmap(sample.Width, sample.Height)
                                : bench::PhotographBitmap(sample.Width, sample.Height);
  return *picture;
}

double PixelCount(const TBitmap& picture) {
  return static_cast<double>(picture.Width()) * picture.Height();
}

std::string Key(const char* method, const TBenchPicture& sample) {
  return std::string(method) + "/" + sample.Name;
}

// Owns what a C library made, handing it back to destroy at the end.
template <auto kDestroy>
struct TDestroy {
  template <class T>
  void operator()(T* made) const {
    kDestroy(made);
  }
};
template <class T, auto kDestroy>
using TOwned = std::unique_ptr<T, TDestroy<kDestroy>>;

double ProcessCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// CPU nanoseconds per pass of each benchmark, by method and picture.
bench::TRunTimings& Timings() {
  static bench::TRunTimings timings;
  return timings;
}

// The PSNR of every run of each benchmark.
std::map<std::string, std::vector<double>>& Quality() {
  static std::map<std::string, std::vector<double>> quality;
  return quality;
}

std::optional<double> MedianQuality(const std::string& key) {
  const auto it = Quality().find(key);
  if (it == Quality().end() || it->second.empty()) return std::nullopt;
  std::vector<double> runs = it->second;
  std::sort(runs.begin(), runs.end());
  const std::size_t middle = runs.size() / 2;
  return runs.size() % 2 == 1 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
}

// Measures body's CPU time; prepare runs before each body, unmeasured. A body
// answers false when the method failed, which ends the benchmark.
template <class Prepare, class Body>
void Measure(benchmark::State& state, const std::string& key, const TBitmap& picture, Prepare prepare,
             Body body) {
  double thread = 0;
  double process = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const double processStart = ProcessCpuNanoseconds();
    const double threadStart = ThreadCpuNanoseconds();
    const bool done = body();
    thread += ThreadCpuNanoseconds() - threadStart;
    process += ProcessCpuNanoseconds() - processStart;
    if (!done) {
      state.SkipWithError((key + " failed").c_str());
      return;
    }
  }
  if (state.iterations() == 0) return;
  Timings().Add(key, state.iterations(), thread);
  state.counters["Mpixels/s"] =
      PixelCount(picture) / (thread / static_cast<double>(state.iterations())) * 1e3;
  state.counters["threads"] = thread > 0 ? process / thread : 0;
}

template <class Body>
void Measure(benchmark::State& state, const std::string& key, const TBitmap& picture, Body body) {
  Measure(
      state, key, picture, [] {}, body);
}

// The picture's pixels without row padding, in the given order of channels
// ("BGR" or "RGBA"; A opaque).
std::vector<std::uint8_t> Packed(const TBitmap& picture, bool rgba) {
  const int channels = rgba ? 4 : 3;
  std::vector<std::uint8_t> packed;
  packed.reserve(static_cast<std::size_t>(PixelCount(picture)) * static_cast<std::size_t>(channels));
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* bgr = row + 3 * x;
      if (rgba)
        packed.insert(packed.end(), {bgr[2], bgr[1], bgr[0], 255});
      else
        packed.insert(packed.end(), {bgr[0], bgr[1], bgr[2]});
    }
  }
  return packed;
}

// Packed red, green and blue of indexes over palette (an index past its end
// shows black, as in a bitmap's colour table).
std::vector<std::uint8_t> ColoursOf(std::span<const std::uint8_t> indexes,
                                    std::span<const TPaletteEntry> palette) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(indexes.size() * 3);
  for (const std::uint8_t index : indexes) {
    const TPaletteEntry entry = index < palette.size() ? palette[index] : TPaletteEntry{};
    rgb.insert(rgb.end(), {entry.peRed, entry.peGreen, entry.peBlue});
  }
  return rgb;
}

std::vector<std::uint8_t> ColoursOf(const TBitmap& reduced) {
  if (reduced.PixelFormat() != TPixelFormat::pf8bit) return {};
  std::vector<std::uint8_t> indexes;
  indexes.reserve(static_cast<std::size_t>(PixelCount(reduced)));
  for (int y = 0; y < reduced.Height(); ++y)
    indexes.insert(indexes.end(), reduced.ScanLine(y), reduced.ScanLine(y) + reduced.Width());
  return ColoursOf(indexes, reduced.ColorTable());
}

// Peak signal to noise ratio of rgb (packed red, green, blue) against the
// picture's pixels, over all three channels; infinite when they are equal.
double Psnr(const TBitmap& picture, std::span<const std::uint8_t> rgb) {
  std::uint64_t squared = 0;
  const auto width = static_cast<std::size_t>(picture.Width());
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* source = picture.ScanLine(y);
    const std::uint8_t* result = rgb.data() + 3 * width * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < width; ++x) {
      const int red = source[3 * x + 2] - result[3 * x];
      const int green = source[3 * x + 1] - result[3 * x + 1];
      const int blue = source[3 * x] - result[3 * x + 2];
      squared += static_cast<std::uint64_t>(red * red + green * green + blue * blue);
    }
  }
  if (squared == 0) return std::numeric_limits<double>::infinity();
  const double meanSquared = static_cast<double>(squared) / (3 * PixelCount(picture));
  return 10 * std::log10(255.0 * 255.0 / meanSquared);
}

int DistinctColours(std::span<const std::uint8_t> rgb) {
  std::vector<bool> seen(std::size_t{1} << 24);
  int count = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const std::size_t colour = std::size_t{rgb[i]} << 16 | std::size_t{rgb[i + 1]} << 8 | rgb[i + 2];
    if (!seen[colour]) {
      seen[colour] = true;
      ++count;
    }
  }
  return count;
}

// The result's quality, once it is measured and unmeasured.
void RecordQuality(benchmark::State& state, const std::string& key, const TBitmap& picture,
                   std::span<const std::uint8_t> rgb) {
  if (state.iterations() == 0 || state.error_occurred()) return;
  if (rgb.size() != static_cast<std::size_t>(PixelCount(picture)) * 3) {
    state.SkipWithError((key + ": no 8-bit result to compare").c_str());
    return;
  }
  const double psnr = Psnr(picture, rgb);
  Quality()[key].push_back(psnr);
  state.counters["PSNR"] = psnr;
  state.counters["colours"] = DistinctColours(rgb);
}

void Fitted(benchmark::State& state, const TBenchPicture& sample, const char* method, TPaletteDither dither) {
  const TBitmap& picture = Picture(sample);
  const std::string key = Key(method, sample);
  std::unique_ptr<TBitmap> reduced;
  Measure(state, key, picture, [&] {
    reduced = ReduceToFittedPalette(picture, kColours, dither);
    return reduced != nullptr;
  });
  if (reduced) RecordQuality(state, key, picture, ColoursOf(*reduced));
}

void OctreeFloydSteinberg(benchmark::State& state, const TBenchPicture& sample) {
  const TBitmap& picture = Picture(sample);
  const std::string key = Key("OctreeFloydSteinberg", sample);
  std::unique_ptr<TBitmap> reduced;
  Measure(state, key, picture, [&] {
    reduced = ReduceToPalette(picture, redOctree, dkFloydSteinberg, nullptr, 8);
    return reduced != nullptr && !reduced->Empty();
  });
  if (reduced) RecordQuality(state, key, picture, ColoursOf(*reduced));
}

// QuantizeImage with the dithering given, or without one its own default.
void ImageMagick(benchmark::State& state, const TBenchPicture& sample, const char* method,
                 std::optional<DitherMethod> dither) {
  bench::StartImageMagick();
  const TBitmap& picture = Picture(sample);
  const std::string key = Key(method, sample);
  const auto width = static_cast<std::size_t>(picture.Width());
  const auto height = static_cast<std::size_t>(picture.Height());
  const std::vector<std::uint8_t> bgr = Packed(picture, false);
  const TOwned<ExceptionInfo, DestroyExceptionInfo> exception(AcquireExceptionInfo());
  const TOwned<Image, DestroyImage> source(
      ConstituteImage(width, height, "BGR", CharPixel, bgr.data(), exception.get()));
  const TOwned<QuantizeInfo, DestroyQuantizeInfo> quantize(AcquireQuantizeInfo(nullptr));
  if (!source || !quantize) {
    state.SkipWithError("ImageMagick cannot take the picture");
    return;
  }
  quantize->number_colors = kColours;
  if (dither) quantize->dither_method = *dither;
  TOwned<Image, DestroyImage> image(nullptr);
  Measure(
      state, key, picture, [&] { image.reset(CloneImage(source.get(), 0, 0, MagickTrue, exception.get())); },
      [&] { return image != nullptr && QuantizeImage(quantize.get(), image.get()) == MagickTrue; });
  if (!image) return;
  std::vector<std::uint8_t> rgb(width * height * 3);
  if (ExportImagePixels(image.get(), 0, 0, width, height, "RGB", CharPixel, rgb.data(), exception.get()) !=
      MagickTrue)
    rgb.clear();
  RecordQuality(state, key, picture, rgb);
}

void Libimagequant(benchmark::State& state, const TBenchPicture& sample) {
  // Built with OpenMP, it would take every processor; one thread, as the others.
  omp_set_num_threads(1);
  const TBitmap& picture = Picture(sample);
  const std::string key = Key("Libimagequant", sample);
  const int width = picture.Width();
  const int height = picture.Height();
  const std::vector<std::uint8_t> rgba = Packed(picture, true);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(PixelCount(picture)));
  std::vector<TPaletteEntry> palette;
  Measure(state, key, picture, [&] {
    const TOwned<liq_attr, liq_attr_destroy> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), kColours) != LIQ_OK) return false;
    const TOwned<liq_image, liq_image_destroy> image(
        liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image) return false;
    liq_result* quantized = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK) return false;
    const TOwned<liq_result, liq_result_destroy> result(quantized);
    if (liq_set_dithering_level(result.get(), 1.0f) != LIQ_OK) return false;
    if (liq_write_remapped_image(result.get(), image.get(), indexes.data(), indexes.size()) != LIQ_OK)
      return false;
    const liq_palette* colours = liq_get_palette(result.get());
    palette.clear();
    for (unsigned i = 0; i < colours->count; ++i)
      palette.push_back({colours->entries[i].r, colours->entries[i].g, colours->entries[i].b, 0});
    return true;
  });
  if (!palette.empty()) RecordQuality(state, key, picture, ColoursOf(indexes, palette));
}

void Register() {
  for (const TBenchPicture& sample : kPictures) {
    const auto add = [&](const char* method, auto run) {
      benchmark::RegisterBenchmark(("Palette/" + Key(method, sample)).c_str(), run)
          ->Unit(benchmark::kMillisecond);
    };
    add("FittedDiffuse",
        [sample](benchmark::State& s) { Fitted(s, sample, "FittedDiffuse", TPaletteDither::pdDiffuse); });
    add("FittedNearest",
        [sample](benchmark::State& s) { Fitted(s, sample, "FittedNearest", TPaletteDither::pdNearest); });
    add("OctreeFloydSteinberg", [sample](benchmark::State& s) { OctreeFloydSteinberg(s, sample); });
    add("ImageMagick",
        [sample](benchmark::State& s) { ImageMagick(s, sample, "ImageMagick", std::nullopt); });
    add("ImageMagickFloydSteinberg", [sample](benchmark::State& s) {
      ImageMagick(s, sample, "ImageMagickFloydSteinberg", FloydSteinbergDitherMethod);
    });
    add("Libimagequant", [sample](benchmark::State& s) { Libimagequant(s, sample); });
  }
}

struct TRatioReport {
  // Made first, the results outlive this report.
  TRatioReport() {
    Timings();
    Quality();
    Register();
  }
  ~TRatioReport() {
    bool headed = false;
    for (const TBenchPicture& sample : kPictures)
      for (const char* ours : kOurs) {
        const std::string oursKey = Key(ours, sample);
        const auto perPass = Timings().PerPass(oursKey);
        const auto psnr = MedianQuality(oursKey);
        if (!perPass || !psnr) continue;
        if (!headed) {
          std::printf(
              "palette of %d colours, per picture: each peer's CPU time / ours (above 1: ours is faster),\n"
              "our PSNR - the peer's (above 0: ours is closer to the source)\n",
              kColours);
          std::printf("%-20s %-14s %9s %8s", "picture", "ours", "ms", "PSNR dB");
          for (const char* peer : kPeers) std::printf(" | %25s", peer);
          std::printf("\n");
          headed = true;
        }
        std::printf("%-20s %-14s %9.2f %8.2f", sample.Name, ours, *perPass / 1e6, *psnr);
        for (const char* peer : kPeers) {
          const std::string peerKey = Key(peer, sample);
          const auto ratio = Timings().Ratio(peerKey, oursKey);
          const auto peerPsnr = MedianQuality(peerKey);
          if (ratio && peerPsnr)
            std::printf(" | %10.2fx %+10.2f dB", *ratio, *psnr - *peerPsnr);
          else
            std::printf(" | %25s", "-");
        }
        std::printf("\n");
      }
  }
} ratioReport;

}  // namespace
}  // namespace pixolo
