/*
 * Draws small bitmaps onto each other through TCanvas and compares the resulting pixels with
 * values worked out by hand. The tests cover how stretching picks source pixels, clipping, raster
 * operations, conversion between pixel formats, masks, transparency and palettes, and then
 * filling, single pixels and StretchDraw. Many targets are fresh bitmaps, which read as black, so
 * black in an expected row often marks a pixel that must not be drawn. Text and background colours
 * are canvas state that conversions to and from 1 bit depend on, so they have to be set before the
 * copy.
 */
#include <gtest/gtest.h>

#include "tests/support/BitmapHelpers.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

namespace pixolo {
namespace {

using test::Colors;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::MakeBitmap;
using test::Row;

// Four different values, so each result pixel shows which source pixel it came from.
constexpr TColor A = 0x0000AA, B = 0x00BB00, C = 0xCC0000, D = 0x111111;

TEST(Canvas, StretchTakesTheSourcePixelUnderEachCentre) {
  // Destination pixel i of dw takes source floor((2i + 1) * sw / (2 dw)).
  auto three = MakeBitmap(TPixelFormat::pf32bit, 3, 1, {A, B, C});
  TBitmap seven(7, 1, TPixelFormat::pf32bit);
  // By the formula above, i = 1 gives 9 / 14 = 0, i = 2 gives 15 / 14 = 1 and i = 5 gives 33 / 14
  // = 2, hence two, three and two copies.
  seven.Canvas().StretchBlt(Rect(0, 0, 7, 1), *three, Rect(0, 0, 3, 1), cmSrcCopy);
  EXPECT_EQ(Row(seven, 0), (std::vector<TColor>{A, A, B, B, B, C, C}));

  TBitmap back(3, 1, TPixelFormat::pf32bit);
  back.Canvas().StretchBlt(Rect(0, 0, 3, 1), seven, Rect(0, 0, 7, 1), cmSrcCopy);  // takes 1, 3, 5
  EXPECT_EQ(Row(back, 0), (std::vector<TColor>{A, B, C}));

  // The same mapping vertically, and for other formats (the generic path).
  auto column = MakeBitmap(TPixelFormat::pf8bit, 1, 3, {kRed, kGreen, kBlue});
  TBitmap tall(1, 7, TPixelFormat::pf24bit);
  tall.Canvas().StretchBlt(Rect(0, 0, 1, 7), *column, Rect(0, 0, 1, 3), cmSrcCopy);
  EXPECT_EQ(Colors(tall), (std::vector<TColor>{kRed, kRed, kGreen, kGreen, kGreen, kBlue, kBlue}));
}

TEST(Canvas, ClippingKeepsTheMappingOfTheWholeRectangles) {
  auto four = MakeBitmap(TPixelFormat::pf32bit, 4, 1, {A, B, C, D});
  // Doubled into x = -2 .. 6 on a 5-pixel target: the visible part starts with source pixel 1.
  TBitmap target(5, 1, TPixelFormat::pf32bit);
  // Target x 0 is the third pixel of the 8-wide rectangle, so it takes 5 * 4 / 16 = 1, which is B.
  // Clipping the rectangle first and then scaling four pixels into what is left would shift the
  // colours.
  target.Canvas().StretchBlt(Rect(-2, 0, 6, 1), *four, Rect(0, 0, 4, 1), cmSrcCopy);
  EXPECT_EQ(Row(target, 0), (std::vector<TColor>{B, B, C, C, D}));
  // A source rectangle reaching past the source leaves those target pixels alone.
  TBitmap partial(4, 1, TPixelFormat::pf32bit);
  // The copy is one to one from source x 2, so target pixels 2 and 3 would need source pixels 4
  // and 5, which do not exist.
  partial.Canvas().StretchBlt(Rect(0, 0, 4, 1), *four, Rect(2, 0, 6, 1), cmSrcCopy);
  EXPECT_EQ(Row(partial, 0), (std::vector<TColor>{C, D, clBlack, clBlack}));
  // Empty or inverted rectangles draw nothing.
  TBitmap untouched(2, 1, TPixelFormat::pf32bit);
  // Right is less than left here; the result must be nothing at all, not a mirrored copy.
  untouched.Canvas().StretchBlt(Rect(2, 0, 0, 1), *four, Rect(0, 0, 4, 1), cmSrcCopy);
  untouched.Canvas().StretchBlt(Rect(0, 0, 2, 1), *four, Rect(0, 0, 0, 1), cmSrcCopy);
  EXPECT_EQ(Row(untouched, 0), (std::vector<TColor>{clBlack, clBlack}));
}

// Bitwise results are worked out on whole colours: 0x0F0FF0 with 0x3C3C3C gives 0x0C0C30 for AND,
// 0x3F3FFC for OR and 0x3333CC for XOR. The inverted source is cut to 24 bits because ~ also sets
// the top byte.
TEST(Canvas, RasterOperationsCombineColours) {
  const TColor src = 0x0F0FF0, dst = 0x3C3C3C;
  const struct {
    TCopyMode rop;
    TColor expected;
  } cases[] = {{cmSrcCopy, src},         {cmSrcAnd, src & dst},           {cmSrcPaint, src | dst},
               {cmSrcInvert, src ^ dst}, {cmNotSrcCopy, ~src & 0xFFFFFF}, {cmBlackness, clBlack},
               {cmWhiteness, clWhite}};
  for (const auto format : {TPixelFormat::pf32bit, TPixelFormat::pf24bit}) {
    auto source = MakeBitmap(format, 1, 1, {src});
    for (const auto& c : cases) {
      // The second pixel lies outside the drawn rectangle and must keep dst.
      auto target = MakeBitmap(TPixelFormat::pf32bit, 2, 1, {dst, dst});
      target->Canvas().StretchBlt(Rect(0, 0, 1, 1), *source, Rect(0, 0, 1, 1), c.rop);
      EXPECT_EQ(Row(*target, 0), (std::vector<TColor>{c.expected, dst})) << std::hex << c.rop;
      // An XOR of two 0xFF bytes, or blackness, would leave 0 here if the operation simply ran
      // over all four bytes.
      EXPECT_EQ(target->ScanLine(0)[3], 0xFF);  // X stays 0xFF
    }
  }
}

TEST(Canvas, RasterOperationsOnPaletteTargetsCombineIndexes) {
  TBitmap target(1, 1, TPixelFormat::pf8bit);
  TBitmap source(1, 1, TPixelFormat::pf8bit);
  // Writes the index directly, so no colour matching comes between the value and the operation.
  source.ScanLine(0)[0] = 0x0F;
  target.ScanLine(0)[0] = 0x3C;
  // 0x0F ^ 0x3C is 0x33 and, below, ~0x0F is 0xF0 in one byte. The numbers combined are the
  // indexes, whatever colours they stand for.
  target.Canvas().StretchBlt(Rect(0, 0, 1, 1), source, Rect(0, 0, 1, 1), cmSrcInvert);
  EXPECT_EQ(target.ScanLine(0)[0], 0x33);
  target.Canvas().StretchBlt(Rect(0, 0, 1, 1), source, Rect(0, 0, 1, 1), cmNotSrcCopy);
  EXPECT_EQ(target.ScanLine(0)[0], 0xF0);
}

TEST(Canvas, MonochromeExpandsThroughTextAndBackgroundColours) {
  TBitmap mono(3, 1, TPixelFormat::pf1bit);
  mono.ScanLine(0)[0] = 0x40;  // 0 1 0
  for (const auto format : {TPixelFormat::pf32bit, TPixelFormat::pf16bit, TPixelFormat::pf8bit}) {
    TBitmap target(3, 1, format);
    // A 0 bit takes the text colour and a 1 bit the background colour, so 0 1 0 becomes red, blue,
    // red.
    target.Canvas().SetTextColor(kRed);
    target.Canvas().SetBackgroundColor(kBlue);
    target.Canvas().StretchBlt(Rect(0, 0, 3, 1), mono, Rect(0, 0, 3, 1), cmSrcCopy);
    EXPECT_EQ(Row(target, 0), (std::vector<TColor>{kRed, kBlue, kRed})) << static_cast<int>(format);
  }
  // Monochrome onto monochrome copies the bits, whatever the colours.
  TBitmap bits(3, 1, TPixelFormat::pf1bit);
  bits.Canvas().SetTextColor(kRed);
  bits.Canvas().StretchBlt(Rect(0, 0, 3, 1), mono, Rect(0, 0, 3, 1), cmNotSrcCopy);
  // The inverse of 0 1 0 is 1 0 1, or 0xA0. The mask 0xE0 leaves out the five bits beyond the
  // 3-pixel width.
  EXPECT_EQ(bits.ScanLine(0)[0] & 0xE0, 0xA0);
}

TEST(Canvas, ColourOntoMonochromeMarksTheBackgroundColour) {
  auto colour = MakeBitmap(TPixelFormat::pf24bit, 4, 1, {kGreen, clWhite, kGreen, clBlack});
  TBitmap mono(4, 1, TPixelFormat::pf1bit);
  // Pixels equal to this colour become 1 and the others 0. White becomes 0 as well, so the choice
  // depends on equality and not on brightness: green, white, green, black gives 1 0 1 0.
  mono.Canvas().SetBackgroundColor(kGreen);
  mono.Canvas().StretchBlt(Rect(0, 0, 4, 1), *colour, Rect(0, 0, 4, 1), cmSrcCopy);
  EXPECT_EQ(mono.ScanLine(0)[0] & 0xF0, 0xA0);
}

TEST(Canvas, MaskBltKeepsTheDestinationWhereTheMaskIsOne) {
  auto source = MakeBitmap(TPixelFormat::pf8bit, 3, 2, {kRed, kRed, kRed, kBlue, kBlue, kBlue});
  // Mask rows (word aligned): 0 1 0 / 1 0 1.
  const std::uint8_t maskBits[] = {0x40, 0x00, 0xA0, 0x00};
  auto mask = CreateMonoBitmap(3, 2, maskBits, 2);
  auto target = MakeBitmap(TPixelFormat::pf32bit, 4, 2,
                           {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen});
  // The 3 by 2 source lands at x 1 to 3. In the top row the mask 0 1 0 draws red at x 1 and 3 and
  // keeps green at x 2; in the bottom row 1 0 1 lets only x 2 turn blue. Column 0 lies outside the
  // rectangle.
  target->Canvas().MaskBlt(Rect(1, 0, 4, 2), *source, {0, 0}, *mask, {0, 0});
  EXPECT_EQ(Colors(*target),
            (std::vector<TColor>{kGreen, kRed, kGreen, kRed, kGreen, kGreen, kBlue, kGreen}));
  // A mask must be a 1-bit bitmap; another format raises an error.
  TBitmap notMono(3, 2, TPixelFormat::pf8bit);
  EXPECT_THROW(target->Canvas().MaskBlt(Rect(0, 0, 3, 2), *source, {0, 0}, notMono, {0, 0}),
               EInvalidGraphicOperation);
}

TEST(Canvas, MaskedStretchThroughAndAndPaintMatchesMaskBlt) {
  // The two-step route of an unequal-size masked copy: mask SRCAND, then the
  // source with its transparent pixels black SRCPAINT.
  const std::uint8_t maskBits[] = {0x40, 0x00};  // 0 1 0: the middle is transparent
  auto mask = CreateMonoBitmap(3, 1, maskBits, 2);
  auto source = MakeBitmap(TPixelFormat::pf8bit, 3, 1, {kRed, kGreen, kBlue});
  TBitmap inverted(3, 1, TPixelFormat::pf1bit);
  // Turns the mask 0 1 0 into 1 0 1, so the pixels to be drawn are now the ones.
  inverted.Canvas().StretchBlt(Rect(0, 0, 3, 1), *mask, Rect(0, 0, 3, 1), cmNotSrcCopy);
  TBitmap colour(3, 1, TPixelFormat::pf32bit);
  // Expands to white, black, white with the colours a new canvas starts with. The AND that follows
  // then keeps red and blue and blackens the middle pixel.
  colour.Canvas().StretchBlt(Rect(0, 0, 3, 1), inverted, Rect(0, 0, 3, 1), cmSrcCopy);
  colour.Canvas().StretchBlt(Rect(0, 0, 3, 1), *source, Rect(0, 0, 3, 1), cmSrcAnd);
  auto target = MakeBitmap(TPixelFormat::pf32bit, 6, 1, {A, A, A, A, A, A});
  // With black for 0 and white for 1, the AND below clears the target where the source will be
  // drawn and keeps it where the mask is 1. Swapping the two colours would clear the wrong pixels.
  target->Canvas().SetTextColor(clBlack);
  target->Canvas().SetBackgroundColor(clWhite);
  target->Canvas().StretchBlt(Rect(0, 0, 6, 1), *mask, Rect(0, 0, 3, 1), cmSrcAnd);
  // OR works as a plain copy here because one side is black at every pixel: the target where the
  // source shows, the source where it is transparent. Each source pixel covers two target pixels.
  target->Canvas().StretchBlt(Rect(0, 0, 6, 1), colour, Rect(0, 0, 3, 1), cmSrcPaint);
  EXPECT_EQ(Row(*target, 0), (std::vector<TColor>{kRed, kRed, A, A, kBlue, kBlue}));
}

TEST(Canvas, TransparentStretchLeavesOutOneColour) {
  auto source = MakeBitmap(TPixelFormat::pf24bit, 2, 1, {kRed, kGreen});
  auto target = MakeBitmap(TPixelFormat::pf32bit, 4, 1, {A, A, A, A});
  // Green source pixels are skipped, so the right half keeps A, while red is doubled into the left
  // half.
  target->Canvas().TransparentStretchBlt(Rect(0, 0, 4, 1), *source, Rect(0, 0, 2, 1), kGreen);
  EXPECT_EQ(Row(*target, 0), (std::vector<TColor>{kRed, kRed, A, A}));
}

TEST(Canvas, PaletteTargetsTakeTheNearestColour) {
  TBitmap target(3, 1, TPixelFormat::pf8bit);
  // None of the source colours is in this table. Red is 5, 10 and 10 away from entry 1, and the
  // dark grey is closer to black than to the other two.
  const TPaletteEntry entries[] = {{0, 0, 0, 0}, {250, 10, 10, 0}, {10, 10, 250, 0}};
  target.SetPalette(CreatePalette(entries));
  auto source = MakeBitmap(TPixelFormat::pf32bit, 3, 1, {kRed, kBlue, RGB(30, 30, 30)});
  target.Canvas().StretchBlt(Rect(0, 0, 3, 1), *source, Rect(0, 0, 3, 1), cmSrcCopy);
  EXPECT_EQ(target.ScanLine(0)[0], 1);
  EXPECT_EQ(target.ScanLine(0)[1], 2);
  EXPECT_EQ(target.ScanLine(0)[2], 0);
  // A selected palette is matched against instead of the colour table.
  const TPaletteEntry other[] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
  // The call returns the palette selected before, and a null result means there was none.
  EXPECT_EQ(target.Canvas().SelectPalette(CreatePalette(other)), nullptr);
  target.Canvas().StretchBlt(Rect(0, 0, 1, 1), *source, Rect(0, 0, 1, 1), cmSrcCopy);
  EXPECT_EQ(target.ScanLine(0)[0], 1);
  // Between bitmaps sharing a colour table the indexes are copied unchanged.
  TBitmap same(3, 1, TPixelFormat::pf8bit);
  // Gives both bitmaps the same table, the condition for copying indexes without matching colours.
  same.SetPalette(target.GetPalette());
  same.Canvas().StretchBlt(Rect(0, 0, 3, 1), target, Rect(0, 0, 3, 1), cmSrcCopy);
  EXPECT_EQ(same.ScanLine(0)[1], 2);
}

TEST(Canvas, EveryFormatCopiesOntoEveryFormat) {
  const TPixelFormat formats[] = {TPixelFormat::pf1bit,  TPixelFormat::pf4bit,  TPixelFormat::pf8bit,
                                  TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                  TPixelFormat::pf32bit};
  for (const auto from : formats) {
    const bool monoSource = from == TPixelFormat::pf1bit;
    // A 1-bit source can hold only black and white here, so it gets its own row of colours.
    const std::vector<TColor> colors = monoSource ? std::vector<TColor>{clBlack, clWhite, clWhite, clBlack}
                                                  : std::vector<TColor>{kRed, clWhite, kBlue, clBlack};
    auto source = MakeBitmap(from, 4, 1, {colors[0], colors[1], colors[2], colors[3]});
    for (const auto to : formats) {
      TBitmap target(6, 1, to);
      // Black and white make a 1-bit source expand to its own colours, and make white the one
      // colour that becomes 1 on a 1-bit target.
      target.Canvas().SetTextColor(clBlack);
      target.Canvas().SetBackgroundColor(clWhite);
      // Leaves one pixel free on each side; both must stay black, which shows that formats with
      // several pixels to a byte do not touch their neighbours.
      target.Canvas().StretchBlt(Rect(1, 0, 5, 1), *source, Rect(0, 0, 4, 1), cmSrcCopy);
      std::vector<TColor> expected{clBlack};
      // On a 1-bit target whatever is not white ends as black; on the other formats the colours
      // must come through exactly.
      for (const TColor c : colors)
        expected.push_back(to == TPixelFormat::pf1bit && c != clWhite ? clBlack : c);
      expected.push_back(clBlack);
      EXPECT_EQ(Row(target, 0), expected) << static_cast<int>(from) << " -> " << static_cast<int>(to);
    }
  }
}

TEST(Canvas, CopyWithinOneBitmapReadsTheOriginalPixels) {
  auto bitmap = MakeBitmap(TPixelFormat::pf32bit, 1, 4, {A, B, C, D});
  // Source rows 0 to 2 overlap target rows 1 to 3. Copying downwards row by row in place would
  // read rows already overwritten and spread A over the whole bitmap.
  bitmap->Canvas().CopyRect(Rect(0, 1, 1, 4), bitmap->Canvas(), Rect(0, 0, 1, 3));
  EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{A, A, B, C}));
}

TEST(Canvas, FillRectPixelsAndObjectType) {
  TBitmap bitmap(3, 2, TPixelFormat::pf15bit);
  bitmap.Canvas().Brush().Color = clWindow;  // system colours resolve
  // Clipped to the bitmap this is x 0 and 1 of row 1 only.
  bitmap.Canvas().FillRect(Rect(-5, 1, 2, 9));
  EXPECT_EQ(Colors(bitmap), (std::vector<TColor>{clBlack, clBlack, clBlack, clWhite, clWhite, clBlack}));
  bitmap.Canvas().SetPixel(2, 0, kRed);
  bitmap.Canvas().SetPixel(9, 9, kRed);  // outside: ignored
  EXPECT_EQ(bitmap.Canvas().Pixel(2, 0), kRed);
  EXPECT_EQ(bitmap.Canvas().ObjectType(), OBJ_MEMDC);
  // The same bitmap behind a canvas of the window kind reports OBJ_DC instead of OBJ_MEMDC, so the
  // kind given at construction decides the object type.
  TCanvas window(bitmap, TCanvas::Kind::Window);
  EXPECT_EQ(window.ObjectType(), OBJ_DC);
  EXPECT_TRUE(window.IsWindowSurface());
}

TEST(Canvas, StretchDrawScalesAPicture) {
  auto picture = MakeBitmap(TPixelFormat::pf24bit, 2, 1, {kRed, kBlue});
  TBitmap target(4, 2, TPixelFormat::pf32bit);
  // The whole picture is scaled to the rectangle, doubled in both directions, so the two rows are
  // equal.
  target.Canvas().StretchDraw(Rect(0, 0, 4, 2), *picture);
  EXPECT_EQ(Colors(target), (std::vector<TColor>{kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}));
}

}  // namespace
}  // namespace pixolo
