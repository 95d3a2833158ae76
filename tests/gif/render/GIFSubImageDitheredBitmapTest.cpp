// The frame build for palette displays: compared with the build's steps done
// pixel by pixel through the engine's per-pixel interface (serpentine rows,
// the mask cursor walking with them, transparent pixels passed over), and its
// colour table, fill index and choice by the display.
#include <gtest/gtest.h>

#include <random>

#include "gif/model/GIFUnitState.h"
#include "gif/render/ColorLookup.h"
#include "gif/render/FloydSteinbergDitherer.h"
#include "tests/gif/render/PainterSupport.h"
#include "toolkit/Screen.h"

namespace pixolo::test {
namespace {

// Checks frames dithered onto the 6 x 6 x 6 colour cube by working out each result a second way.
// ReferenceBuild walks a frame with the per-pixel ditherer and returns index rows and mask rows,
// which the first test compares with what RenderedBitmap and MaskHandle give. The other tests use
// cube indexes worked out by hand, drawing on a canvas and a posed display depth. The environment
// registered here keeps the GIF unit started for the run, and ScopedDisplay restarts it around its
// own scope.
const auto* const kUnit = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

struct Dithered {
  std::vector<Bytes> rows;
  std::vector<Bytes> mask;  // (width + 7) / 8 bytes a row
  bool anyTransparent = false;
};

// The build as its steps read, one pixel at a time.
Dithered ReferenceBuild(const TFrameLayout& frame, const std::vector<TRgb>& colors, std::uint8_t fill) {
  const int w = frame.Width, h = frame.Height;
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer engine(w, lookup);
  const bool makeMask = frame.Transparent >= 0;
  Dithered out;
  for (int y = 0; y < h; ++y) {
    // Transparent pixels are not written below, so the fill set here is what remains under them.
    Bytes row(static_cast<std::size_t>(w), makeMask ? fill : 0);
    Bytes maskRow(static_cast<std::size_t>((w + 7) / 8), 0);
    int byte = 0;
    int bit = 0x80;
    // A row walked from the right starts at the mask bit of its last pixel. Width 9 gives byte 1
    // and 1 << 7 = 0x80, as pixel 8 is the first of its byte; width 8 gives byte 0 and 1 << 0 =
    // 0x01, the outer & 7 turning a shift by 8 into none.
    if (engine.ScanDirection() < 0) {
      byte = (w + 7) / 8 - 1;
      bit = 1 << ((8 - (w & 7)) & 7);
    }
    // The column leaves the row at w when walking right and at -1 when walking left, so both ends
    // are tested. DitherPixel has to move the column on by itself, as only the transparent branch
    // calls AdvanceColumn.
    while (engine.ColumnIndex() >= 0 && engine.ColumnIndex() < w) {
      const int x = engine.ColumnIndex();
      const int c = frame.Pixels[static_cast<std::size_t>(y * w + x)];
      if (makeMask && c == frame.Transparent) {
        maskRow[static_cast<std::size_t>(byte)] |= static_cast<std::uint8_t>(bit);
        out.anyTransparent = true;
        engine.AdvanceColumn();
      } else {
        const TRgb rgb =
            c < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(c)] : TRgb{0, 0, 0};
        std::uint8_t r, g, b;
        row[static_cast<std::size_t>(x)] = engine.DitherPixel(rgb[0], rgb[1], rgb[2], r, g, b);
      }
      // The mask cursor moves for opaque pixels too, or it would fall behind the column. Right of
      // 0x01 comes 0x80 of the next byte; left of 0x80 comes 0x01 of the one before.
      if (engine.ScanDirection() > 0) {
        bit >>= 1;
        if (bit == 0) bit = 0x80, ++byte;
      } else {
        bit <<= 1;
        if (bit == 0x100) bit = 0x01, --byte;
      }
    }
    // Comes after the row's last pixel, because the cursor's start and its steps must see one
    // direction for the whole row.
    engine.AdvanceRow();
    out.rows.push_back(row);
    out.mask.push_back(maskRow);
  }
  return out;
}

std::uint8_t CubeIndexOf(const TRgb& rgb) {
  TNetscapeColorLookup lookup;
  std::uint8_t r, g, b;
  return lookup.NearestIndex(rgb[0], rgb[1], rgb[2], r, g, b);
}

TEST(DitheredBitmap, FollowsThePerPixelStepsExactly) {
  std::mt19937 random(11);
  // The widths lie on both sides of the mask's byte ends: 7 leaves one bit unused, 8 none, 9
  // seven.
  for (int width : {1, 2, 7, 8, 9, 16, 17, 33, 64}) {
    for (int transparent : {-1, 3}) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", transparent " << transparent);
      const int height = 1 + static_cast<int>(random() % 9);
      std::vector<TRgb> colors(40);  // indexes 40 .. 47 stand for black
      for (auto& rgb : colors)
        rgb = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
               static_cast<std::uint8_t>(random())};
      Bytes pixels(static_cast<std::size_t>(width * height));
      for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % 6 == 0 ? 3 : random() % 48);
      TFrameLayout frame = Frame(0, 0, width, height, pixels);
      if (transparent >= 0) frame = frame.WithTransparent(transparent);
      auto gif = MakeGif({width, height, colors, 0, {frame}});
      gif->PaintFlags.Exclude(gpPaletteDisplayOnly);  // the cube on any display
      ASSERT_TRUE(gif->UsesCubeDither());
      TGIFSubImage& built = *gif->FrameList().FrameAt(0);
      // GIF colour tables have a power of two entries, so the 40 colours are padded to 64 and
      // indexes 40 to 47 read black.
      std::vector<TRgb> table(colors);
      table.resize(64, TRgb{0, 0, 0});
      const Dithered expected =
          ReferenceBuild(frame, table, transparent >= 0 ? CubeIndexOf(colors[3]) : std::uint8_t{0});
      TBitmap* bitmap = built.RenderedBitmap();
      ASSERT_NE(bitmap, nullptr);
      for (int y = 0; y < height; ++y)
        ASSERT_EQ(Bytes(bitmap->ScanLine(y), bitmap->ScanLine(y) + width),
                  expected.rows[static_cast<std::size_t>(y)])
            << "row " << y;
      // A declared transparent index is not enough for a mask: a frame in which no pixel uses it
      // must have none.
      ASSERT_EQ(built.MaskHandle() != nullptr, expected.anyTransparent);
      if (expected.anyTransparent)
        for (int y = 0; y < height; ++y) {
          // Whole bytes are compared, so the unused bits after the last pixel must be zero too.
          const std::uint8_t* maskRow = built.MaskHandle()->ScanLine(y);
          ASSERT_EQ(Bytes(maskRow, maskRow + (width + 7) / 8), expected.mask[static_cast<std::size_t>(y)])
              << "mask row " << y;
        }
    }
  }
}

TEST(DitheredBitmap, CubeColoursTableAndExactCubeFrames) {
  // A frame of cube colours only dithers to exactly those, with no error.
  std::vector<TRgb> colors;
  // A cube index is 36 x red step + 6 x green step + blue step, each step worth 51: 100 = 2 x 36 +
  // 4 x 6 + 4 is (102, 204, 204).
  for (int i : {0, 1, 36, 100, 215})
    colors.push_back({static_cast<std::uint8_t>(51 * (i / 36)), static_cast<std::uint8_t>(51 * (i / 6 % 6)),
                      static_cast<std::uint8_t>(51 * (i % 6))});
  Bytes pixels;
  for (int i = 0; i < 40; ++i) pixels.push_back(static_cast<std::uint8_t>(i * 7 % 5));
  auto gif = MakeGif({8, 5, colors, 0, {Frame(0, 0, 8, 5, pixels)}});
  gif->PaintFlags.Exclude(gpPaletteDisplayOnly);
  TBitmap* bitmap = gif->FrameList().FrameAt(0)->RenderedBitmap();
  ASSERT_NE(bitmap, nullptr);
  const int cube[5] = {0, 1, 36, 100, 215};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(bitmap->ScanLine(y)[x], cube[pixels[static_cast<std::size_t>(y * 8 + x)]]);
  ASSERT_EQ(bitmap->ColorTable().size(), 256u);
  EXPECT_EQ(bitmap->ColorTable()[215], (TPaletteEntry{255, 255, 255, 0}));
  EXPECT_EQ(bitmap->ColorTable()[43], (TPaletteEntry{51, 51, 51, 0}));
  EXPECT_EQ(bitmap->ColorTable()[216], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(bitmap->ColorTable()[255], (TPaletteEntry{0, 0, 0, 0}));
}

TEST(DitheredBitmap, FillUnderTransparentPixelsIsTheCubeColourOfTheTransparentOne) {
  // Transparent index 2 is (200, 30, 90); the cube's lookup answers steps
  // (3, 0, 1): index 109, (153, 0, 51).
  auto gif = MakeGif({3,
                      1,
                      {{0, 0, 0}, {255, 255, 255}, {200, 30, 90}, {9, 9, 9}},
                      0,
                      {Frame(0, 0, 3, 1, Bytes{1, 2, 0}).WithTransparent(2)}});
  gif->PaintFlags.Exclude(gpPaletteDisplayOnly);
  TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
  TBitmap* bitmap = frame.RenderedBitmap();
  // The expected answer follows the lookup's own rule, not the smallest distance: 200 is nearer to
  // 204, step 4, than to 153, step 3.
  EXPECT_EQ(bitmap->ScanLine(0)[1], 109);
  EXPECT_EQ(frame.MaskHandle()->ScanLine(0)[0], 0x40);
  // Drawn with the mask, the canvas shows through; without it, the fill colour.
  auto masked = FilledBitmap(3, 1, kGreen);
  frame.DrawFrame(masked->Canvas(), Rect(0, 0, 3, 1), true, false);
  EXPECT_EQ(masked->PixelColor(1, 0), kGreen);
  auto plain = FilledBitmap(3, 1, kGreen);
  frame.DrawFrame(plain->Canvas(), Rect(0, 0, 3, 1), false, false);
  EXPECT_EQ(plain->PixelColor(1, 0), RGB(153, 0, 51));
}

// Poses as a display of the given depth for the unit's start.
class ScopedDisplay {
 public:
  // The depth is set before the restart so that the unit starts up with it; the end comes first
  // because the environment has already started the unit.
  explicit ScopedDisplay(int bitsPerPixel) {
    SetScreenBitsPerPixel(bitsPerPixel);
    GIFUnitEnd();
    GIFUnitStart();
  }
  // Leaves the unit started again, as the environment ends it once more after the last test.
  ~ScopedDisplay() {
    SetScreenBitsPerPixel(0);
    GIFUnitEnd();
    GIFUnitStart();
  }
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;
};

TEST(DitheredBitmap, DefaultFlagsDitherExactlyOnPaletteDisplays) {
  const TGifLayout layout{4, 1, {{10, 20, 30}, {250, 120, 5}}, 0, {Frame(0, 0, 4, 1, Bytes{0, 1, 1, 0})}};
  for (int depth : {8, 32}) {
    ScopedDisplay display(depth);
    ASSERT_EQ(PaletteDisplay(), depth == 8);
    // Made after display and so destroyed before it, which keeps the GIF's whole life between one
    // start and end of the unit.
    auto gif = MakeGif(layout);
    EXPECT_EQ(gif->UsesCubeDither(), depth == 8);
    TBitmap* bitmap = gif->FrameList().FrameAt(0)->RenderedBitmap();
    ASSERT_NE(bitmap, nullptr);
    if (depth == 8) {
      EXPECT_EQ(bitmap->ColorTable()[1], (TPaletteEntry{0, 0, 51, 0}));  // the cube
      EXPECT_EQ(gif->GetPalette()->Count(), 216);
    } else {
      EXPECT_EQ(bitmap->ScanLine(0)[1], 1);  // the indexes as they stand
      EXPECT_EQ(bitmap->ColorTable()[1], (TPaletteEntry{250, 120, 5, 0}));
    }
    // Drawn on an 8-bit picture of the display's depth as well as on 32 bits.
    auto canvas = FilledBitmap(4, 1, clWhite);
    gif->Draw(canvas->Canvas(), Rect(0, 0, 4, 1));
    EXPECT_EQ(canvas->PixelColor(1, 0), depth == 8 ? RGB(255, 102, 0) : RGB(250, 120, 5));
  }
}

}  // namespace
}  // namespace pixolo::test
