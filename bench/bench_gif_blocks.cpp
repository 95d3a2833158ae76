// Files of very many small blocks: a million one-byte comment extensions, and
// a million 1 x 1 frames. Loading and then freeing such a picture must cost
// time in proportion to its blocks. Measured against giflib's DGifSlurp on
// the same bytes in the same run, against copying the bytes (what reading
// them costs at the least), and at a quarter of the size, whose time should
// be about a quarter. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/RunTimings.h"
#include "bench/ThreadCpuClock.h"
#include "gif/PixoloGIF.h"
#include "tests/support/GIFBytes.h"
#include "tests/support/GiflibFiles.h"

namespace {

using pixolo::test::Bytes;

Bytes Blocks(const Bytes& block, int count) {
  Bytes out = pixolo::test::Header(1, 1, 0x80);
  pixolo::test::Append(out, {0, 0, 0, 255, 255, 255});
  out.reserve(out.size() + block.size() * static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) pixolo::test::Append(out, block);
  out.push_back(0x3B);
  return out;
}

Bytes OnePixelFrame() {
  Bytes out = pixolo::test::ImageDescriptor(0, 0, 1, 1);
  pixolo::test::Append(out, {0x02, 0x02, 0x44, 0x01, 0x00});  // clear, 0, end
  return out;
}

const Bytes& File(const std::string& kind, int count) {
  static std::map<std::string, Bytes> files;
  const std::string key = kind + std::to_string(count);
  auto it = files.find(key);
  if (it != files.end()) return it->second;
  const Bytes block = kind == "comments" ? Bytes{0x21, 0xFE, 0x01, 'x', 0x00} : OnePixelFrame();
  return files.emplace(key, Blocks(block, count)).first->second;
}

pixolo::bench::TRunTimings& Timings() {
  static pixolo::bench::TRunTimings timings;
  return timings;
}

// Each run ends by giving the freed memory back to the system, so that every
// run pays for fresh pages as a program loading the file once does; without
// it the smaller files would run on pages kept from the run before, and the
// sizes would not compare.
template <class Body>
void Measure(benchmark::State& state, const std::string& key, const Bytes& file, Body body) {
  const double start = pixolo::bench::ThreadCpuNanoseconds();
  for (auto _ : state) {
    body();
    malloc_trim(0);
  }
  const double ns = pixolo::bench::ThreadCpuNanoseconds() - start;
  Timings().Add(key, state.iterations(), ns);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
}

// Load and free: the picture lives for one iteration.
void Pixolo(benchmark::State& state, const std::string& kind) {
  const int count = static_cast<int>(state.range(0));
  const Bytes& file = File(kind, count);
  Measure(state, "pixolo/" + kind + "/" + std::to_string(count), file, [&] {
    pixolo::TGIFImage image;
    pixolo::TCustomMemoryStream stream(file);
    image.LoadFromStream(stream);
    benchmark::DoNotOptimize(image.FrameList().ItemCount());
  });
}

// giflib's load and free, without copying anything out.
void Giflib(benchmark::State& state, const std::string& kind) {
  const int count = static_cast<int>(state.range(0));
  const Bytes& file = File(kind, count);
  Measure(state, "giflib/" + kind + "/" + std::to_string(count), file, [&] {
    pixolo::test::detail::ReadCursor cursor{file.data(), file.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, pixolo::test::detail::ReadFromMemory, &error);
    if (gif == nullptr) return;
    benchmark::DoNotOptimize(DGifSlurp(gif));
    DGifCloseFile(gif, &error);
  });
}

void Copy(benchmark::State& state, const std::string& kind) {
  const int count = static_cast<int>(state.range(0));
  const Bytes& file = File(kind, count);
  Bytes copy(file.size());
  Measure(state, "copy/" + kind + "/" + std::to_string(count), file, [&] {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
}

double Ratio(const std::string& numerator, const std::string& denominator) {
  return Timings().Ratio(numerator, denominator).value_or(0);
}

struct RatioReport {
  RatioReport() { Timings(); }
  ~RatioReport() {
    for (const char* kind : {"comments", "frames"}) {
      const std::string big = std::string(kind) + "/1000000";
      const std::string small = std::string(kind) + "/250000";
      // Only what this run measured (a filter may have left the kind out).
      if (!Timings().PerPass("pixolo/" + big)) continue;
      std::printf("blocks %-8s giflib/pixolo = %.3gx  pixolo/copy = %.3gx  pixolo 1M / 250k = %.3gx\n", kind,
                  Ratio("giflib/" + big, "pixolo/" + big), Ratio("pixolo/" + big, "copy/" + big),
                  Ratio("pixolo/" + big, "pixolo/" + small));
    }
  }
} ratioReport;

}  // namespace

BENCHMARK_CAPTURE(Copy, comments, std::string("comments"))->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, comments, std::string("comments"))->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, comments, std::string("comments"))
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy, frames, std::string("frames"))->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, frames, std::string("frames"))->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixolo, frames, std::string("frames"))
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
