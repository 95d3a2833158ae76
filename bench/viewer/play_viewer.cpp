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

#include "gif/PixoloGIF.h"
#include "gif/model/GIFUnit.h"
#include "tests/support/GifFixtures.h"
#include "viewer/Image.h"
#include "viewer/QtServices.h"
#include "viewer/QtThreadBinding.h"
#include "viewer/uGifForm.h"

namespace {

using pixolo::test::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 500;
constexpr int kFrames = 30;
constexpr int kDelay = 10;
constexpr double kExpectedMs = kDelay * 12.0;  // the painter's 12 ms per unit

// Diagonal bands that move a little with every frame; colour 0 (transparent)
// in every fourth band, so the background shows through.
Bytes Animation() {
  pixolo::test::TGifLayout layout{kSide, kSide, {}, 0, {}};
  for (int i = 0; i < 16; ++i) layout.GlobalColors.push_back({static_cast<std::uint8_t>(i * 16), 80, 200});
  for (int f = 0; f < kFrames; ++f) {
    Bytes pixels(static_cast<std::size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int band = ((x + y + f * 8) / 16) % 16;
        pixels[static_cast<std::size_t>(y) * kSide + x] = static_cast<std::uint8_t>(band % 4 == 0 ? 0 : band);
      }
    pixolo::test::TFrameLayout frame = pixolo::test::Frame(0, 0, kSide, kSide, std::move(pixels))
                                           .WithDisposal(1)
                                           .WithDelay(kDelay)
                                           .WithTransparent(0);
    layout.Frames.push_back(f == 0 ? frame.WithLoop(0) : frame);
  }
  return pixolo::test::EncodeGif(layout);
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
