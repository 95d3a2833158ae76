// The toolkit's speed against its peers, in one run:
//   BmpLoad/TPicture       vs BmpLoad/ReadFileIntoMemory   (target: within 1.5x)
//   JpegDecode/TJPEGImage  vs JpegDecode/PlainLibjpeg      (target: within 1.1x)
//   Canvas/* 1920 x 1080 32-bit: bytes/s of destination pixels (target: at least 1 GB/s)
// Rates are taken over wall-clock time.
// The input files are made here, in a temporary directory, the JPEG by libjpeg.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "bench/LibjpegCompress.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace {

using namespace pixolo;

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// A picture with smooth areas and detail, so the JPEG has typical content.
void PaintPhoto(TBitmap& bitmap) {
  std::uint32_t noise = 12345;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / bitmap.Width());
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / bitmap.Height());
      row[3 * x + 2] = static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) * 128 + (noise >> 27));
    }
  }
}

struct Inputs {
  std::filesystem::path dir;
  std::string bmp;
  std::vector<std::uint8_t> jpeg;

  Inputs() {
    dir = std::filesystem::temp_directory_path() / ("pixolo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TBitmap photo(kPhotoWidth, kPhotoHeight, TPixelFormat::pf24bit);
    PaintPhoto(photo);
    bmp = (dir / "photo.bmp").string();
    photo.SaveToFile(bmp);
    jpeg = bench::CompressWithLibjpeg(photo);
  }
  ~Inputs() { std::filesystem::remove_all(dir); }
};

const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

// --- BMP loading --------------------------------------------------------------------------

void BmpLoad_TPicture(benchmark::State& state) {
  const std::string& file = TheInputs().bmp;
  for (auto _ : state) {
    TPicture picture;
    picture.LoadFromFile(file);
    benchmark::DoNotOptimize(picture.Graphic());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BmpLoad_TPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the file's bytes into fresh memory with plain read().
void BmpLoad_ReadFileIntoMemory(benchmark::State& state) {
  const std::string& file = TheInputs().bmp;
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(file));
  for (auto _ : state) {
    auto memory = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd, memory.get() + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(memory.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BmpLoad_ReadFileIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- JPEG decoding --------------------------------------------------------------------------

void JpegDecode_TJPEGImage(benchmark::State& state) {
  const auto& data = TheInputs().jpeg;
  for (auto _ : state) {
    TCustomMemoryStream stream(data);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(stream);
    benchmark::DoNotOptimize(jpeg.Bitmap().Bits().data());
  }
  state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}
BENCHMARK(JpegDecode_TJPEGImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: libjpeg-turbo's own loop with the same settings (defaults, 24-bit
// B, G, R rows of DIB stride) into fresh memory.
void JpegDecode_PlainLibjpeg(benchmark::State& state) {
  const auto& data = TheInputs().jpeg;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = (cinfo.output_width * 3 + 3) & ~std::size_t{3};
    std::unique_ptr<std::uint8_t, decltype(&std::free)> pixels(
        static_cast<std::uint8_t*>(std::calloc(stride * cinfo.output_height, 1)), &std::free);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.get() + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
  }
  state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}
BENCHMARK(JpegDecode_PlainLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- canvas ------------------------------------------------------------------------------------

std::unique_ptr<TBitmap> Screen(TPixelFormat format, int width = kScreenWidth, int height = kScreenHeight) {
  auto bitmap = std::make_unique<TBitmap>(width, height, format);
  for (int y = 0; y < height; ++y) {
    auto* row = bitmap->ScanLine(y);
    for (int i = 0; i < bitmap->Stride(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 + y);
  }
  if (format == TPixelFormat::pf32bit)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bitmap->ScanLine(y)[4 * x + 3] = 0xFF;
  return bitmap;
}

void Blit(benchmark::State& state, const TBitmap& source, TBitmap& target, TCopyMode rop) {
  const TRect from = Rect(0, 0, source.Width(), source.Height());
  const TRect to = Rect(0, 0, target.Width(), target.Height());
  for (auto _ : state) {
    target.Canvas().StretchBlt(to, source, from, rop);
    benchmark::DoNotOptimize(target.Bits().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(target.Width()) * target.Height() *
                          4);
}

void Canvas_Copy32(benchmark::State& state) {
  auto source = Screen(TPixelFormat::pf32bit);
  TBitmap target(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
  Blit(state, *source, target, cmSrcCopy);
}
BENCHMARK(Canvas_Copy32)->UseRealTime();

// Enlarged by a third: every destination pixel goes through the column map.
void Canvas_Stretch32Up(benchmark::State& state) {
  auto source = Screen(TPixelFormat::pf32bit);
  TBitmap target(kScreenWidth * 4 / 3, kScreenHeight * 4 / 3, TPixelFormat::pf32bit);
  Blit(state, *source, target, cmSrcCopy);
}
BENCHMARK(Canvas_Stretch32Up)->UseRealTime();

// A larger picture reduced onto the 1920 x 1080 screen.
void Canvas_Stretch32Down(benchmark::State& state) {
  auto source = Screen(TPixelFormat::pf32bit, kScreenWidth * 3 / 2, kScreenHeight * 3 / 2);
  TBitmap target(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
  Blit(state, *source, target, cmSrcCopy);
}
BENCHMARK(Canvas_Stretch32Down)->UseRealTime();

// A palette frame onto a 32-bit screen: one lookup per pixel.
void Canvas_Copy8To32(benchmark::State& state) {
  auto source = Screen(TPixelFormat::pf8bit);
  TBitmap target(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
  Blit(state, *source, target, cmSrcCopy);
}
BENCHMARK(Canvas_Copy8To32)->UseRealTime();

// A raster operation that reads the destination (the masked-copy route).
void Canvas_SrcAnd32(benchmark::State& state) {
  auto source = Screen(TPixelFormat::pf32bit);
  TBitmap target(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
  Blit(state, *source, target, cmSrcAnd);
}
BENCHMARK(Canvas_SrcAnd32)->UseRealTime();

// A bitmap drawn transparently (what the viewer's image control does for BMPs).
void Canvas_TransparentDraw24To32(benchmark::State& state) {
  auto source = Screen(TPixelFormat::pf24bit);
  source->SetTransparent(true);
  TBitmap target(kScreenWidth, kScreenHeight, TPixelFormat::pf32bit);
  for (auto _ : state) {
    target.Canvas().Draw(0, 0, *source);
    benchmark::DoNotOptimize(target.Bits().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kScreenWidth) * kScreenHeight * 4);
}
BENCHMARK(Canvas_TransparentDraw24To32)->UseRealTime();

}  // namespace
