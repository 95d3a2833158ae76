// Writes samples/pixolo-demo.bmp, the picture `make run` opens: an 8-bit
// bitmap drawn here pixel by pixel and saved by the toolkit's own BMP writer.
// Its bottom-left pixel is white, so the viewer leaves out every white pixel
// and the background shows there (click beside the picture to see it turn
// black). Made with:
//   cmake --build build --target pixolo-make-demo
//   ./build/bin/pixolo-make-demo samples/pixolo-demo.bmp
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <numbers>
#include <string_view>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Palette.h"

namespace {

using pixolo::TBitmap;
using pixolo::TPaletteEntry;

constexpr int kWidth = 360;
constexpr int kHeight = 240;
constexpr int kHues = 48;  // palette entries 2 .. 2 + kHues - 1: a colour wheel

constexpr std::uint8_t kWhite = 0;
constexpr std::uint8_t kInk = 1;

std::vector<TPaletteEntry> Palette() {
  std::vector<TPaletteEntry> entries{{255, 255, 255, 0}, {24, 32, 96, 0}};
  for (int i = 0; i < kHues; ++i) {
    // Hue around the wheel at full saturation, a little below full value.
    const double h = 6.0 * i / kHues;
    const auto channel = [h](double offset) {
      const double d = std::fabs(std::fmod(h + offset, 6.0) - 3.0) - 1.0;
      return static_cast<std::uint8_t>(230.0 * std::clamp(d, 0.0, 1.0));
    };
    entries.push_back({channel(0.0), channel(4.0), channel(2.0), 0});
  }
  return entries;
}

// 5 x 7 block letters.
constexpr std::array<std::string_view, 7> kP{"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
constexpr std::array<std::string_view, 7> kI{".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};
constexpr std::array<std::string_view, 7> kX{"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"};
constexpr std::array<std::string_view, 7> kO{".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
constexpr std::array<std::string_view, 7> kL{"#....", "#....", "#....", "#....", "#....", "#....", "#####"};

void Put(TBitmap& bitmap, int x, int y, std::uint8_t index) {
  if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) bitmap.ScanLine(y)[x] = index;
}

void Letter(TBitmap& bitmap, const std::array<std::string_view, 7>& rows, int left, int top, int cell) {
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 5; ++c)
      if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#')
        for (int y = 0; y < cell - 1; ++y)
          for (int x = 0; x < cell - 1; ++x) Put(bitmap, left + c * cell + x, top + r * cell + y, kInk);
}

void Draw(TBitmap& bitmap) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) Put(bitmap, x, y, kWhite);
  // A ring of colour: the hue follows the angle, white in the middle and outside.
  const double cx = kWidth / 2.0;
  const double cy = 92.0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      const double r = std::hypot(dx, dy);
      if (r < 36.0 || r > 80.0) continue;
      const double turn = (std::atan2(dy, dx) + std::numbers::pi) / (2.0 * std::numbers::pi);
      Put(bitmap, x, y, static_cast<std::uint8_t>(2 + static_cast<int>(turn * kHues) % kHues));
    }
  }
  // Corner squares in four hues.
  const int squares[4][3] = {{14, 14, 0}, {kWidth - 46, 14, 12}, {14, 126, 24}, {kWidth - 46, 126, 36}};
  for (const auto& s : squares)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) Put(bitmap, s[0] + x, s[1] + y, static_cast<std::uint8_t>(2 + s[2]));
  // The name below.
  const std::array<const std::array<std::string_view, 7>*, 6> word{&kP, &kI, &kX, &kO, &kL, &kO};
  constexpr int kCell = 7;
  const int left = (kWidth - static_cast<int>(word.size()) * 6 * kCell + kCell) / 2;
  for (std::size_t i = 0; i < word.size(); ++i)
    Letter(bitmap, *word[i], left + static_cast<int>(i) * 6 * kCell, 182, kCell);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pixolo-make-demo FILE.bmp\n");
    return 2;
  }
  try {
    TBitmap bitmap(kWidth, kHeight, pixolo::TPixelFormat::pf8bit);
    const std::vector<TPaletteEntry> palette = Palette();
    bitmap.SetPalette(pixolo::CreatePalette(palette));
    Draw(bitmap);
    bitmap.SaveToFile(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "pixolo-make-demo: %s\n", failure.what());
    return 1;
  }
  return 0;
}
