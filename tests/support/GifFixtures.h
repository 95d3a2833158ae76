// Small GIFs for the render tests, described frame by frame and encoded with
// the byte builders of the GIF tests, then loaded through the picture class.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/PixoloGIF.h"
#include "tests/support/GIFBytes.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Streams.h"

namespace pixolo::test {

using TRgb = std::array<std::uint8_t, 3>;

// Turns plain descriptions of frames into GIF bytes in memory and loads them as a picture. A test
// builds frames with Frame and the With methods, puts them into a TGifLayout and calls MakeGif,
// which runs EncodeGif and then LoadGif. EncodeGif writes the fields as given, without comparing
// the number of Pixels with Width x Height, so the caller has to keep them in step.
struct TFrameLayout {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  Bytes Pixels;         // Width x Height colour indexes, rows top-down
  bool Control = true;  // precede the frame with a graphic control extension
  int Disposal = 0;
  int Delay = 0;
  int Transparent = -1;  // -1: no transparent colour
  int LoopCount = -1;    // 0 or more: a looping extension in front of this frame
  std::vector<TRgb> LocalColors;

  TFrameLayout WithDisposal(int value) const { return With(&TFrameLayout::Disposal, value); }
  TFrameLayout WithDelay(int value) const { return With(&TFrameLayout::Delay, value); }
  TFrameLayout WithTransparent(int index) const { return With(&TFrameLayout::Transparent, index); }
  TFrameLayout WithLoop(int count) const { return With(&TFrameLayout::LoopCount, count); }
  // Disposal, Delay and Transparent are written only in the control extension, so a frame without
  // it loses all three.
  TFrameLayout WithoutControl() const {
    TFrameLayout copy = *this;
    copy.Control = false;
    return copy;
  }
  TFrameLayout WithLocalColors(std::vector<TRgb> colors) const {
    TFrameLayout copy = *this;
    copy.LocalColors = std::move(colors);
    return copy;
  }

 private:
  // Changes a copy and leaves the original alone, so one base frame can serve several variants and
  // calls can be chained, as in Frame(...).WithDelay(10).WithTransparent(3).
  TFrameLayout With(int TFrameLayout::*field, int value) const {
    TFrameLayout copy = *this;
    copy.*field = value;
    return copy;
  }
};

inline TFrameLayout Frame(int left, int top, int width, int height, Bytes pixels) {
  TFrameLayout frame;
  frame.Left = left;
  frame.Top = top;
  frame.Width = width;
  frame.Height = height;
  frame.Pixels = std::move(pixels);
  return frame;
}

// An empty GlobalColors means that no global table is written; Background goes into the header
// either way.
struct TGifLayout {
  int Width = 0;
  int Height = 0;
  std::vector<TRgb> GlobalColors;
  int Background = 0;
  std::vector<TFrameLayout> Frames;
};

// Eight clearly different colours: black, red, green, blue, white, yellow, cyan, magenta.
inline std::vector<TRgb> BasicColors() {
  return {{0, 0, 0},       {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
          {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
}

inline constexpr TColor kGreen = RGB(0, 255, 0);
inline constexpr TColor kBlue = RGB(0, 0, 255);
inline constexpr TColor kYellow = RGB(255, 255, 0);

inline TColor ColorOf(const TRgb& rgb) {
  return RGB(rgb[0], rgb[1], rgb[2]);
}

inline Bytes Solid(int width, int height, int index) {
  return Bytes(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(index));
}

inline int TableSizeCode(std::size_t entries) {
  // A GIF colour table holds 2 << code entries, and this finds the smallest that fits: 5 to 8
  // colours give code 2. The field has three bits, so a table may have at most 256 colours.
  int code = 0;
  while ((std::size_t{2} << code) < entries) ++code;
  return code;
}

inline void AppendTable(Bytes& out, const std::vector<TRgb>& colors) {
  // The table must have the full size its code announces, or the reader would take the following
  // bytes for colours. Five colours are padded with three black ones.
  const std::size_t size = std::size_t{2} << TableSizeCode(colors.size());
  for (std::size_t i = 0; i < size; ++i) {
    const TRgb rgb = i < colors.size() ? colors[i] : TRgb{0, 0, 0};
    Append(out, {rgb[0], rgb[1], rgb[2]});
  }
}

inline Bytes EncodeGif(const TGifLayout& layout) {
  // 0x80 says that a table follows, 0x70 fills the colour resolution bits and the low three bits
  // hold the size: eight colours give 0xF2.
  const int globalFlags =
      layout.GlobalColors.empty() ? 0 : 0x80 | 0x70 | TableSizeCode(layout.GlobalColors.size());
  // "GIF89a" and the logical screen descriptor, byte by byte.
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  AppendWord(out, layout.Width);
  AppendWord(out, layout.Height);
  Append(out, {globalFlags, layout.Background, 0});
  if (!layout.GlobalColors.empty()) AppendTable(out, layout.GlobalColors);
  for (const TFrameLayout& frame : layout.Frames) {
    // Written ahead of the graphic control extension, which belongs directly to the image after
    // it.
    if (frame.LoopCount >= 0) {
      // The looping extension: "NETSCAPE2.0", sub-block 1 with the count.
      Append(out, {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01});
      AppendWord(out, frame.LoopCount);
      out.push_back(0x00);
    }
    if (frame.Control) {
      // Disposal starts at bit 2 and bit 0 says whether the transparent index counts: disposal 2
      // with a transparent colour gives 9. Without one the index is written as 0 and the clear bit
      // makes readers ignore it.
      const int packed = (frame.Disposal << 2) | (frame.Transparent >= 0 ? 1 : 0);
      Append(out, GraphicControl(packed, frame.Delay, frame.Transparent >= 0 ? frame.Transparent : 0));
    }
    const int localFlags = frame.LocalColors.empty() ? 0 : 0x80 | TableSizeCode(frame.LocalColors.size());
    Append(out, ImageDescriptor(frame.Left, frame.Top, frame.Width, frame.Height, localFlags));
    if (!frame.LocalColors.empty()) AppendTable(out, frame.LocalColors);
    int highest = 1;
    for (std::uint8_t p : frame.Pixels) highest = std::max<int>(highest, p);
    // Two is the smallest code size GIF allows. It grows until each pixel value lies below the
    // clear code, 1 << codeSize: a highest index of 7 needs 3, and 8 needs 4. The colour tables
    // play no part in it.
    int codeSize = 2;
    while ((1 << codeSize) <= highest) ++codeSize;
    Append(out, LiteralImageData(codeSize, frame.Pixels));
  }
  out.push_back(0x3B);
  return out;
}

inline std::unique_ptr<TGIFImage> LoadGif(const Bytes& bytes) {
  auto image = std::make_unique<TGIFImage>();
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position at the end, so loading needs it set back to the start.
  stream.SetPosition(0);
  image->LoadFromStream(stream);
  return image;
}

inline std::unique_ptr<TGIFImage> MakeGif(const TGifLayout& layout) {
  return LoadGif(EncodeGif(layout));
}

// A 32-bit bitmap filled with one colour.
inline std::unique_ptr<TBitmap> FilledBitmap(int width, int height, TColor color) {
  auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
  bitmap->Canvas().Brush().Color = color;
  bitmap->Canvas().FillRect(Rect(0, 0, width, height));
  return bitmap;
}

}  // namespace pixolo::test
