// The dithered frame build for palette displays: a 1920 x 1080 frame of
// colour indexes, mapped through its 256-entry colour table and dithered onto
// the colour cube (Floyd-Steinberg over TNetscapeColorLookup), against a
// plain copy of the same indexes in the same run. Bytes are frame pixels.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "gif/render/ColorLookup.h"
#include "gif/render/DitherEngine.h"
#include "gif/render/DitherRow.h"
#include "gif/render/FloydSteinbergDitherer.h"

namespace pixolo {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
constexpr int kTransparent = 7;

struct TFrame {
  std::vector<std::uint8_t> Indexes;
  std::array<TPaletteEntry, 256> Colors{};
};

// A photograph-like frame: a palette of smooth colours, indexes that drift
// across the picture with some noise, as a quantised photograph has.
const TFrame& Frame() {
  static const TFrame frame = [] {
    TFrame f;
    std::mt19937 random(1234);
    for (std::size_t i = 0; i < 256; ++i)
      f.Colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i * 5 + random() % 24) & 255),
                     static_cast<std::uint8_t>(255 - i / 2), 0};
    f.Indexes.resize(kPixels);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        f.Indexes[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>((x / 8 + y / 5 + static_cast<int>(random() % 9)) & 255);
    return f;
  }();
  return frame;
}

void SetFrameBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixels));
}

// The reference: the frame's indexes copied as they stand.
void BM_FrameIndexCopy(benchmark::State& state) {
  const TFrame& frame = Frame();
  std::vector<std::uint8_t> out(kPixels);
  for (auto _ : state) {
    std::memcpy(out.data(), frame.Indexes.data(), kPixels);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetFrameBytes(state);
}
BENCHMARK(BM_FrameIndexCopy)->Unit(benchmark::kMillisecond);

// What the dithered build does per frame: a lookup and an engine made for the
// frame, then one row call per row. transparent: about one pixel in 256 is
// the transparent index and is passed over, as in a frame with a mask.
void DitherFrame(benchmark::State& state, TGIFDitherKind kind, int transparentIndex) {
  const TFrame& frame = Frame();
  std::vector<std::uint8_t> out(kPixels);
  for (auto _ : state) {
    TNetscapeColorLookup lookup;
    auto engine = CreateDitherEngine(kind, kWidth, lookup);
    for (std::size_t y = 0; y < kHeight; ++y)
      DitherIndexedRow(*engine, std::span(frame.Indexes).subspan(y * kWidth, kWidth), frame.Colors,
                       transparentIndex, std::span(out).subspan(y * kWidth, kWidth));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetFrameBytes(state);
}

void BM_DitheredFrameFloydSteinberg(benchmark::State& state) {
  DitherFrame(state, TGIFDitherKind::dkFloydSteinberg, -1);
}
BENCHMARK(BM_DitheredFrameFloydSteinberg)->Unit(benchmark::kMillisecond);

void BM_DitheredFrameFloydSteinbergTransparent(benchmark::State& state) {
  DitherFrame(state, TGIFDitherKind::dkFloydSteinberg, kTransparent);
}
BENCHMARK(BM_DitheredFrameFloydSteinbergTransparent)->Unit(benchmark::kMillisecond);

// The other engines through the same row path (colour reduction uses them).
void BM_DitheredFrameKind(benchmark::State& state) {
  DitherFrame(state, static_cast<TGIFDitherKind>(state.range(0)), -1);
}
BENCHMARK(BM_DitheredFrameKind)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The same Floyd-Steinberg frame through the virtual per-pixel interface, to
// show what the row path saves.
void BM_DitheredFrameFloydSteinbergPerPixel(benchmark::State& state) {
  const TFrame& frame = Frame();
  std::vector<std::uint8_t> out(kPixels);
  for (auto _ : state) {
    TNetscapeColorLookup lookup;
    std::unique_ptr<TDitherEngine> engine = std::make_unique<TFloydSteinbergDitherer>(kWidth, lookup);
    for (std::size_t y = 0; y < kHeight; ++y) {
      const std::uint8_t* indexes = frame.Indexes.data() + y * kWidth;
      std::uint8_t* row = out.data() + y * kWidth;
      for (int x = engine->ColumnIndex(); x >= 0 && x < kWidth; x = engine->ColumnIndex()) {
        const TPaletteEntry& c = frame.Colors[indexes[x]];
        std::uint8_t r, g, b;
        row[x] = engine->DitherPixel(c.peRed, c.peGreen, c.peBlue, r, g, b);
      }
      engine->AdvanceRow();
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetFrameBytes(state);
}
BENCHMARK(BM_DitheredFrameFloydSteinbergPerPixel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixolo
