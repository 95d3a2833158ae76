// A 4000 x 3000 photograph (JPEG) to a one-frame GIF of 256 colours: the whole
// `pixolo-tool convert photo.gif photo.jpg` process (its default, the fitted
// palette) against the whole processes of the tools people use, on the same
// pixels in the same run: ImageMagick's `convert photo.jpg -colors 256
// photo.gif`, ffmpeg's two passes (palettegen, then paletteuse with
// sierra2_4a dithering; one shell running both) and pngquant on a PNG of the
// same pixels (it reads no JPEG). A peer that is not installed is skipped.
//
// Each iteration's time is the child's CPU time (user + system, all its
// threads) from wait4, so a busy machine slows both alike; wall time and the
// peak resident memory are counters. "copies" is the peak memory over the
// photograph's 24-bit pixels (36 MB): the budget is three. The photograph is
// made here (gradients, shapes, fine texture, noise: many colours, like a
// real one) and kept in a temporary folder for the run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPixelBytes = 3.0 * kWidth * kHeight;

struct ProcessCost {
  double CpuSeconds = 0;
  double WallSeconds = 0;
  double PeakBytes = 0;
  bool Ok = false;
};

// The peak resident memory of a spawned child cannot come from wait4: a child
// started by posix_spawn shares the spawner's memory until it executes, and
// the kernel counts that as the child's peak. GNU time forks the command from
// its own small process and reports the command's peak alone.
constexpr const char* kTime = "/usr/bin/time";

ProcessCost Run(const std::vector<std::string>& command) {
  const std::string peakFile =
      (std::filesystem::temp_directory_path() / ("pixolo-bench-peak-" + std::to_string(::getpid()))).string();
  std::vector<std::string> args{kTime, "-f", "%M", "-o", peakFile};
  args.insert(args.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ProcessCost cost;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return cost;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  // wait4 counts the command too: time waited for it.
  cost.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  double kilobytes = 0;
  if (std::FILE* file = std::fopen(peakFile.c_str(), "r")) {
    if (std::fscanf(file, "%lf", &kilobytes) != 1) kilobytes = 0;
    std::fclose(file);
  }
  std::remove(peakFile.c_str());
  cost.PeakBytes = kilobytes * 1024;
  cost.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

std::uint8_t Clamp(double v) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// Sky-like gradients, a few soft-edged discs, fine texture and sensor noise.
void MakePhotograph(const std::string& path) {
  pixolo::TBitmap bitmap(kWidth, kHeight, pixolo::TPixelFormat::pf24bit);
  std::mt19937 random(2024);
  std::normal_distribution<double> noise(0.0, 4.0);
  struct Disc {
    double X, Y, R, Red, Green, Blue;
  };
  std::vector<Disc> discs;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 40; ++i)
    discs.push_back({unit(random) * kWidth, unit(random) * kHeight, 80 + unit(random) * 500,
                     unit(random) * 255, unit(random) * 255, unit(random) * 255});
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      double red = 60 + 120.0 * y / kHeight + 30 * std::sin(x * 0.004);
      double green = 90 + 80.0 * x / kWidth + 25 * std::sin((x + y) * 0.003);
      double blue = 200 - 120.0 * y / kHeight;
      for (const Disc& d : discs) {
        const double dx = x - d.X, dy = y - d.Y;
        const double r2 = dx * dx + dy * dy;
        if (r2 > d.R * d.R) continue;
        const double weight = 1 - std::sqrt(r2) / d.R;
        const double cover = std::fmin(1.0, weight * 4);
        red += (d.Red - red) * cover;
        green += (d.Green - green) * cover;
        blue += (d.Blue - blue) * cover;
      }
      const double texture = 10 * std::sin(x * 0.35) * std::sin(y * 0.27);
      row[3 * x] = Clamp(blue + texture + noise(random));
      row[3 * x + 1] = Clamp(green + texture + noise(random));
      row[3 * x + 2] = Clamp(red + texture + noise(random));
    }
  }
  pixolo::TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  jpeg.SetCompressionQuality(90);
  jpeg.SaveToFile(path);
}

struct Workspace {
  std::filesystem::path Dir;
  std::string Photo;
  std::string PhotoPng;
  std::string Tool;
  Workspace() {
    Dir = std::filesystem::temp_directory_path() / ("pixolo-bench-convert-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Photo = (Dir / "photo.jpg").string();
    MakePhotograph(Photo);
    // The JPEG's decoded pixels, for pngquant.
    PhotoPng = (Dir / "photo.png").string();
    Run({"convert", Photo, PhotoPng});
    Tool = (std::filesystem::canonical("/proc/self/exe").parent_path() / "pixolo-tool").string();
  }
  ~Workspace() { std::filesystem::remove_all(Dir); }
};

Workspace& Work() {
  static Workspace workspace;
  return workspace;
}

// CPU seconds per conversion in the last run of each benchmark.
std::map<std::string, ProcessCost>& Costs() {
  static std::map<std::string, ProcessCost> costs;
  return costs;
}

void Measure(benchmark::State& state, const std::string& key, const std::vector<std::string>& command) {
  ProcessCost total;
  for (auto _ : state) {
    const ProcessCost cost = Run(command);
    if (!cost.Ok) {
      state.SkipWithError((command.front() + " failed").c_str());
      return;
    }
    state.SetIterationTime(cost.CpuSeconds);
    total.CpuSeconds += cost.CpuSeconds;
    total.WallSeconds += cost.WallSeconds;
    total.PeakBytes = std::fmax(total.PeakBytes, cost.PeakBytes);
  }
  const auto n = static_cast<double>(state.iterations());
  Costs()[key] = {total.CpuSeconds / n, total.WallSeconds / n, total.PeakBytes, true};
  state.counters["wall_s"] = total.WallSeconds / n;
  state.counters["peak_MB"] = total.PeakBytes / 1e6;
  state.counters["copies"] = total.PeakBytes / kPixelBytes;
  state.counters["Mpixels/s"] = kWidth * kHeight / 1e6 / (total.CpuSeconds / n);
}

void PixoloConvert(benchmark::State& state) {
  Measure(state, "pixolo", {Work().Tool, "convert", (Work().Dir / "pixolo.gif").string(), Work().Photo});
}

void ImageMagickConvert(benchmark::State& state) {
  Measure(state, "imagemagick",
          {"convert", Work().Photo, "-colors", "256", (Work().Dir / "magick.gif").string()});
}

void FfmpegConvert(benchmark::State& state) {
  const std::string palette = (Work().Dir / "palette.png").string();
  const std::string out = (Work().Dir / "ffmpeg.gif").string();
  Measure(state, "ffmpeg",
          {"sh", "-c",
           "ffmpeg -v error -y -i \"$1\" -vf palettegen \"$2\" && ffmpeg -v error -y -i \"$1\" -i \"$2\" "
           "-lavfi paletteuse=dither=sierra2_4a \"$3\"",
           "sh", Work().Photo, palette, out});
}

void PngquantConvert(benchmark::State& state) {
  Measure(
      state, "pngquant",
      {"pngquant", "--force", "--output", (Work().Dir / "pngquant.png").string(), "256", Work().PhotoPng});
}

struct RatioReport {
  RatioReport() { Costs(); }
  ~RatioReport() {
    const auto ours = Costs().find("pixolo");
    if (ours == Costs().end()) return;
    for (const char* peer : {"imagemagick", "ffmpeg", "pngquant"}) {
      const auto theirs = Costs().find(peer);
      if (theirs == Costs().end()) continue;
      std::printf("ratio convert 4000x3000 -> GIF  %s/pixolo = %.3g x (CPU), %.3g x (wall); peak %.0f MB\n",
                  peer, theirs->second.CpuSeconds / ours->second.CpuSeconds,
                  theirs->second.WallSeconds / ours->second.WallSeconds, theirs->second.PeakBytes / 1e6);
    }
    std::printf("peak memory  pixolo %.0f MB = %.2f copies of the pixels\n", ours->second.PeakBytes / 1e6,
                ours->second.PeakBytes / kPixelBytes);
  }
} ratioReport;

}  // namespace

BENCHMARK(ImageMagickConvert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FfmpegConvert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PngquantConvert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PixoloConvert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
