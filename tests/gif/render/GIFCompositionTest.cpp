// What the painter composes, frame by frame, compared with a straightforward
// compositor written from the GIF89a disposal rules: every combination of
// disposal methods over overlapping frames with transparent pixels, with and
// without transparency, and the painter's own rules for disposal values 4 to 7,
// the first frame cleared each pass, and tiled restoring.
#include <gtest/gtest.h>

#include <array>

#include "tests/gif/render/PainterSupport.h"

namespace pixolo::test {
namespace {

const auto* const kUnit = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

constexpr int kScreen = 6;
constexpr int kClear = 7;  // the transparent index of every frame below

// Four overlapping frames; every third pixel of each is transparent.
std::vector<TFrameLayout> FourFrames(const std::array<int, 4>& disposals) {
  const TRect places[4] = {Bounds(0, 0, 4, 4), Bounds(2, 2, 4, 4), Bounds(1, 3, 3, 2), Bounds(3, 0, 3, 3)};
  std::vector<TFrameLayout> frames;
  for (int i = 0; i < 4; ++i) {
    const TRect r = places[i];
    Bytes pixels(static_cast<std::size_t>(r.Width() * r.Height()));
    for (std::size_t p = 0; p < pixels.size(); ++p)
      pixels[p] = p % 3 == 1 ? kClear : static_cast<std::uint8_t>(i + 1);
    frames.push_back(Frame(r.Left, r.Top, r.Width(), r.Height(), pixels)
                         .WithDisposal(disposals[static_cast<std::size_t>(i)])
                         .WithTransparent(kClear)
                         .WithDelay(1));
  }
  return frames;
}

using Picture = std::vector<TColor>;  // kScreen x kScreen, row by row

// The GIF89a compositor: each frame is drawn over what the previous frames
// left; after it is shown, "restore to background" sets its rectangle to the
// background and "restore to previous" puts back what was there before it.
// transparent = false draws the transparent index as its colour. A frame
// marked not drawn leaves everything as it was (the painter's rule for
// disposal values 4 to 7 while it composes through its buffers).
std::vector<Picture> ReferenceComposition(const TGifLayout& layout, TColor initial, TColor background,
                                          bool transparent, const std::vector<bool>& drawn) {
  Picture canvas(kScreen * kScreen, initial);
  std::vector<Picture> shown;
  for (std::size_t i = 0; i < layout.Frames.size(); ++i) {
    const TFrameLayout& f = layout.Frames[i];
    if (!drawn[i]) {
      // Neither drawn nor shown: the target keeps the previous picture.
      shown.push_back(shown.empty() ? canvas : shown.back());
      continue;
    }
    const Picture before = canvas;
    for (int y = 0; y < f.Height; ++y)
      for (int x = 0; x < f.Width; ++x) {
        const int index = f.Pixels[static_cast<std::size_t>(y * f.Width + x)];
        if (transparent && index == f.Transparent) continue;
        canvas[static_cast<std::size_t>((f.Top + y) * kScreen + f.Left + x)] =
            ColorOf(layout.GlobalColors[static_cast<std::size_t>(index)]);
      }
    shown.push_back(canvas);
    if (f.Disposal == fdRestoreBackground) {
      for (int y = f.Top; y < f.Top + f.Height; ++y)
        for (int x = f.Left; x < f.Left + f.Width; ++x)
          canvas[static_cast<std::size_t>(y * kScreen + x)] = background;
    } else if (f.Disposal == fdRestorePrevious) {
      canvas = before;
    }
  }
  return shown;
}

// The painter's picture after each frame, as OnFrameShown sees its target.
std::vector<Picture> PainterComposition(TGIFImage& gif, TColor initial, TGIFPaintFlags flags) {
  std::vector<Picture> shown;
  gif.OnFrameShown = [&](TObject* sender) {
    const TBitmap& target = static_cast<TGIFPainter*>(sender)->Target().Target();
    Picture picture;
    for (int y = 0; y < kScreen; ++y)
      for (int x = 0; x < kScreen; ++x) picture.push_back(target.PixelColor(x, y));
    shown.push_back(picture);
  };
  auto canvas = FilledBitmap(kScreen, kScreen, initial);
  EXPECT_TRUE(PlayToEnd(gif, canvas->Canvas(), flags));
  return shown;
}

std::string Describe(const Picture& p) {
  std::string out;
  for (int y = 0; y < kScreen; ++y) {
    for (int x = 0; x < kScreen; ++x) {
      char cell[12];
      std::snprintf(cell, sizeof cell, "%06X ",
                    static_cast<unsigned>(p[static_cast<std::size_t>(y * kScreen + x)]));
      out += cell;
    }
    out += "\n";
  }
  return out;
}

void ExpectSameFrames(const std::vector<Picture>& actual, const std::vector<Picture>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    ASSERT_EQ(actual[i], expected[i]) << "frame " << i << "\nactual:\n"
                                      << Describe(actual[i]) << "expected:\n"
                                      << Describe(expected[i]);
}

TEST(Composition, EveryDisposalSequenceMatchesTheGIF89aRules) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  // Background index 5 (yellow); the canvas under the picture is white.
  for (bool transparent : {true, false}) {
    for (int code = 0; code < 4 * 4 * 4; ++code) {
      const std::array<int, 4> disposals{code % 4, code / 4 % 4, code / 16, fdKeep};
      SCOPED_TRACE(testing::Message() << "transparency " << transparent << ", disposals " << disposals[0]
                                      << disposals[1] << disposals[2]);
      const TGifLayout layout{kScreen, kScreen, BasicColors(), 5, FourFrames(disposals)};
      auto gif = MakeGif(layout);
      TGIFPaintFlags flags = Flags({gpThreaded, gpAnimated});
      if (transparent) flags.Include(gpTransparency);
      // With transparency the background is what lay under the picture;
      // without it, the GIF's own background colour.
      const TColor restore = transparent ? clWhite : kYellow;
      const auto expected =
          ReferenceComposition(layout, clWhite, restore, transparent, {true, true, true, true});
      ExpectSameFrames(PainterComposition(*gif, clWhite, flags), expected);
    }
  }
  ASSERT_TRUE(DrainPainters());
}

TEST(Composition, DisposalValuesFourToSevenWithAndWithoutBuffers) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  struct Case {
    std::array<int, 4> disposals;
    std::vector<bool> drawn;
  };
  const Case cases[] = {
      // No frame needs restoring: no buffers, so 4 to 7 are drawn like kept frames.
      {{1, 5, 1, 1}, {true, true, true, true}},
      {{6, 7, 4, 0}, {true, true, true, true}},
      // Buffers in use: such a frame is neither drawn nor shown, nor a
      // restore-previous one after it; the screen keeps the previous picture.
      {{2, 5, 1, 1}, {true, false, true, true}},
      {{2, 5, 3, 1}, {true, false, false, true}},
      {{3, 4, 3, 1}, {true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.disposals[0] << c.disposals[1] << c.disposals[2] << c.disposals[3]);
    const TGifLayout layout{kScreen, kScreen, BasicColors(), 5, FourFrames(c.disposals)};
    auto gif = MakeGif(layout);
    const auto actual = PainterComposition(*gif, clWhite, Flags({gpThreaded, gpAnimated, gpTransparency}));
    ExpectSameFrames(actual, ReferenceComposition(layout, clWhite, clWhite, true, c.drawn));
  }
  ASSERT_TRUE(DrainPainters());
}

TEST(Composition, ClearEachPassResetsTheFirstFramesAreaEveryPass) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  // Frame 0: 2 x 2 at the corner with one transparent pixel; frame 1 covers all in blue.
  const TGifLayout layout{kScreen,
                          kScreen,
                          BasicColors(),
                          2,
                          {Frame(0, 0, 2, 2, Bytes{1, kClear, 1, 1}).WithTransparent(kClear).WithLoop(2),
                           Frame(0, 0, kScreen, kScreen, Solid(kScreen, kScreen, 3))}};
  for (bool transparent : {true, false}) {
    auto gif = MakeGif(layout);
    std::vector<TColor> cornerPixel;
    gif->OnFrameShown = [&](TObject* sender) {
      const TBitmap& target = static_cast<TGIFPainter*>(sender)->Target().Target();
      cornerPixel.push_back(target.PixelColor(1, 0));
      cornerPixel.push_back(target.PixelColor(3, 3));
    };
    auto canvas = FilledBitmap(kScreen, kScreen, clWhite);
    TGIFPaintFlags flags = Flags({gpThreaded, gpAnimated, gpRepeat, gpClearEachPass});
    if (transparent) flags.Include(gpTransparency);
    ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), flags));
    // Transparent: the reset shows what was under the picture (white), so
    // frame 1's blue no longer shows through in the second pass. Without
    // transparency frame 0 is opaque (its index 7 is magenta).
    const TColor through = transparent ? clWhite : RGB(255, 0, 255);
    EXPECT_EQ(cornerPixel,
              (std::vector<TColor>{through, clWhite, kBlue, kBlue, through, kBlue, kBlue, kBlue}));
  }
  ASSERT_TRUE(DrainPainters());
}

TEST(Composition, TiledRestoreCoversEveryTile) {
  ScopedPainterClock clock(std::make_shared<TFakeClock>());
  // A 3 x 3 picture tiled over 7 x 5: frame 0 (red, restore to background) at (1, 1).
  const TGifLayout layout{3,
                          3,
                          BasicColors(),
                          2,
                          {Frame(1, 1, 2, 2, Solid(2, 2, 1)).WithDisposal(fdRestoreBackground),
                           Frame(0, 0, 1, 1, Solid(1, 1, 3))}};
  auto gif = MakeGif(layout);
  std::vector<std::vector<TColor>> shown;
  gif->OnFrameShown = [&](TObject* sender) {
    const TBitmap& target = static_cast<TGIFPainter*>(sender)->Target().Target();
    std::vector<TColor> pixels;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) pixels.push_back(target.PixelColor(x, y));
    shown.push_back(pixels);
  };
  auto canvas = FilledBitmap(7, 5, clWhite);
  ASSERT_TRUE(PlayToEnd(*gif, canvas->Canvas(), Flags({gpThreaded, gpAnimated, gpTiled})));
  ASSERT_EQ(shown.size(), 2u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool red = x % 3 >= 1 && y % 3 >= 1;
      EXPECT_EQ(shown[0][static_cast<std::size_t>(y * 7 + x)], red ? clRed : clWhite) << x << "," << y;
      // Restored to the GIF's background colour (green) in every tile.
      const TColor second = (x % 3 == 0 && y % 3 == 0) ? kBlue : (red ? kGreen : clWhite);
      EXPECT_EQ(shown[1][static_cast<std::size_t>(y * 7 + x)], second) << x << "," << y;
    }
  ASSERT_TRUE(DrainPainters());
}

TEST(Composition, BackgroundColourResolution) {
  struct Case {
    TColor paintBackground;
    bool globalColors;
    TColor expected;
  };
  const Case cases[] = {{clNone, true, kBlue},     // the GIF's background index 3
                        {clNone, false, clWhite},  // the window colour
                        {RGB(1, 2, 3), true, RGB(1, 2, 3)},
                        {clWindowText, true, clBlack}};  // system colours resolved
  for (const Case& c : cases) {
    TFrameLayout frame = Frame(0, 0, 1, 1, Solid(1, 1, 1));
    if (!c.globalColors) frame = frame.WithLocalColors(BasicColors());
    auto gif = MakeGif({1, 1, c.globalColors ? BasicColors() : std::vector<TRgb>{}, 3, {frame}});
    gif->PaintBackground = c.paintBackground;
    EXPECT_EQ(TGIFPainter::ResolveBackgroundColor(*gif), c.expected);
  }
}

}  // namespace
}  // namespace pixolo::test
