// pixolo-play-viewer: the real window playing an animation, measured. It
// builds a GIF of 500 x 500 pixels with 30 frames at a delay of 10 (120 ms),
// opens it in TGifForm as the viewer would, and for the given number of
// seconds records the moment each frame is shown and the process's CPU time.
// Prints the CPU use in percent of one core and the intervals between frames
// (median, median error against 120 ms, the 5th and 95th percentiles).
//
//   QT_QPA_PLATFORM=offscreen ./build/bin/pixolo-play-viewer [SECONDS]
//
// Not a Google Benchmark: what is measured is a steady state over wall time,
// which a repeated timed loop cannot express.
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/model/GIFUnit.h"
#include "viewer/Image.h"
#include "viewer/QtServices.h"
#include "viewer/QtThreadBinding.h"
#include "viewer/uGifForm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 500;
constexpr int kFrames = 30;
constexpr int kDelay = 10;
constexpr double kExpectedMs = kDelay * 12.0;  // the painter's 12 ms per unit
constexpr int kMinCodeSize = 4;
constexpr int kClear = 1 << kMinCodeSize;
constexpr int kEnd = kClear + 1;
constexpr int kWidth = kMinCodeSize + 1;
constexpr int kCodesPerClear = (1 << kWidth) - (kEnd + 1) - 2;

void Word(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Literal codes with a clear before the code width would grow (no encoder needed).
void ImageData(Bytes& out, const Bytes& pixels) {
  Bytes packed;
  std::uint32_t bits = 0;
  int count = 0;
  const auto put = [&](int code) {
    bits |= static_cast<std::uint32_t>(code) << count;
    for (count += kWidth; count >= 8; count -= 8, bits >>= 8)
      packed.push_back(static_cast<std::uint8_t>(bits));
  };
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % kCodesPerClear == 0) put(kClear);
    put(pixels[i]);
  }
  put(kEnd);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits));
  out.push_back(kMinCodeSize);
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

// Diagonal bands that move a little with every frame; colour 0 (transparent)
// in every fourth band, so the background shows through.
Bytes Animation() {
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  Word(out, kSide);
  Word(out, kSide);
  out.insert(out.end(), {0xF3, 0, 0});
  for (int i = 0; i < 16; ++i) out.insert(out.end(), {static_cast<std::uint8_t>(i * 16), 80, 200});
  out.insert(out.end(),
             {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  Bytes pixels(static_cast<std::size_t>(kSide) * kSide);
  for (int f = 0; f < kFrames; ++f) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int band = ((x + y + f * 8) / 16) % 16;
        pixels[static_cast<std::size_t>(y) * kSide + x] = static_cast<std::uint8_t>(band % 4 == 0 ? 0 : band);
      }
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x05});  // disposal 1, transparent colour given
    Word(out, kDelay);
    out.insert(out.end(), {0, 0});
    out.push_back(0x2C);
    Word(out, 0);
    Word(out, 0);
    Word(out, kSide);
    Word(out, kSide);
    out.push_back(0);
    ImageData(out, pixels);
  }
  out.push_back(0x3B);
  return out;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  QApplication application(argc, argv);
  const pixolo::TGIFUnit gifUnit;
  const pixolo::TQtThreadBinding threadBinding;

  const auto path = std::filesystem::temp_directory_path() / "pixolo-play-500x500.gif";
  {
    const Bytes gif = Animation();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  }
  pixolo::TQtServices services;
  pixolo::TGifForm form(services, {path.string()});
  form.resize(560, 600);
  form.show();

  auto* gif = dynamic_cast<pixolo::TGIFImage*>(form.theImage->Picture().Graphic());
  if (gif == nullptr) {
    std::fprintf(stderr, "the animation did not load\n");
    return 1;
  }
  std::vector<Clock::time_point> shown;
  shown.reserve(static_cast<std::size_t>(seconds) * 10 + 16);
  // The painter takes the picture's events when it starts: start it afresh.
  gif->StopPainters();
  gif->OnFrameShown = [&shown](pixolo::TObject*) { shown.push_back(Clock::now()); };
  form.theImage->update();

  // Two seconds to settle (the first paint, caches), then the measured span.
  double cpuStart = 0;
  Clock::time_point wallStart;
  std::size_t firstFrame = 0;
  QTimer::singleShot(2000, [&] {
    cpuStart = CpuSeconds();
    wallStart = Clock::now();
    firstFrame = shown.size();
  });
  QTimer::singleShot(2000 + seconds * 1000, [] { QApplication::quit(); });
  QApplication::exec();
  const double cpu = CpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();

  std::vector<double> intervals;
  std::vector<double> errors;
  for (std::size_t i = std::max<std::size_t>(firstFrame, 1); i < shown.size(); ++i) {
    const double ms = std::chrono::duration<double, std::milli>(shown[i] - shown[i - 1]).count();
    intervals.push_back(ms);
    errors.push_back(std::abs(ms - kExpectedMs));
  }
  if (intervals.empty()) {
    std::fprintf(stderr, "no frames were shown\n");
    return 1;
  }
  std::printf("span %.1f s, frames %zu, CPU %.2f %% of one core\n", wall, intervals.size(),
              100.0 * cpu / wall);
  std::printf("interval median %.2f ms (expected %.0f), median error %.2f ms, p5 %.2f ms, p95 %.2f ms\n",
              Percentile(intervals, 0.5), kExpectedMs, Percentile(errors, 0.5), Percentile(intervals, 0.05),
              Percentile(intervals, 0.95));
  std::filesystem::remove(path);
  return 0;
}
