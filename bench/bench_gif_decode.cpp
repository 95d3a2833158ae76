// Decoding every frame of a GIF to colour indexes: TGIFImage::LoadFromStream
// against giflib's DGifSlurp, on the same in-memory files in the same run. The
// files are written by giflib's own encoder. At the end the throughput ratio
// (giflib time / our time) of each file is printed.
//
// The small pictures measure a whole load as a viewer makes it: a new picture
// object each time, against giflib opening, slurping and closing the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/BenchPictures.h"
#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/PixoloGIF.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& File(const std::string& name) {
  static std::map<std::string, Bytes> files;
  auto it = files.find(name);
  if (it != files.end()) return it->second;
  return files.emplace(name, pixolo::test::EncodeWithGiflib(pixolo::bench::PictureNamed(name))).first->second;
}

std::int64_t PixelCount(const Bytes& file) {
  const auto frames = pixolo::test::DecodeWithGiflib(file.data(), file.size());
  std::int64_t total = 0;
  for (const auto& f : *frames) total += static_cast<std::int64_t>(f.size());
  return total;
}

using pixolo::bench::ThreadCpuNanoseconds;

// CPU nanoseconds per decode, per benchmark.
pixolo::bench::TRunTimings& Timings() {
  static pixolo::bench::TRunTimings timings;
  return timings;
}

template <class Body>
void Measure(benchmark::State& state, const std::string& key, const Bytes& file, Body body) {
  const double start = ThreadCpuNanoseconds();
  for (auto _ : state) body();
  const double ns = ThreadCpuNanoseconds() - start;
  Timings().Add(key, state.iterations(), ns);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(PixelCount(file)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void Pixolo(benchmark::State& state, const std::string& name) {
  const Bytes& file = File(name);
  pixolo::TGIFImage image;
  Measure(state, "pixolo/" + name, file, [&] {
    pixolo::TCustomMemoryStream stream(file);
    image.LoadFromStream(stream);
    benchmark::DoNotOptimize(image.FrameList().FrameAt(0)->Pixels());
  });
}

void Giflib(benchmark::State& state, const std::string& name) {
  const Bytes& file = File(name);
  Measure(state, "giflib/" + name, file, [&] {
    auto frames = pixolo::test::DecodeWithGiflib(file.data(), file.size());
    benchmark::DoNotOptimize(frames);
  });
}

// A small file loaded into a picture made for it, as a viewer opens a file.
void PixoloSmall(benchmark::State& state, const std::string& name) {
  const Bytes& file = File(name);
  Measure(state, "pixolo/" + name, file, [&] {
    pixolo::TGIFImage image;
    pixolo::TCustomMemoryStream stream(file);
    image.LoadFromStream(stream);
    benchmark::DoNotOptimize(image.FrameList().FrameAt(0)->Pixels());
  });
}

// DGifSlurp alone: the frames stay in giflib's own buffers.
void GiflibSmall(benchmark::State& state, const std::string& name) {
  const Bytes& file = File(name);
  Measure(state, "giflib/" + name, file, [&] {
    pixolo::test::detail::ReadCursor cursor{file.data(), file.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, pixolo::test::detail::ReadFromMemory, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib cannot read the file");
    benchmark::DoNotOptimize(gif);
    if (gif != nullptr) DGifCloseFile(gif, &error);
  });
}

// Prints the ratios once every benchmark has run.
struct RatioReport {
  // Made first, the timings outlive this report.
  RatioReport() { Timings(); }
  ~RatioReport() {
    for (const char* name :
         {"photograph", "animation", "interlaced", "one-colour", "icon-64", "thumb-100", "anim-15x100"}) {
      if (const auto r = Timings().Ratio(std::string("giflib/") + name, std::string("pixolo/") + name))
        std::printf("ratio load %-11s giflib/pixolo = %.3gx\n", name, *r);
    }
  }
} ratioReport;

}  // namespace

BENCHMARK_CAPTURE(Giflib, photograph, std::string("photograph"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, photograph, std::string("photograph"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, animation, std::string("animation"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, animation, std::string("animation"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, interlaced, std::string("interlaced"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, interlaced, std::string("interlaced"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, one_colour, std::string("one-colour"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, one_colour, std::string("one-colour"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GiflibSmall, icon_64, std::string("icon-64"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixoloSmall, icon_64, std::string("icon-64"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GiflibSmall, thumb_100, std::string("thumb-100"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixoloSmall, thumb_100, std::string("thumb-100"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GiflibSmall, anim_15x100, std::string("anim-15x100"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixoloSmall, anim_15x100, std::string("anim-15x100"))->Unit(benchmark::kMicrosecond);
