// Decoding every frame of a GIF to colour indexes: TGIFImage::LoadFromStream
// against giflib's DGifSlurp, on the same in-memory files in the same run. The
// files are written by giflib's own encoder. At the end the throughput ratio
// (giflib time / our time) of each file is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/ThreadCpuClock.h"
#include "gif/GIFImage.h"
#include "tests/gif/GiflibFiles.h"

namespace {

using pixolo::test::GiflibFrame;
using pixolo::test::GiflibPicture;
using Bytes = std::vector<std::uint8_t>;

GiflibPicture Photograph() {
  GiflibPicture p{1280, 960, 256, -1, {}};
  p.Frames.push_back({0, 0, 1280, 960, false, 0, -1, 0, -1, pixolo::test::PhotoLikePixels(1280, 960, 11)});
  return p;
}

GiflibPicture LongAnimation() {
  GiflibPicture p{320, 240, 64, 0, {}};
  for (int i = 0; i < 300; ++i) {
    const int w = 120 + (i * 7) % 200, h = 80 + (i * 5) % 160;
    GiflibFrame f{
        (i * 13) % (320 - w + 1), (i * 11) % (240 - h + 1), w, h, false, 0, 4, 1, i % 3 == 0 ? 7 : -1, {}};
    f.Pixels = pixolo::test::CartoonPixels(w, h, static_cast<unsigned>(i), 64);
    p.Frames.push_back(std::move(f));
  }
  return p;
}

GiflibPicture Interlaced() {
  GiflibPicture p{1024, 768, 256, -1, {}};
  p.Frames.push_back({0, 0, 1024, 768, true, 0, -1, 0, -1, pixolo::test::PhotoLikePixels(1024, 768, 5)});
  return p;
}

GiflibPicture MostlyOneColour() {
  GiflibPicture p{1600, 1200, 256, -1, {}};
  p.Frames.push_back(
      {0, 0, 1600, 1200, false, 0, -1, 0, -1, pixolo::test::MostlyOneColourPixels(1600, 1200, 9)});
  return p;
}

const Bytes& File(const std::string& name) {
  static std::map<std::string, Bytes> files;
  auto it = files.find(name);
  if (it != files.end()) return it->second;
  GiflibPicture picture = name == "photograph"   ? Photograph()
                          : name == "animation"  ? LongAnimation()
                          : name == "interlaced" ? Interlaced()
                                                 : MostlyOneColour();
  return files.emplace(name, pixolo::test::EncodeWithGiflib(picture)).first->second;
}

std::int64_t PixelCount(const Bytes& file) {
  const auto frames = pixolo::test::DecodeWithGiflib(file.data(), file.size());
  std::int64_t total = 0;
  for (const auto& f : *frames) total += static_cast<std::int64_t>(f.size());
  return total;
}

using pixolo::bench::ThreadCpuNanoseconds;

// CPU nanoseconds per decode in the last (measured) run of each benchmark.
std::map<std::string, double>& Timings() {
  static std::map<std::string, double> timings;
  return timings;
}

template <class Body>
void Measure(benchmark::State& state, const std::string& key, const Bytes& file, Body body) {
  const double start = ThreadCpuNanoseconds();
  for (auto _ : state) body();
  const double ns = ThreadCpuNanoseconds() - start;
  if (state.iterations() > 0) Timings()[key] = ns / static_cast<double>(state.iterations());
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

// Prints the ratios once every benchmark has run.
struct RatioReport {
  // Made first, the timings outlive this report.
  RatioReport() { Timings(); }
  ~RatioReport() {
    for (const char* name : {"photograph", "animation", "interlaced", "one-colour"}) {
      const auto ours = Timings().find(std::string("pixolo/") + name);
      const auto theirs = Timings().find(std::string("giflib/") + name);
      if (ours == Timings().end() || theirs == Timings().end()) continue;
      std::printf("ratio %-11s giflib/pixolo = %.2fx\n", name, theirs->second / ours->second);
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
