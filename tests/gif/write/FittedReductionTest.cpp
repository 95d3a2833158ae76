// The fitted reduction against independent references: the colours a picture
// has, a dominant colour, transparency through to the GIF frame, and
// libimagequant's quality on pictures made here.
#include <gtest/gtest.h>
#include <libimagequant.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "gif/PixoloGIF.h"
#include "gif/write/FittedReduction.h"
#include "tests/gif/write/TruePictures.h"
#include "toolkit/Metafile.h"

namespace pixolo {
namespace {

using test::PixelOf;
using test::TRgb;

// The scan line holds one palette index per pixel, so this only works on an 8-bit bitmap whose
// indexes lie inside its colour table.
TRgb Shown(const TBitmap& reduced, int x, int y) {
  const TPaletteEntry& e = reduced.ColorTable()[reduced.ScanLine(y)[x]];
  return {e.peRed, e.peGreen, e.peBlue};
}

// Peak signal-to-noise ratio in decibels, averaged over the three channels of every pixel. A mean
// squared error of 1 gives about 48.1 dB, and a higher value means a closer picture.
double Psnr(const TBitmap& source, const std::function<TRgb(int, int)>& shown) {
  double squares = 0;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const TRgb a = PixelOf(source, x, y), b = shown(x, y);
      const double dr = a.Red - b.Red, dg = a.Green - b.Green, db = a.Blue - b.Blue;
      squares += dr * dr + dg * dg + db * db;
    }
  const double mse = squares / (3.0 * source.Width() * source.Height());
  // Equal pictures have no error to divide by, so they get a fixed 99 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// libimagequant with its defaults and full dithering, as pngquant runs it.
double LibimagequantPsnr(const TBitmap& source, int colours) {
  const int w = source.Width(), h = source.Height();
  std::vector<std::uint8_t> rgba(4 * static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TRgb c = PixelOf(source, x, y);
      std::uint8_t* p = rgba.data() + 4 * (static_cast<std::size_t>(y) * w + x);
      // Alpha is 255 everywhere, so no palette entry goes to transparency and the whole colour
      // budget is spent on the same opaque pixels the reduction sees.
      p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
    }
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, colours);
  // The image reads its rows from rgba without copying them, so the vector must stay alive and
  // unchanged until the image is destroyed. Gamma 0 selects the library's default.
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
  liq_result* result = nullptr;
  EXPECT_EQ(liq_image_quantize(image, attr, &result), LIQ_OK);
  liq_set_dithering_level(result, 1.0f);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(w) * h);
  liq_write_remapped_image(result, image, indexes.data(), indexes.size());
  // Fetched after remapping, because remapping may still adjust the palette and the indexes belong
  // to the final one. The palette is owned by result, so the PSNR is computed before result is
  // destroyed.
  const liq_palette* palette = liq_get_palette(result);
  const double psnr = Psnr(source, [&](int x, int y) {
    const liq_color& c = palette->entries[indexes[static_cast<std::size_t>(y) * w + x]];
    return TRgb{c.r, c.g, c.b};
  });
  liq_result_destroy(result);
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  return psnr;
}

TEST(FittedReduction, APictureOfFewColoursKeepsThemExactly) {
  const struct {
    int Colours;
    int Limit;
  } cases[] = {{1, 256}, {37, 256}, {256, 256}, {16, 16}};
  for (const auto& c : cases) {
    std::mt19937 random(static_cast<unsigned>(c.Colours));
    std::vector<TRgb> colours;
    // Green is the loop index, which makes the colours distinct whatever the random red and blue
    // are; the table size can then be compared with the count exactly.
    for (int i = 0; i < c.Colours; ++i)
      colours.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(i),
                         static_cast<std::uint8_t>(random())});
    // Every colour really occurs: with y from 0 to 6 and x up to 96, x * 7 + y * 13 takes each
    // value from 78 to 672, more than 256 in a row.
    const auto source = test::TrueColourBitmap(97, 61, [&](int x, int y) {
      return colours[static_cast<std::size_t>((x * 7 + y * 13) % c.Colours)];
    });
    // Error diffusion is asked for on purpose: with every colour in the table there is no error to
    // spread, so dithering must not alter a single pixel.
    const auto reduced = ReduceToFittedPalette(*source, c.Limit, TPaletteDither::pdDiffuse);
    ASSERT_EQ(reduced->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(static_cast<int>(reduced->ColorTable().size()), c.Colours);
    for (int y = 0; y < source->Height(); ++y)
      for (int x = 0; x < source->Width(); ++x)
        ASSERT_EQ(Shown(*reduced, x, y), PixelOf(*source, x, y))
            << c.Colours << " colours at " << x << "," << y;
  }
}

TEST(FittedReduction, ADominantColourIsKeptExactly) {
  // A photograph under a wall of one colour that no cell's centre has.
  const TRgb wall{117, 141, 163};
  const auto photo = test::PhotoBitmap(240, 160, 9);
  const auto source =
      test::TrueColourBitmap(240, 160, [&](int x, int y) { return x < 110 ? wall : PixelOf(*photo, x, y); });
  // With diffusion the photograph's error must not leak over the border at x = 110 into the wall,
  // which covers 110 of the 240 columns.
  for (const TPaletteDither dither : {TPaletteDither::pdDiffuse, TPaletteDither::pdNearest}) {
    const auto reduced = ReduceToFittedPalette(*source, 256, dither);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 110; ++x) ASSERT_EQ(Shown(*reduced, x, y), wall) << x << "," << y;
  }
}

TEST(FittedReduction, IsWithinATenthOfADecibelOfLibimagequant) {
  // Real-looking pictures made here: landscapes of sky, sun and textured
  // hills with sensor noise, at the sizes of thumbnails and small photographs.
  const struct {
    int Width, Height;
    unsigned Seed;
    int Colours;
  } cases[] = {{160, 120, 1, 256}, {100, 75, 2, 256}, {312, 220, 3, 256}, {200, 150, 4, 64}};
  for (const auto& c : cases) {
    const auto source = test::PhotoBitmap(c.Width, c.Height, c.Seed);
    // The reference is dithered and computed once per picture; both of our dither modes are
    // measured against that same number.
    const double theirs = LibimagequantPsnr(*source, c.Colours);
    for (const TPaletteDither dither : {TPaletteDither::pdDiffuse, TPaletteDither::pdNearest}) {
      const auto reduced = ReduceToFittedPalette(*source, c.Colours, dither);
      const double ours = Psnr(*source, [&](int x, int y) { return Shown(*reduced, x, y); });
      // Only a lower bound, so doing better passes. A tenth of a decibel allows a mean squared
      // error about 2.3 percent above the reference.
      EXPECT_GE(ours, theirs - 0.1) << c.Width << "x" << c.Height << ", " << c.Colours << " colours, "
                                    << static_cast<int>(dither);
    }
  }
}

TEST(FittedReduction, TransparentPixelsStayTransparentAndTakeOneEntry) {
  // A photograph with a transparent disc, as a PNG with alpha opens.
  const int w = 120, h = 90;
  auto source = test::PhotoBitmap(w, h, 6);
  auto mask = std::make_unique<TBitmap>(w, h, TPixelFormat::pf1bit);
  // Radius 30 around (60, 45), with the rim excluded: (89, 45) is inside, (90, 45) is not.
  const auto inDisc = [](int x, int y) { return (x - 60) * (x - 60) + (y - 45) * (y - 45) < 30 * 30; };
  // Mask rows are one bit per pixel with the leftmost pixel in the high bit: x = 59 sets 0x10 in
  // byte 7.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inDisc(x, y)) mask->ScanLine(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  source->SetTransparencyMask(std::move(mask));

  const auto reduced = ReduceToFittedPalette(*source, 256, TPaletteDither::pdDiffuse);
  // The limit of 256 counts the transparent entry too, so at most 255 colours may come back for a
  // masked source.
  EXPECT_LE(reduced->ColorTable().size(), 255u) << "one entry is left for the transparent pixels";
  ASSERT_TRUE(reduced->Transparent());

  TGIFImage gif;
  TGIFSubImage& frame = *gif.FrameList().FrameAt(gif.AddFrame(*reduced));
  ASSERT_TRUE(frame.IsTransparent());
  ASSERT_NE(frame.GraphicControl(), nullptr);
  const std::uint8_t transparent = frame.GraphicControl()->TransparentIndex();
  std::set<std::uint8_t> opaqueIndexes;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t index = frame.PixelAt(x, y);
      // Checked in both directions: each pixel in the disc has the transparent index, and no
      // opaque pixel shares it.
      ASSERT_EQ(index == transparent, inDisc(x, y)) << x << "," << y;
      if (!inDisc(x, y)) {
        opaqueIndexes.insert(index);
        // The frame shows exactly what the reduction chose.
        const TColor shown = frame.EffectiveColorMap().ColorAt(index);
        const TRgb chosen = Shown(*reduced, x, y);
        ASSERT_EQ(shown, RGB(chosen.Red, chosen.Green, chosen.Blue)) << x << "," << y;
      }
    }
  // Guards against a reduction that collapses the photograph to a few colours, which the checks
  // above would accept because they compare the frame only with the reduction itself.
  EXPECT_GT(opaqueIndexes.size(), 100u);
}

TEST(FittedReduction, PicturesAreTakenAsBitmapsWithTheirTransparency) {
  TBitmap bitmap(8, 8, TPixelFormat::pf24bit);
  EXPECT_EQ(&TPictureBitmap(bitmap).Bitmap(), &bitmap) << "a bitmap is taken as it is, not copied";

  // A metafile is drawn, transparent where it paints nothing.
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                          R"(<rect x="0" y="0" width="10" height="10" fill="#3060c0"/></svg>)";
  TMetafile metafile;
  // The stream is given a view of the string's bytes, so svg has to outlive it.
  TCustomMemoryStream stream(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
  metafile.LoadFromStream(stream);
  const TPictureBitmap taken(metafile);
  const TBitmap& drawn = taken.Bitmap();
  ASSERT_EQ(drawn.Width(), 20);
  ASSERT_TRUE(drawn.Transparent());
  const TBitmap* mask = drawn.TransparencyMask();
  ASSERT_NE(mask, nullptr);
  // Row 5 crosses the rectangle, which fills columns 0 to 9; the mask must be clear there and set
  // for columns 10 to 19.
  for (int x = 0; x < 20; ++x) {
    const bool transparent = ((mask->ScanLine(5)[x / 8] >> (7 - x % 8)) & 1) != 0;
    EXPECT_EQ(transparent, x >= 10) << x;
  }
  EXPECT_EQ(PixelOf(drawn, 3, 3), (TRgb{0x30, 0x60, 0xc0}));
}

}  // namespace
}  // namespace pixolo
