// Pictures, lookups and drivers shared by the dithering tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gif/model/GIFSettings.h"
#include "gif/render/ColorLookup.h"
#include "gif/render/DitherEngine.h"
#include "toolkit/Palette.h"

namespace pixolo::test {

inline constexpr TGIFDitherKind kAllDitherKinds[] = {
    TGIFDitherKind::dkClosest, TGIFDitherKind::dkFloydSteinberg,    TGIFDitherKind::dkStucki,
    TGIFDitherKind::dkSierra,  TGIFDitherKind::dkJarvisJudiceNinke, TGIFDitherKind::dkSteveArche,
    TGIFDitherKind::dkBurkes};

inline std::string KindName(TGIFDitherKind kind) {
  static const char* const names[] = {"Closest",           "FloydSteinberg", "Stucki", "Sierra",
                                      "JarvisJudiceNinke", "SteveArche",     "Burkes"};
  return names[static_cast<int>(kind)];
}

// A lookup that answers every colour exactly, with the red value as index,
// except the grey (Marker, Marker, Marker), whose answer lies Error below it
// in every channel. So exactly one kind of pixel makes an error, and every
// other pixel's index shows the value it had after its error was added.
class TMarkerLookup : public TColorLookup {
 public:
  TMarkerLookup(int marker, int error) : TColorLookup(256), marker_(marker), error_(error) {}
  std::uint8_t NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                            std::uint8_t& outGreen, std::uint8_t& outBlue) override {
    const int shift = red == marker_ && green == marker_ && blue == marker_ ? error_ : 0;
    outRed = static_cast<std::uint8_t>(red - shift);
    outGreen = static_cast<std::uint8_t>(green - shift);
    outBlue = static_cast<std::uint8_t>(blue - shift);
    return red;
  }

 private:
  int marker_;
  int error_;
};

enum class TLookupKind { Netscape, FastFewColors, FastHalftone, GrayScale, Monochrome };

inline constexpr TLookupKind kAllLookupKinds[] = {TLookupKind::Netscape, TLookupKind::FastFewColors,
                                                  TLookupKind::FastHalftone, TLookupKind::GrayScale,
                                                  TLookupKind::Monochrome};

inline std::string LookupName(TLookupKind kind) {
  static const char* const names[] = {"Netscape", "FastFewColors", "FastHalftone", "GrayScale", "Monochrome"};
  return names[static_cast<int>(kind)];
}

// Twelve scattered colours: few enough that errors are large and clamp.
inline HPALETTE FewColorsPalette() {
  std::vector<TPaletteEntry> entries;
  std::mt19937 random(7);
  for (int i = 0; i < 12; ++i)
    entries.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                       static_cast<std::uint8_t>(random()), 0});
  return CreatePalette(entries);
}

// A fresh lookup each time: the fast lookup's cache depends on the order in
// which colours are asked, so every run needs its own.
inline std::unique_ptr<TColorLookup> MakeLookup(TLookupKind kind) {
  switch (kind) {
    case TLookupKind::Netscape:
      return std::make_unique<TNetscapeColorLookup>();
    case TLookupKind::FastFewColors:
      return std::make_unique<TFastColorLookup>(FewColorsPalette());
    case TLookupKind::FastHalftone:
      return std::make_unique<TFastColorLookup>(CreateHalftonePalette());
    case TLookupKind::GrayScale:
      return std::make_unique<TGrayScaleLookup>();
    case TLookupKind::Monochrome:
      return std::make_unique<TMonochromeLookup>();
  }
  return nullptr;
}

// A picture of colour indexes over a 256-entry colour table, as a frame is.
struct TIndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Indexes;
  std::vector<TPaletteEntry> Colors = std::vector<TPaletteEntry>(256);

  const TPaletteEntry& At(int x, int y) const {
    return Colors[Indexes[static_cast<std::size_t>(y * Width + x)]];
  }
  std::uint8_t IndexAt(int x, int y) const { return Indexes[static_cast<std::size_t>(y * Width + x)]; }
  // The picture as 24-bit rows, bytes blue, green, red.
  std::vector<std::uint8_t> Bgr() const {
    std::vector<std::uint8_t> bgr;
    for (std::uint8_t index : Indexes) {
      const TPaletteEntry& c = Colors[index];
      bgr.insert(bgr.end(), {c.peBlue, c.peGreen, c.peRed});
    }
    return bgr;
  }
};

// Random colours, random indexes: every channel value and every error sign.
inline TIndexedPicture RandomPicture(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  TIndexedPicture picture;
  picture.Width = width;
  picture.Height = height;
  for (auto& c : picture.Colors)
    c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
         static_cast<std::uint8_t>(random()), 0};
  // Some extremes, so that sums clamp at both ends.
  picture.Colors[0] = {0, 0, 0, 0};
  picture.Colors[1] = {255, 255, 255, 0};
  picture.Colors[2] = {255, 0, 128, 0};
  for (int i = 0; i < width * height; ++i) picture.Indexes.push_back(static_cast<std::uint8_t>(random()));
  return picture;
}

// A smooth picture: neighbouring pixels have near colours, as in photographs.
inline TIndexedPicture GradientPicture(int width, int height) {
  TIndexedPicture picture;
  picture.Width = width;
  picture.Height = height;
  for (int i = 0; i < 256; ++i)
    picture.Colors[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                   static_cast<std::uint8_t>(255 - i),
                                                   static_cast<std::uint8_t>((i * 3) & 255), 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.Indexes.push_back(static_cast<std::uint8_t>((x * 255 / std::max(width - 1, 1) + y * 7) & 255));
  return picture;
}

inline constexpr std::uint8_t kUntouched = 0xEE;

// What the per-pixel interface gives: DitherPixel for every pixel of a row in
// the engine's order, AdvanceColumn for pixels whose index is skipIndex, then
// AdvanceRow. Passed-over pixels keep kUntouched.
struct TPerPixelResult {
  std::vector<std::uint8_t> Indexes;
  std::vector<TPaletteEntry> Chosen;
};

inline TPerPixelResult DitherPerPixel(TDitherEngine& engine, const TIndexedPicture& picture,
                                      int skipIndex = -1) {
  TPerPixelResult result;
  const auto size = static_cast<std::size_t>(picture.Width * picture.Height);
  result.Indexes.assign(size, kUntouched);
  result.Chosen.assign(size, TPaletteEntry{});
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = engine.ColumnIndex(); x >= 0 && x < picture.Width; x = engine.ColumnIndex()) {
      if (picture.IndexAt(x, y) == skipIndex) {
        engine.AdvanceColumn();
        continue;
      }
      const TPaletteEntry& c = picture.At(x, y);
      TPaletteEntry& chosen = result.Chosen[static_cast<std::size_t>(y * picture.Width + x)];
      result.Indexes[static_cast<std::size_t>(y * picture.Width + x)] =
          engine.DitherPixel(c.peRed, c.peGreen, c.peBlue, chosen.peRed, chosen.peGreen, chosen.peBlue);
    }
    engine.AdvanceRow();
  }
  return result;
}

}  // namespace pixolo::test
