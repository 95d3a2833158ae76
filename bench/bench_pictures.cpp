// The pictures a GIF is made from, against their libraries used plainly, in one run:
//   PngDecode/TPngImage/rgba   vs PngDecode/libpng/rgba    (target: within 1.15x)
//   PngDecode/TPngImage/rgb    vs PngDecode/libpng/rgb     (target: within 1.1x)
//   SvgDraw/TMetafile          vs SvgDraw/librsvg          (target: within 1.2x)
// The peers are libpng's simplified reader into fresh memory (B, G, R[, A]
// rows), and librsvg rendering onto a fresh white cairo surface of the
// canvas's size. Times are CPU time of the benchmark's thread; the ratios
// (peer time / our time, above 1 means faster) are printed at the end.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Metafile.h"
#include "toolkit/PngImage.h"
#include "toolkit/Streams.h"

namespace {

using namespace pixolo;
using pixolo::bench::ThreadCpuNanoseconds;
using Bytes = std::vector<std::uint8_t>;

constexpr int kPngWidth = 2000, kPngHeight = 1500;
// The document, our canvas and the peer's surface and viewport all take this size, so both sides
// draw at 1:1 with no scaling.
constexpr int kSvgWidth = 1000, kSvgHeight = 800;

// A photograph-like picture written by libpng's simplified writer: smooth
// ramps, a checker pattern and noise; with alpha, a ramp across the picture.
Bytes MakePng(bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPngWidth) * kPngHeight * channels);
  // A fixed seed gives the same picture in every run.
  std::uint32_t noise = 12345;
  for (int y = 0; y < kPngHeight; ++y)
    for (int x = 0; x < kPngWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kPngWidth + x) * channels];
      // Integer division keeps the ramp below 255: the last column gives 1999 * 255 / 2000 = 254.
      p[0] = static_cast<std::uint8_t>(x * 255 / kPngWidth);
      p[1] = static_cast<std::uint8_t>(y * 255 / kPngHeight);
      // The checker adds 0 or 128 in squares of 40 pixels, and the top five bits of the noise add
      // 0 to 31, so the sum is at most 159 and fits the byte.
      p[2] = static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) * 128 + (noise >> 27));
      // The far corner gives 3498 * 255 / 3500 = 254, so no pixel is fully opaque and a decoder
      // has real alpha values to carry.
      if (alpha) p[3] = static_cast<std::uint8_t>((x + y) * 255 / (kPngWidth + kPngHeight));
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPngWidth;
  image.height = kPngHeight;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size the file needs; the second call writes it. A
  // row stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes file(size);
  png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
  // The second call sets size to the bytes really written, so this cuts off any unused tail.
  file.resize(size);
  return file;
}

// Overlapping translucent circles and strokes all over the page.
std::string MakeSvg() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kSvgWidth) +
                    "\" height=\"" + std::to_string(kSvgHeight) + "\">";
  std::uint32_t noise = 777;
  // Steps the shared noise state and returns a value from 0 to range - 1. The low eight bits are
  // dropped because they repeat with a short period in such a generator.
  const auto next = [&](int range) {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<int>((noise >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int i = 0; i < 300; ++i) {
    // Radii run from 5 to 64. At 0.6 opacity each circle blends with what was drawn before it, so
    // the renderers can't skip covered shapes.
    svg += "<circle cx=\"" + std::to_string(next(kSvgWidth)) + "\" cy=\"" + std::to_string(next(kSvgHeight)) +
           "\" r=\"" + std::to_string(5 + next(60)) + "\" fill=\"rgb(" + std::to_string(next(256)) + "," +
           std::to_string(next(256)) + "," + std::to_string(next(256)) + ")\" fill-opacity=\"0.6\"/>";
    svg += "<path d=\"M " + std::to_string(next(kSvgWidth)) + " " + std::to_string(next(kSvgHeight)) + " Q " +
           std::to_string(next(kSvgWidth)) + " " + std::to_string(next(kSvgHeight)) + " " +
           std::to_string(next(kSvgWidth)) + " " + std::to_string(next(kSvgHeight)) +
           "\" fill=\"none\" stroke=\"black\" stroke-width=\"2.5\"/>";
  }
  return svg + "</svg>";
}

// Makes each input on its first request and keeps it, so the benchmarks of a pair read the same
// bytes. Callers ask before Measure starts, which leaves the making out of the times. The returned
// reference stays valid because a map doesn't move its elements when others are added.
const Bytes& Input(const std::string& name) {
  static std::map<std::string, Bytes> inputs;
  if (auto found = inputs.find(name); found != inputs.end()) return found->second;
  Bytes made;
  if (name == "svg") {
    const std::string text = MakeSvg();
    made.assign(text.begin(), text.end());
  } else {
    // Any name other than "svg" and "rgba" gives the picture without alpha.
    made = MakePng(name == "rgba");
  }
  return inputs.emplace(name, std::move(made)).first->second;
}

// CPU nanoseconds per run, per benchmark.
pixolo::bench::TRunTimings& Timings() {
  static pixolo::bench::TRunTimings timings;
  return timings;
}

// Reads the thread's clock once before and once after the whole loop, so clock calls don't add to
// each run. The iteration count is taken after the loop, when it equals the runs done. Whatever
// body creates and destroys is timed too.
template <class Body>
void Measure(benchmark::State& state, const std::string& key, std::int64_t pixels, Body body) {
  const double start = ThreadCpuNanoseconds();
  for (auto _ : state) body();
  const double ns = ThreadCpuNanoseconds() - start;
  Timings().Add(key, state.iterations(), ns);
  // The counter holds the pixels of all runs together; kIsRate makes the library divide them by
  // the elapsed time.
  state.counters["pixels/s"] = benchmark::Counter(
      static_cast<double>(pixels) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void PngDecode_TPngImage(benchmark::State& state, const std::string& kind) {
  const Bytes& file = Input(kind);
  Measure(state, "ours/png-" + kind, std::int64_t{kPngWidth} * kPngHeight, [&] {
    TCustomMemoryStream stream(file);
    TPngImage png;
    png.LoadFromStream(stream);
    benchmark::DoNotOptimize(png.Bits().data());
  });
}

void PngDecode_libpng(benchmark::State& state, const std::string& kind) {
  const Bytes& file = Input(kind);
  Measure(state, "peer/png-" + kind, std::int64_t{kPngWidth} * kPngHeight, [&] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 2000 * 1500 * 4 = 12,000,000 bytes for "rgba",
    // 9,000,000 for "rgb".
    image.format = kind == "rgba" ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    // malloc leaves the memory uncleared, so the peer isn't charged for zeroing bytes that the
    // decoder overwrites.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> pixels(
        static_cast<std::uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image))), &std::free);
    png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  });
}

void SvgDraw_TMetafile(benchmark::State& state) {
  TCustomMemoryStream stream(Input("svg"));
  TMetafile metafile;
  // Loaded once outside the timing, as the peer's handle is, so the loop measures drawing.
  metafile.LoadFromStream(stream);
  TBitmap canvas(kSvgWidth, kSvgHeight, TPixelFormat::pf32bit);
  Measure(state, "ours/svg", std::int64_t{kSvgWidth} * kSvgHeight, [&] {
    // The canvas is reused, so each run must clear it; otherwise the translucent circles would
    // blend with the previous run's picture.
    canvas.Canvas().Brush().Color = clWhite;
    canvas.Canvas().FillRect(Rect(0, 0, kSvgWidth, kSvgHeight));
    canvas.Canvas().Draw(0, 0, metafile);
    benchmark::DoNotOptimize(canvas.Bits().data());
  });
}

void SvgDraw_librsvg(benchmark::State& state) {
  const Bytes& file = Input("svg");
  RsvgHandle* handle = rsvg_handle_new_from_data(file.data(), file.size(), nullptr);
  const RsvgRectangle viewport{0, 0, kSvgWidth, kSvgHeight};
  Measure(state, "peer/svg", std::int64_t{kSvgWidth} * kSvgHeight, [&] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSvgWidth, kSvgHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    // cairo requires a flush before the surface's pixels are read directly, so that pending
    // drawing is finished.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  });
  g_object_unref(handle);
}

// Prints the ratios once every benchmark has run.
struct RatioReport {
  // Made first, the timings outlive this report.
  RatioReport() { Timings(); }
  // Runs after main, when the statics are destroyed. Each name completes the keys given to
  // Measure: "svg" compares "peer/svg" with "ours/svg". A pair without a ratio prints nothing.
  ~RatioReport() {
    for (const char* name : {"png-rgba", "png-rgb", "svg"}) {
      if (const auto r = Timings().Ratio(std::string("peer/") + name, std::string("ours/") + name))
        std::printf("ratio %-9s peer/pixolo = %.2fx\n", name, *r);
    }
  }
} ratioReport;

}  // namespace

// The second argument only labels the benchmark; the string reaches the function as kind and picks
// the input, the timing key and, for libpng, the output format.
BENCHMARK_CAPTURE(PngDecode_libpng, rgba, std::string("rgba"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PngDecode_TPngImage, rgba, std::string("rgba"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PngDecode_libpng, rgb, std::string("rgb"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PngDecode_TPngImage, rgb, std::string("rgb"))->Unit(benchmark::kMillisecond);
BENCHMARK(SvgDraw_librsvg)->Unit(benchmark::kMillisecond);
BENCHMARK(SvgDraw_TMetafile)->Unit(benchmark::kMillisecond);
