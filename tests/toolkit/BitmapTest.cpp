/*
 * Checks the bitmap class and the memory budget by what they show outside: limits on allocation,
 * row layout, pixel formats, palettes, transparency masks, copies and change events. Most cases
 * build a tiny picture from a list of colours, change it and compare its pixels, which are listed
 * row by row from the top. Scoped helpers set the pixel budget and the screen depth for part of a
 * test. Several tests keep a pointer or reference to a mask and compare it later, so the order of
 * their steps matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "tests/support/BitmapHelpers.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

using test::Colors;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::MakeBitmap;

TEST(Bitmap, PixelBudgetFailsBeforeAllocating) {
  test::ScopedPixelBudget budget(4000);
  EXPECT_NO_THROW(TBitmap(10, 100, TPixelFormat::pf32bit));  // exactly 4000 bytes
  // One row more makes 4040 bytes, just past the limit.
  EXPECT_THROW(TBitmap(10, 101, TPixelFormat::pf32bit), EOutOfMemory);
  TBitmap bitmap(10, 10, TPixelFormat::pf8bit);
  // 1000 rows of 1000 bytes. The check has to come before the old pixels are given up, or the
  // width below would have changed.
  EXPECT_THROW(bitmap.SetSize(1000, 1000), EOutOfMemory);
  EXPECT_EQ(bitmap.Width(), 10);  // unchanged after the failure
  // About 1.8e19 bytes, twice what a signed 64-bit count holds, so the size must not wrap into
  // something small.
  EXPECT_THROW(TBitmap(INT_MAX, INT_MAX, TPixelFormat::pf32bit), EOutOfMemory);
}

TEST(MemoryBudget, RefusesWhatPassesTheLimitAndTakesNothing) {
  TMemoryBudget budget(1000);
  budget.Reserve(600);
  // 600 + 401 is 1001, one past the limit. The refused amount must not be counted, as InUse shows
  // below.
  EXPECT_THROW(budget.Reserve(401), EOutOfMemory);
  // Adding this to the 600 in use would overflow, so the check has to work without that sum.
  EXPECT_THROW(budget.Reserve(std::numeric_limits<std::int64_t>::max()), EOutOfMemory);  // no overflow
  EXPECT_THROW(budget.Reserve(-1), EOutOfMemory);
  EXPECT_EQ(budget.InUse(), 600);
  // Reaches exactly 1000, which is still allowed.
  budget.Reserve(400);
  // Two reservations may be given back in one call.
  budget.Release(1000);
  EXPECT_EQ(budget.InUse(), 0);
}

TEST(MemoryBudget, ABitmapsPixelsAndMaskCountWhereTheyWereAllocated) {
  const auto budget = std::make_shared<TMemoryBudget>(1000);
  {
    TBitmap bitmap;
    bitmap.SetMemoryBudget(budget);
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetSize(10, 10);
    // 10 rows of 10 pixels at 4 bytes each.
    EXPECT_EQ(budget->InUse(), 400);
    EXPECT_THROW(bitmap.SetSize(20, 20), EOutOfMemory);  // 1600 bytes more
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_EQ(budget->InUse(), 400);
    // 10 bytes round up to 12, times 10 rows is 120. The smaller amount shows that the old 400
    // bytes were given back.
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);  // rows of 12 bytes
    EXPECT_EQ(budget->InUse(), 120);
    // Asking for the mask allocates it: 10 rows of 4 bytes add 40 to the 120.
    bitmap.MaskHandle();  // 1 bit: rows of 4 bytes
    EXPECT_EQ(budget->InUse(), 160);
    TBitmap taker;  // no budget of its own
    // The pixels change owner but stay counted in the budget they were allocated from, although
    // taker has none.
    taker.TakeOver(bitmap);
    EXPECT_EQ(budget->InUse(), 160);
    // Gives back the 120 bytes of pixels; the 40 of the mask remain until the end of the block.
    taker.Assign(nullptr);
    EXPECT_EQ(budget->InUse(), 40);
  }
  EXPECT_EQ(budget->InUse(), 0);
}

TEST(Bitmap, DefaultBudgetIsOneGibibyte) {
  EXPECT_EQ(TBitmap::MaxPixelBytes(), std::int64_t{1} << 30);
}

TEST(Bitmap, SetSizeKeepsTheOverlapAndZeroesTheRest) {
  auto bitmap = MakeBitmap(TPixelFormat::pf32bit, 3, 2, {kRed, kGreen, kBlue, clWhite, kRed, kGreen});
  // From 3x2 to 2x3: the right column, blue and the second green, is cut off, and the new bottom
  // row is zero, which is black.
  bitmap->SetSize(2, 3);
  EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{kRed, kGreen, clWhite, kRed, clBlack, clBlack}));

  // Bits past the old width that a scan line writer left set do not reappear.
  TBitmap mono(5, 1, TPixelFormat::pf1bit);
  // Sets all 8 bits of the byte although the bitmap is 5 pixels wide. After widening, pixels 5 to
  // 7 must be black and not show the three stray bits.
  mono.ScanLine(0)[0] = 0xFF;
  mono.SetSize(12, 1);
  EXPECT_EQ(Colors(mono), (std::vector<TColor>{clWhite, clWhite, clWhite, clWhite, clWhite, clBlack, clBlack,
                                               clBlack, clBlack, clBlack, clBlack, clBlack}));
}

TEST(Bitmap, ScanLineOutsideTheRowsRaises) {
  TBitmap bitmap(4, 3, TPixelFormat::pf24bit);
  // The difference is positive, so rows lie top down in memory, one stride apart.
  EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(0), 2 * bitmap.Stride());
  EXPECT_EQ(bitmap.Stride(), 12);
  // The nearest invalid row on each side of 0 to 2.
  for (const int row : {-1, 3}) {
    EXPECT_EQ(test::MessageOf<EInvalidGraphicOperation>([&] { bitmap.ScanLine(row); }),
              "Bereichsüberschreitung bei Zeilenindex");
  }
  TBitmap empty;
  // With no rows at all, even row 0 is out of range.
  EXPECT_THROW(empty.ScanLine(0), EInvalidGraphicOperation);
}

TEST(Bitmap, StrideFollowsTheDibRule) {
  const struct {
    TPixelFormat format;
    // Rows are rounded up to whole 32-bit units: 33 bits take 64, so 8 bytes; 9 pixels of 4 bits
    // are 36 bits, also 8 bytes; 5 pixels of 24 bits are 120 bits, so 16 bytes.
    int width, stride;
  } cases[] = {{TPixelFormat::pf1bit, 33, 8}, {TPixelFormat::pf4bit, 9, 8},  {TPixelFormat::pf8bit, 17, 20},
               {TPixelFormat::pf15bit, 3, 8}, {TPixelFormat::pf16bit, 2, 4}, {TPixelFormat::pf24bit, 5, 16},
               {TPixelFormat::pf32bit, 3, 12}};
  for (const auto& c : cases) EXPECT_EQ(TBitmap(c.width, 1, c.format).Stride(), c.stride) << c.width;
}

TEST(Bitmap, PixelColorReadsEveryFormat) {
  const TPixelFormat formats[] = {TPixelFormat::pf4bit,  TPixelFormat::pf8bit,  TPixelFormat::pf15bit,
                                  TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit};
  for (const auto format : formats) {
    // These colours have each channel at 0 or at its maximum, so the narrow formats hold them
    // without loss.
    auto bitmap = MakeBitmap(format, 3, 2, {kRed, kGreen, kBlue, clWhite, clBlack, kRed});
    EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{kRed, kGreen, kBlue, clWhite, clBlack, kRed}))
        << static_cast<int>(format);
    // Outside the picture the answer is -1 and not an exception, unlike ScanLine.
    EXPECT_EQ(bitmap->PixelColor(3, 0), -1);
    EXPECT_EQ(bitmap->PixelColor(0, -1), -1);
  }
  // 16-bit channels widen by repeating their top bits: 5-bit 16 is 0x84, 6-bit 32 is 0x82.
  TBitmap wide(1, 1, TPixelFormat::pf16bit);
  // The pixel is 0x8410 with the low byte first: 16 << 11 is 0x8000, 32 << 5 is 0x0400, and blue
  // adds 0x10.
  wide.ScanLine(0)[0] = 0x10;  // blue 16, green 32 (bits 5..10), red 16
  wide.ScanLine(0)[1] = 0x84;
  EXPECT_EQ(wide.PixelColor(0, 0), RGB(0x84, 0x82, 0x84));
}

TEST(Bitmap, PaletteFormatsHaveTheirStandardTablesAndKeepAGivenOne) {
  // A table has two to the power of the bit count entries; formats that store colours directly
  // have none.
  EXPECT_EQ(TBitmap(1, 1, TPixelFormat::pf1bit).ColorTable().size(), 2u);
  EXPECT_EQ(TBitmap(1, 1, TPixelFormat::pf4bit).ColorTable().size(), 16u);
  EXPECT_EQ(TBitmap(1, 1, TPixelFormat::pf8bit).ColorTable().size(), 256u);
  EXPECT_TRUE(TBitmap(1, 1, TPixelFormat::pf24bit).ColorTable().empty());

  TBitmap bitmap(2, 1, TPixelFormat::pf8bit);
  const TPaletteEntry entries[] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  // A table shorter than the 256 possible indexes is accepted. Pixel 0 is still index 0 from
  // creation, so it shows the first entry.
  bitmap.SetPalette(CreatePalette(entries));
  bitmap.ScanLine(0)[1] = 1;
  EXPECT_EQ(bitmap.PixelColor(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(bitmap.PixelColor(1, 0), RGB(40, 50, 60));
  bitmap.ScanLine(0)[1] = 7;  // past the table: black
  EXPECT_EQ(bitmap.PixelColor(1, 0), clBlack);
}

TEST(Bitmap, DeviceFormatFollowsTheScreen) {
  {
    // The depth of 8 holds to the end of this block; the bitmap made after it gets 32 bits again.
    test::ScopedScreenDepth palette(8);
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    // The format keeps its device name while BitCount and ColorTable tell what was really
    // allocated.
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pfDevice);
    EXPECT_EQ(bitmap.BitCount(), 8);
    EXPECT_EQ(bitmap.ColorTable().size(), 256u);
  }
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  EXPECT_EQ(bitmap.BitCount(), 32);
}

TEST(Bitmap, TransparentColorIsTheBottomLeftPixelAndTheMaskMarksIt) {
  auto bitmap = MakeBitmap(TPixelFormat::pf24bit, 3, 2, {kRed, kGreen, kRed, kGreen, kGreen, kBlue});
  // In this 3x2 picture the bottom-left pixel is the fourth colour of the list.
  EXPECT_EQ(bitmap->TransparentColor(), kGreen);
  const TBitmap& mask = bitmap->MaskHandle();
  EXPECT_EQ(mask.BitCount(), 1);
  // White marks the transparent pixels, so each green one is white, wherever it stands.
  EXPECT_EQ(Colors(mask), (std::vector<TColor>{clBlack, clWhite, clBlack, clWhite, clWhite, clBlack}));
  // A change of pixels makes the next request build the mask again, in the same object.
  bitmap->Canvas().SetPixel(0, 0, kGreen);
  // This call brings the mask up to date and must come before reading it. The reference taken
  // earlier stays usable because the object is the same.
  EXPECT_EQ(&bitmap->MaskHandle(), &mask);
  EXPECT_EQ(mask.PixelColor(0, 0), clWhite);
  EXPECT_EQ(TBitmap().TransparentColor(), clNone);
}

TEST(Bitmap, DrawLeavesOutTheTransparentColourOnlyWhenTransparent) {
  // The bottom-left pixel is white, so both white pixels are left out when drawing transparently.
  auto picture = MakeBitmap(TPixelFormat::pf8bit, 2, 2, {kRed, clWhite, clWhite, kBlue});
  for (const bool transparent : {false, true}) {
    TBitmap screen(2, 2, TPixelFormat::pf32bit);
    // Green does not occur in the picture, so it shows up exactly where nothing was drawn.
    screen.Canvas().Brush().Color = kGreen;
    screen.Canvas().FillRect(Rect(0, 0, 2, 2));
    picture->SetTransparent(transparent);
    screen.Canvas().Draw(0, 0, *picture);
    const TColor shown = transparent ? kGreen : clWhite;
    EXPECT_EQ(Colors(screen), (std::vector<TColor>{kRed, shown, shown, kBlue}));
  }
}

// A 1-bit mask from rows of bits, the leftmost pixel in the high bit.
std::unique_ptr<TBitmap> Mask(int width, int height, std::initializer_list<std::uint8_t> rows) {
  // One byte per row, so masks made here are at most 8 pixels wide.
  const std::vector<std::uint8_t> bits(rows);
  return CreateMonoBitmap(width, height, bits.data(), 1);
}

TEST(Bitmap, AnExplicitMaskIsTheMaskAndDrawingHonoursIt) {
  // The bottom-left colour is white; the mask leaves out the green pixel and
  // only the first white one.
  auto picture = MakeBitmap(TPixelFormat::pf24bit, 3, 2, {kRed, kGreen, kBlue, clWhite, kRed, clWhite});
  // 0x40 is the second pixel of the top row, the green one; 0x80 is the first of the bottom row, a
  // white one.
  auto mask = Mask(3, 2, {0x40, 0x80});
  // Kept before the move, to show that the bitmap uses this very object and not a copy.
  const TBitmap* given = mask.get();
  picture->SetTransparencyMask(std::move(mask));
  // Giving a mask switches transparency on without a call to SetTransparent.
  EXPECT_TRUE(picture->Transparent());
  EXPECT_EQ(&picture->MaskHandle(), given);
  picture->Canvas().SetPixel(2, 0, clWhite);  // changing pixels leaves an explicit mask alone
  EXPECT_EQ(&picture->MaskHandle(), given);
  EXPECT_EQ(Colors(*given), (std::vector<TColor>{clBlack, clWhite, clBlack, clWhite, clBlack, clBlack}));

  const TColor back = RGB(1, 2, 3);
  TBitmap screen(6, 4, TPixelFormat::pf32bit);
  screen.Canvas().Brush().Color = back;
  screen.Canvas().FillRect(Rect(0, 0, 6, 4));
  screen.Canvas().StretchDraw(Rect(0, 0, 6, 4), *picture);  // each pixel twice each way
  // Green is masked out and shows the background. The former blue pixel was set to white above and
  // is drawn.
  const std::vector<TColor> row0{kRed, kRed, back, back, clWhite, clWhite};
  // Of the two white pixels the masked one shows the background and the other is drawn, so the
  // bottom-left colour plays no part here.
  const std::vector<TColor> row1{back, back, kRed, kRed, clWhite, clWhite};
  EXPECT_EQ(test::Row(screen, 0), row0);
  EXPECT_EQ(test::Row(screen, 1), row0);
  EXPECT_EQ(test::Row(screen, 2), row1);
  EXPECT_EQ(test::Row(screen, 3), row1);

  // A mask must match the picture's size; the next call shows that it must also have 1 bit per
  // pixel.
  EXPECT_THROW(picture->SetTransparencyMask(Mask(2, 2, {0, 0})), EInvalidGraphicOperation);
  EXPECT_THROW(picture->SetTransparencyMask(std::make_unique<TBitmap>(3, 2, TPixelFormat::pf8bit)),
               EInvalidGraphicOperation);
  picture->SetTransparencyMask(nullptr);  // back to the bottom-left colour
  EXPECT_EQ(picture->TransparencyMask(), nullptr);
  // The picture is now red, green, white over white, red, white, so the three white pixels are
  // marked.
  EXPECT_EQ(Colors(picture->MaskHandle()),
            (std::vector<TColor>{clBlack, clBlack, clWhite, clWhite, clBlack, clWhite}));
}

TEST(Bitmap, AnExplicitMaskFollowsCopiesAndSizesAndGoesWithANewPicture) {
  auto picture = MakeBitmap(TPixelFormat::pf8bit, 3, 2, {kRed, kGreen, kBlue, clWhite, kRed, kGreen});
  // 0xA0 marks pixels 0 and 2 of the top row, 0x40 pixel 1 of the bottom row.
  picture->SetTransparencyMask(Mask(3, 2, {0xA0, 0x40}));
  TBitmap copy;
  copy.Assign(picture.get());
  ASSERT_NE(copy.TransparencyMask(), nullptr);
  // The copy has a mask of its own with the same content, so changing one bitmap's mask size does
  // not touch the other's.
  EXPECT_NE(copy.TransparencyMask(), picture->TransparencyMask());
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(Colors(*copy.TransparencyMask()), Colors(*picture->TransparencyMask()));

  // Changing the format must keep the mask; the check after SetSize covers both steps.
  copy.SetPixelFormat(TPixelFormat::pf24bit);
  copy.SetSize(4, 3);  // the new column and row are opaque
  ASSERT_NE(copy.TransparencyMask(), nullptr);
  EXPECT_EQ(Colors(*copy.TransparencyMask()),
            (std::vector<TColor>{clWhite, clBlack, clWhite, clBlack, clBlack, clWhite, clBlack, clBlack,
                                 clBlack, clBlack, clBlack, clBlack}));

  // A picture read into the bitmap brings its own transparency: none.
  TMemoryStream file;
  MakeBitmap(TPixelFormat::pf24bit, 2, 1, {kRed, kBlue})->SaveToStream(file);
  file.SetPosition(0);
  copy.LoadFromStream(file);
  EXPECT_EQ(copy.TransparencyMask(), nullptr);
  // The mask now comes from the bottom-left colour again, here red, as the picture has a single
  // row.
  EXPECT_EQ(Colors(copy.MaskHandle()), (std::vector<TColor>{clWhite, clBlack}));
}

TEST(Bitmap, MonochromeBitmapDrawsItsOwnColourTable) {
  TBitmap mono(2, 1, TPixelFormat::pf1bit);
  const TPaletteEntry entries[] = {{255, 0, 0, 0}, {0, 0, 255, 0}};
  mono.SetPalette(CreatePalette(entries));
  mono.ScanLine(0)[0] = 0x40;  // pixel 1 is index 1
  TBitmap screen(2, 1, TPixelFormat::pf32bit);
  // GDI paints 1-bit bitmaps in the canvas's text and background colours. Green is set to show
  // that the bitmap's own table is used instead, and the last check that the text colour is left
  // as it was.
  screen.Canvas().SetTextColor(kGreen);
  screen.Canvas().Draw(0, 0, mono);
  EXPECT_EQ(Colors(screen), (std::vector<TColor>{kRed, kBlue}));
  EXPECT_EQ(screen.Canvas().TextColor(), kGreen);
}

// A picture that is not a bitmap: one colour all over.
class TSolidGraphic : public TGraphic {
 public:
  void Draw(TCanvas& canvas, const TRect& rect) override {
    canvas.Brush().Color = kBlue;
    canvas.FillRect(rect);
  }
  bool GetEmpty() const override { return false; }
  int GetWidth() const override { return 3; }
  int GetHeight() const override { return 2; }
  // The size is fixed at 3x2, so the setters have nothing to do.
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
};

TEST(Bitmap, AssignCopiesBitmapsAndDrawsOtherPictures) {
  auto source = MakeBitmap(TPixelFormat::pf8bit, 2, 1, {kRed, kBlue});
  source->SetTransparent(true);
  TBitmap copy;
  int changes = 0;
  copy.OnChange = [&](TObject*) { ++changes; };
  copy.Assign(source.get());
  // At least one event; how many an assignment fires is left open.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_TRUE(copy.Transparent());
  source->Canvas().SetPixel(0, 0, kGreen);  // the copy is independent
  EXPECT_EQ(Colors(copy), (std::vector<TColor>{kRed, kBlue}));

  TSolidGraphic solid;
  TBitmap drawn(1, 1, TPixelFormat::pf24bit);
  // A picture that is no bitmap is drawn: the target takes its size of 3x2, keeps its own 24-bit
  // format and gets 6 blue pixels.
  drawn.Assign(&solid);
  EXPECT_EQ(drawn.Width(), 3);
  EXPECT_EQ(drawn.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Colors(drawn), std::vector<TColor>(6, kBlue));

  drawn.Assign(nullptr);
  EXPECT_TRUE(drawn.Empty());
}

TEST(Bitmap, SetPixelFormatConvertsBetweenAllFormats) {
  const TPixelFormat formats[] = {TPixelFormat::pf4bit,  TPixelFormat::pf8bit,  TPixelFormat::pf15bit,
                                  TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit};
  const std::vector<TColor> colors{kRed, kGreen, kBlue, clWhite, clBlack};
  // All 36 pairs, including a format to itself. A fresh bitmap for each pair keeps errors of one
  // conversion out of the next.
  for (const auto from : formats) {
    for (const auto to : formats) {
      auto bitmap = MakeBitmap(from, 5, 1, {kRed, kGreen, kBlue, clWhite, clBlack});
      bitmap->SetPixelFormat(to);
      EXPECT_EQ(bitmap->PixelFormat(), to);
      EXPECT_EQ(Colors(*bitmap), colors) << static_cast<int>(from) << " -> " << static_cast<int>(to);
    }
  }
  // Down to one bit the nearest of black and white; a narrow palette survives widening.
  auto bitmap = MakeBitmap(TPixelFormat::pf24bit, 3, 1, {RGB(200, 200, 200), RGB(20, 20, 20), kRed});
  // 200 grey is nearer to white and 20 grey to black. Pure red, with two channels at 0, goes to
  // black.
  bitmap->SetPixelFormat(TPixelFormat::pf1bit);
  EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{clWhite, clBlack, clBlack}));
  // Taken after the step to 1 bit, so it is the two-entry table. The same handle after widening,
  // with pixel 0 still at index 1, shows that indexes were carried over and not matched to a new
  // table.
  const HPALETTE table = bitmap->GetPalette();
  bitmap->SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_EQ(bitmap->GetPalette(), table);
  EXPECT_EQ(bitmap->ScanLine(0)[0], 1);
}

TEST(Bitmap, CreateMonoBitmapReadsWordAlignedRows) {
  // 10 pixels wide, rows of 2 bytes as a mask bitmap is made: FF C0 then 80 00.
  const std::uint8_t bits[] = {0xFF, 0xFF, 0x80, 0x00};
  auto mask = CreateMonoBitmap(10, 2, bits, 2);
  EXPECT_EQ(mask->BitCount(), 1);
  EXPECT_EQ(mask->ScanLine(0)[0], 0xFF);
  // The source has 0xFF here, so the clearing is done while the rows are copied in.
  EXPECT_EQ(mask->ScanLine(0)[1], 0xC0);  // padding bits cleared
  EXPECT_EQ(mask->PixelColor(0, 1), clWhite);
  EXPECT_EQ(mask->PixelColor(1, 1), clBlack);
}

TEST(Bitmap, ChangesFireTheChangeEvent) {
  TBitmap bitmap(2, 2, TPixelFormat::pf32bit);
  int changes = 0;
  bitmap.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &bitmap);
    ++changes;
  };
  // This and the next two calls must fire exactly one event each.
  bitmap.SetSize(3, 3);
  bitmap.Canvas().FillRect(Rect(0, 0, 1, 1));
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(changes, 3);
  bitmap.Canvas().StretchBlt(Rect(0, 0, 1, 1), bitmap, Rect(1, 1, 2, 2), cmSrcCopy);  // raw: no event
  EXPECT_EQ(changes, 3);
  // After raw copying, the caller announces the change with this call, which fires one event.
  bitmap.Canvas().Changed();
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace pixolo
