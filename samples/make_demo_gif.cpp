// Writes samples/pixolo-demo.gif, the animation `make run` can open: a ring
// of colours that stays (the first frame, left in place) and a ball that
// circles inside it (eleven small frames, each restored to the background
// before the next), every frame at a delay of 10 hundredths, looping for
// ever. Colour 0 is transparent everywhere, so the viewer's white or black
// background shows around and inside the ring. Made with:
//   cmake --build build --target pixolo-make-demo-gif
//   ./build/bin/pixolo-make-demo-gif samples/pixolo-demo.gif
//
// There is no LZW encoder here: the image data is the plain kind every
// decoder reads, each pixel one code of (minimum code size + 1) bits, with a
// clear code before the decoder's table would grow past that width.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kScreen = 96;
constexpr int kCentre = kScreen / 2;
constexpr double kRingInner = 36.0;
constexpr double kRingOuter = 46.0;
constexpr int kBall = 18;
constexpr double kOrbit = 21.0;
constexpr int kBallFrames = 11;
constexpr int kDelay = 10;  // hundredths of a second

constexpr int kMinCodeSize = 4;  // 16 colours
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kCodeWidth = kMinCodeSize + 1;
// After a clear the decoder's next free code is kEndCode + 1 and every code
// but the first adds one; the width grows when the next code reaches 1 << kCodeWidth.
// A few codes of margin keep decoders that grow one code early on the same width.
constexpr int kCodesPerClear = (1 << kCodeWidth) - (kEndCode + 1) - 2;

constexpr std::uint8_t kTransparent = 0;
constexpr int kHueFirst = 1;  // entries 1 .. 12: the ring's colour wheel
constexpr int kHues = 12;
constexpr std::uint8_t kBallLight = 13;
constexpr std::uint8_t kBallBody = 14;
constexpr std::uint8_t kBallEdge = 15;

constexpr int kDisposalLeave = 1;
constexpr int kDisposalBackground = 2;

using TRgb = std::array<std::uint8_t, 3>;

std::array<TRgb, 16> Palette() {
  std::array<TRgb, 16> colors{};
  colors[kTransparent] = {255, 0, 255};
  for (int i = 0; i < kHues; ++i) {
    // A colour wheel: hue i * 30 degrees at full saturation.
    const double h = i * 6.0 / kHues;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    const std::array<std::array<double, 3>, 6> sextants{
        {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}}};
    const auto& rgb = sextants[static_cast<std::size_t>(h)];
    colors[kHueFirst + i] = {static_cast<std::uint8_t>(rgb[0] * 255), static_cast<std::uint8_t>(rgb[1] * 255),
                             static_cast<std::uint8_t>(rgb[2] * 255)};
  }
  colors[kBallLight] = {255, 250, 210};
  colors[kBallBody] = {255, 170, 0};
  colors[kBallEdge] = {120, 50, 0};
  return colors;
}

void Word(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Codes packed least significant bit first, cut into sub-blocks of at most
// 255 bytes, then the block terminator.
Bytes ImageData(const Bytes& pixels) {
  Bytes packed;
  std::uint32_t bits = 0;
  int count = 0;
  const auto put = [&](int code) {
    bits |= static_cast<std::uint32_t>(code) << count;
    count += kCodeWidth;
    while (count >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % kCodesPerClear == 0) put(kClearCode);
    put(pixels[i]);
  }
  put(kEndCode);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));

  Bytes out{static_cast<std::uint8_t>(kMinCodeSize)};
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  return out;
}

void GraphicControl(Bytes& out, int disposal) {
  const int packed = (disposal << 2) | 1;  // transparent colour given
  out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(packed)});
  Word(out, kDelay);
  out.insert(out.end(), {kTransparent, 0x00});
}

void Frame(Bytes& out, int left, int top, int width, int height, const Bytes& pixels, int disposal) {
  GraphicControl(out, disposal);
  out.push_back(0x2C);
  Word(out, left);
  Word(out, top);
  Word(out, width);
  Word(out, height);
  out.push_back(0x00);  // no local colour table, not interlaced
  const Bytes data = ImageData(pixels);
  out.insert(out.end(), data.begin(), data.end());
}

Bytes Ring() {
  Bytes pixels(kScreen * kScreen, kTransparent);
  for (int y = 0; y < kScreen; ++y)
    for (int x = 0; x < kScreen; ++x) {
      const double dx = x + 0.5 - kCentre;
      const double dy = y + 0.5 - kCentre;
      const double r = std::hypot(dx, dy);
      if (r < kRingInner || r > kRingOuter) continue;
      const double turn = (std::atan2(dy, dx) + std::numbers::pi) / (2 * std::numbers::pi);
      pixels[static_cast<std::size_t>(y * kScreen + x)] =
          static_cast<std::uint8_t>(kHueFirst + static_cast<int>(turn * kHues) % kHues);
    }
  return pixels;
}

Bytes Ball() {
  Bytes pixels(kBall * kBall, kTransparent);
  const double c = kBall / 2.0;
  for (int y = 0; y < kBall; ++y)
    for (int x = 0; x < kBall; ++x) {
      const double r = std::hypot(x + 0.5 - c, y + 0.5 - c);
      const double light = std::hypot(x + 0.5 - c * 0.7, y + 0.5 - c * 0.7);
      std::uint8_t index = kTransparent;
      if (r <= c - 1.5)
        index = light < c * 0.35 ? kBallLight : kBallBody;
      else if (r <= c)
        index = kBallEdge;
      pixels[static_cast<std::size_t>(y * kBall + x)] = index;
    }
  return pixels;
}

Bytes DemoGif() {
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  Word(out, kScreen);
  Word(out, kScreen);
  out.insert(out.end(), {0xF3, kTransparent, 0x00});  // 16 global colours, 8 bits each
  for (const TRgb& rgb : Palette()) out.insert(out.end(), rgb.begin(), rgb.end());
  // The looping extension: "NETSCAPE2.0", sub-block 1, loop count 0 (for ever).
  out.insert(out.end(),
             {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01});
  Word(out, 0);
  out.push_back(0x00);

  Frame(out, 0, 0, kScreen, kScreen, Ring(), kDisposalLeave);
  const Bytes ball = Ball();
  for (int i = 0; i < kBallFrames; ++i) {
    const double angle = 2 * std::numbers::pi * i / kBallFrames - std::numbers::pi / 2;
    const int left = static_cast<int>(std::lround(kCentre + kOrbit * std::cos(angle) - kBall / 2.0));
    const int top = static_cast<int>(std::lround(kCentre + kOrbit * std::sin(angle) - kBall / 2.0));
    Frame(out, left, top, kBall, kBall, ball, kDisposalBackground);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "samples/pixolo-demo.gif";
  const Bytes gif = DemoGif();
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  if (!file.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
