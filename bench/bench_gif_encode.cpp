// Writing GIFs: TGIFImage::SaveToStream, with the LZW and with the run-length
// encoder, against giflib's EGif encoder (EGifPutLine) writing the same frames
// with the same extensions and colour tables, all into memory, in the same
// run. Our pictures are the files giflib wrote, loaded. At the end the ratios
// of pixels per CPU second are printed: giflib time / our time, and LZW time /
// run-length time (1.0 means as fast); with repetitions, of the median runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchPictures.h"
#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/PixoloGIF.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pixolo::bench::ThreadCpuNanoseconds;

constexpr const char* kNames[] = {"photograph", "animation", "interlaced", "one-colour"};

struct Subject {
  pixolo::test::GiflibPicture Picture;
  Bytes File;
  std::unique_ptr<pixolo::TGIFImage> Image;
  std::int64_t Pixels = 0;
};

const Subject& SubjectNamed(const std::string& name) {
  static std::map<std::string, Subject> subjects;
  auto it = subjects.find(name);
  if (it != subjects.end()) return it->second;
  Subject s{pixolo::bench::PictureNamed(name), {}, std::make_unique<pixolo::TGIFImage>(), 0};
  s.File = pixolo::test::EncodeWithGiflib(s.Picture);
  pixolo::TCustomMemoryStream stream(s.File);
  s.Image->LoadFromStream(stream);
  for (const auto& frame : s.Picture.Frames) s.Pixels += static_cast<std::int64_t>(frame.Pixels.size());
  return subjects.emplace(name, std::move(s)).first->second;
}

// CPU nanoseconds per picture written, per benchmark.
pixolo::bench::TRunTimings& Timings() {
  static pixolo::bench::TRunTimings timings;
  return timings;
}

template <class Body>
void Measure(benchmark::State& state, const std::string& key, const Subject& subject, Body body) {
  const double start = ThreadCpuNanoseconds();
  for (auto _ : state) body();
  const double ns = ThreadCpuNanoseconds() - start;
  Timings().Add(key, state.iterations(), ns);
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(subject.Pixels) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void Giflib(benchmark::State& state, const std::string& name) {
  const Subject& subject = SubjectNamed(name);
  // Both sides write into memory that earlier runs have grown, so that the
  // encoders are measured and not the allocator.
  Bytes file;
  Measure(state, "giflib/" + name, subject, [&] {
    pixolo::test::EncodeWithGiflib(subject.Picture, file);
    benchmark::DoNotOptimize(file.data());
  });
}

void Pixolo(benchmark::State& state, const std::string& name, pixolo::TGIFEncoderKind kind) {
  const Subject& subject = SubjectNamed(name);
  subject.Image->EncoderKind = kind;
  // Both encoders are greedy LZW with a clear when the table fills: behind
  // the screen descriptor (whose version and colour resolution follow from
  // the frames here, and are set by the caller in giflib), the LZW output is
  // giflib's to the byte.
  if (kind == pixolo::ekLZW) {
    pixolo::TMemoryStream out;
    subject.Image->SaveToStream(out);
    constexpr std::size_t kHeader = 13;
    if (out.Bytes().size() != subject.File.size() ||
        !std::equal(out.Bytes().begin() + kHeader, out.Bytes().end(), subject.File.begin() + kHeader)) {
      state.SkipWithError("the LZW output differs from giflib's");
      return;
    }
  }
  const std::string key = std::string(kind == pixolo::ekLZW ? "lzw/" : "rle/") + name;
  pixolo::TMemoryStream out;
  Measure(state, key, subject, [&] {
    out.SetSize(0);
    subject.Image->SaveToStream(out);
    benchmark::DoNotOptimize(out.Memory());
  });
}

struct RatioReport {
  // Made first, the timings outlive this report.
  RatioReport() { Timings(); }
  ~RatioReport() {
    const auto ratio = [](const std::string& what, const std::string& reference, const std::string& ours) {
      if (const auto r = Timings().Ratio(reference, ours))
        std::printf("ratio %-26s = %.3gx\n", what.c_str(), *r);
    };
    for (const std::string name : kNames) {
      ratio("save " + name + " giflib/lzw", "giflib/" + name, "lzw/" + name);
      ratio("save " + name + " giflib/rle", "giflib/" + name, "rle/" + name);
      ratio("save " + name + " lzw/rle", "lzw/" + name, "rle/" + name);
    }
  }
} ratioReport;

}  // namespace

BENCHMARK_CAPTURE(Giflib, photograph, std::string("photograph"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, photograph_lzw, std::string("photograph"), pixolo::ekLZW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, photograph_rle, std::string("photograph"), pixolo::ekRunLength)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, animation, std::string("animation"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, animation_lzw, std::string("animation"), pixolo::ekLZW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, animation_rle, std::string("animation"), pixolo::ekRunLength)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, interlaced, std::string("interlaced"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, interlaced_lzw, std::string("interlaced"), pixolo::ekLZW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, interlaced_rle, std::string("interlaced"), pixolo::ekRunLength)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, one_colour, std::string("one-colour"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, one_colour_lzw, std::string("one-colour"), pixolo::ekLZW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, one_colour_rle, std::string("one-colour"), pixolo::ekRunLength)
    ->Unit(benchmark::kMillisecond);
