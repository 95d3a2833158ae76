// The viewer stepping to the next large JPEG, beside libjpeg decoding the same
// file alone; and a zoomed animation's repaint beside Qt's own scaled copy.
//
// BM_ZoomedAnimationRepaint/N: an animation of 500 x 500 zoomed N steps in
// (0: 100 %, 2: 200 %, 4: 400 %) in a window of 900 x 700. Each round a new
// frame arrives (the picture's screen bitmap changes) and the image control
// repaints: background, the picture's scaled drawing into the part in view,
// the blit. vs_qt_copy is its ratio to QPainter scaling the same part of the
// screen bitmap into an image of the visible size (one scaled copy, no
// smoothing), medians of interleaved rounds in thread processor time;
// buffer_vs_view is the back buffer's pixels over the visible pixels. Stepping is everything the window does
// for it: the load through the picture container (the toolkit's JPEG class), the buttons and the status bar,
// and the paint of the image control (back buffer filled, picture drawn, the visible part put on the
// offscreen screen).
//
// The counter vs_libjpeg on BM_ViewerStepToNextJpeg is the ratio of one step
// to one libjpeg decode of the same file into new memory, medians of rounds
// that interleave the two, in processor time of the window thread (the
// machine may be shared); vs_toolkit is the same against the toolkit's own
// load. The goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/PixoloGIF.h"
#include "gif/model/GIFUnit.h"
#include "tests/support/GifFixtures.h"
#include "toolkit/Picture.h"
#include "viewer/Image.h"
#include "viewer/QtThreadBinding.h"
#include "viewer/ViewerServices.h"
#include "viewer/uGifForm.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The application object and what the viewer's main starts with it live in
// main below, for the whole run.
void Application() {
  if (QCoreApplication::instance() == nullptr) throw std::logic_error("the benchmarks run from main");
}

// Two photo-like JPEGs of 4000 x 3000 in a folder of their own, made once.
class TJpegFolder {
 public:
  TJpegFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pixolo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    Application();
    for (int i = 0; i < 2; ++i) Write(File(i), i);
  }
  ~TJpegFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(int i) const { return path_ + (i == 0 ? "/a.jpg" : "/b.jpg"); }

 private:
  static void Write(const std::string& path, int seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int grain = static_cast<int>(noise >> 28);
        row[x] =
            qRgb((x / 16 + grain + seed * 40) & 0xFF, (y / 12 + grain) & 0xFF, ((x + y) / 28 + grain) & 0xFF);
      }
    }
    if (!image.save(QString::fromStdString(path), "JPG", 90))
      throw std::runtime_error("cannot write " + path);
  }

  std::string path_;
};

const TJpegFolder& Folder() {
  static const TJpegFolder folder;
  return folder;
}

// libjpeg alone: the file decoded with the library's defaults into new memory,
// as every picture the viewer loads gets new memory.
std::vector<std::uint8_t> DecodeWithLibjpeg(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
  std::vector<std::uint8_t> pixels(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return pixels;
}

// Processor time of this thread, in seconds. The machine is shared, so the
// ratio compares processor time, which other programs do not inflate.
double ThreadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

class TSilentServices : public pixolo::TViewerServices {
 public:
  int Errors = 0;
  bool ExecuteOpenDialog(pixolo::TFileDialog&) override { return false; }
  bool ExecuteSaveDialog(pixolo::TFileDialog&) override { return false; }
  void CopyFile(const pixolo::TFileOperation&) override {}
  void OpenUrl(const std::string&) override {}
  void ShowError(const std::string&) override { ++Errors; }
  bool ExecuteExportDialog(pixolo::TExportSettings&) override { return false; }
  pixolo::TCopyResult ExportGif(const pixolo::TGraphic&, const pixolo::TExportSettings&) override {
    return pixolo::TCopyResult::crDeclined;
  }
  void ShowPictureInfo(const pixolo::TPictureFacts&) override {}
  void ShowHelp(const std::string&) override {}
  std::string LoadWindowGeometry() override { return {}; }
  void SaveWindowGeometry(const std::string&) override {}
};

void BM_LibjpegDecode4000x3000(benchmark::State& state) {
  Folder();
  int i = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> pixels = DecodeWithLibjpeg(Folder().File(i++ % 2));
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_LibjpegDecode4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolkitLoadJpeg4000x3000(benchmark::State& state) {
  Folder();
  pixolo::TPicture picture;
  int i = 0;
  for (auto _ : state) {
    picture.LoadFromFile(Folder().File(i++ % 2));
    benchmark::DoNotOptimize(picture.Graphic());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ToolkitLoadJpeg4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewerStepToNextJpeg(benchmark::State& state) {
  TSilentServices services;
  pixolo::TGifForm form(services, {Folder().File(0)});
  form.show();
  QCoreApplication::processEvents();
  form.theImage->repaint();
  // Each round also decodes the other file alone, with libjpeg and with the
  // toolkit, outside the timing: the three are compared by their medians, so
  // a busy neighbour on the machine weighs on all of them alike.
  std::vector<double> steps;
  std::vector<double> libjpeg;
  std::vector<double> toolkit;
  pixolo::TPicture alone;
  for (auto _ : state) {
    const int next = form.Browser().ItemIndex() == 0 ? 1 : 0;
    state.PauseTiming();
    double start = ThreadSeconds();
    benchmark::DoNotOptimize(DecodeWithLibjpeg(Folder().File(next)).data());
    libjpeg.push_back(ThreadSeconds() - start);
    start = ThreadSeconds();
    alone.LoadFromFile(Folder().File(next));
    toolkit.push_back(ThreadSeconds() - start);
    alone.SetGraphic(nullptr);
    state.ResumeTiming();

    start = ThreadSeconds();
    if (next == 1)
      form.NextBtnClick(nullptr);
    else
      form.PrevBtnClick(nullptr);
    form.theImage->repaint();
    steps.push_back(ThreadSeconds() - start);
  }
  if (services.Errors != 0) state.SkipWithError("a step failed to load");
  state.counters["step_ms"] = Median(steps) * 1000.0;
  state.counters["libjpeg_ms"] = Median(libjpeg) * 1000.0;
  state.counters["toolkit_ms"] = Median(toolkit) * 1000.0;
  state.counters["vs_libjpeg"] = Median(steps) / Median(libjpeg);
  state.counters["vs_toolkit"] = Median(steps) / Median(toolkit);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ViewerStepToNextJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// An animation of 500 x 500 in 30 frames: moving bands, some transparent.
std::string AnimationFile() {
  constexpr int kSide = 500;
  pixolo::test::TGifLayout layout{kSide, kSide, {}, 0, {}};
  for (int i = 0; i < 16; ++i) layout.GlobalColors.push_back({static_cast<std::uint8_t>(i * 16), 80, 200});
  for (int f = 0; f < 30; ++f) {
    pixolo::test::Bytes pixels(static_cast<std::size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int band = ((x + y + f * 8) / 16) % 16;
        pixels[static_cast<std::size_t>(y) * kSide + x] = static_cast<std::uint8_t>(band % 4 == 0 ? 0 : band);
      }
    auto frame = pixolo::test::Frame(0, 0, kSide, kSide, std::move(pixels)).WithDelay(10).WithTransparent(0);
    layout.Frames.push_back(f == 0 ? frame.WithLoop(0) : frame);
  }
  const pixolo::test::Bytes bytes = pixolo::test::EncodeGif(layout);
  const std::string path = (std::filesystem::temp_directory_path() / "pixolo-bench-zoom.gif").string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

void BM_ZoomedAnimationRepaint(benchmark::State& state) {
  Application();
  static const std::string file = AnimationFile();
  TSilentServices services;
  pixolo::TGifForm form(services, {file});
  form.resize(900, 700);
  form.show();
  QCoreApplication::processEvents();
  for (int i = 0; i < state.range(0); ++i) form.ZoomInClick(nullptr);
  form.theImage->repaint();
  form.GoPauseBtnClick(nullptr);  // held: only the rounds below bring new frames
  QCoreApplication::processEvents();
  auto* gif = dynamic_cast<pixolo::TGIFImage*>(form.theImage->Picture().Graphic());
  pixolo::TBitmap* screen = gif != nullptr ? gif->ScreenBitmap() : nullptr;
  if (screen == nullptr || screen->BitCount() != 32) {
    state.SkipWithError("the animation is not on show");
    return;
  }
  const double zoom = form.theImage->ZoomFactor();
  const QImage screenImage(screen->ScanLine(0), screen->Width(), screen->Height(), screen->Stride(),
                           QImage::Format_RGB32);
  const QRect visible = form.theImage->visibleRegion().boundingRect();
  const QRectF part(visible.x() / zoom, visible.y() / zoom, visible.width() / zoom, visible.height() / zoom);
  QImage copy(visible.size(), QImage::Format_RGB32);
  std::vector<double> repaints;
  std::vector<double> copies;
  for (auto _ : state) {
    double start = ThreadSeconds();
    screen->Canvas().Changed();  // a new frame in the screen bitmap
    form.theImage->repaint();
    repaints.push_back(ThreadSeconds() - start);

    state.PauseTiming();
    start = ThreadSeconds();
    QPainter painter(&copy);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(visible.size())), screenImage, part);
    painter.end();
    copies.push_back(ThreadSeconds() - start);
    state.ResumeTiming();
  }
  const pixolo::TBitmap& buffer = form.theImage->BackBuffer();
  state.counters["zoom_percent"] = zoom * 100.0;
  state.counters["repaint_ms"] = Median(repaints) * 1000.0;
  state.counters["qt_copy_ms"] = Median(copies) * 1000.0;
  state.counters["vs_qt_copy"] = Median(repaints) / Median(copies);
  state.counters["buffer_vs_view"] = static_cast<double>(buffer.Width()) * buffer.Height() /
                                     (static_cast<double>(visible.width()) * visible.height());
  if (services.Errors != 0) state.SkipWithError("the window reported a failure");
}
BENCHMARK(BM_ZoomedAnimationRepaint)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// As the viewer's main: the application object, the GIF unit and the threads'
// binding to Qt's event loop around the benchmarks, torn down in order.
int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const pixolo::TGIFUnit gifUnit;
  const pixolo::TQtThreadBinding threadBinding;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
