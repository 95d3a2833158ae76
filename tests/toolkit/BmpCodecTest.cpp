/*
 * Builds small BMP files in memory from BmpLayout descriptions, loads them through TBitmap and
 * compares the pixel format, colour table and decoded pixels with values worked out by hand. The
 * read tests go from palette files through direct and masked formats to run-length data. The write
 * tests save bitmaps to a stream and either load them again or look at the header bytes. A table
 * of damaged files then checks which exception a load raises and that the target bitmap keeps its
 * size and format. The last test sends a bitmap through the clipboard calls and back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/BmpFixtures.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

using test::BmpLayout;
using test::BuildBmp;
using test::Bytes;
using test::Colors;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::Layout;

// All three channels are 128, so it equals the table entry {128, 128, 128} in either channel
// order.
constexpr TColor kGrey = 0x808080;

// Exceptions from LoadFromStream pass through to the caller. The stream ends with this function,
// while a temporary file given as the argument lives until the caller's full expression is done.
std::unique_ptr<TBitmap> Load(const Bytes& file) {
  auto bitmap = std::make_unique<TBitmap>();
  TCustomMemoryStream stream(file);
  bitmap->LoadFromStream(stream);
  return bitmap;
}

// Entries are R, G, B, and BuildBmp writes them out in reverse as B, G, R. Pixel index 0 therefore
// reads as black, 1 as red, 2 as green and 3 as blue, which is how the expected colours below
// follow from the pixel bytes.
const std::vector<std::array<std::uint8_t, 3>> kFourColours{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

TEST(BmpRead, PaletteFilesKeepTheirDepthAndTable) {
  // 1 bit: 10 pixels 1010000001, bottom row first.
  BmpLayout mono = Layout(10, 2, 1);
  mono.colorsUsed = 2;
  // Index 0 is red and index 1 is blue, so a set bit means blue.
  mono.table = {{255, 0, 0}, {0, 0, 255}};
  // Ten pixels take two bytes, padded to four. 0xA0 0x40 is 1010 0000 01 with six spare bits, and
  // 0xFF 0xC0 is ten ones, which makes the top row all blue.
  mono.pixels = {0xA0, 0x40, 0, 0, 0xFF, 0xC0, 0, 0};
  auto bitmap = Load(BuildBmp(mono));
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(bitmap->ColorTable().size(), 2u);
  EXPECT_EQ(test::Row(*bitmap, 0), std::vector<TColor>(10, kBlue));
  EXPECT_EQ(test::Row(*bitmap, 1),
            (std::vector<TColor>{kBlue, kRed, kBlue, kRed, kRed, kRed, kRed, kRed, kRed, kBlue}));

  BmpLayout four = Layout(3, 1, 4);
  four.colorsUsed = 4;
  four.table = kFourColours;
  // The high nibble is the left pixel: 0x12 0x30 gives indexes 1, 2, 3, then one unused nibble and
  // two bytes that pad the row to four.
  four.pixels = {0x12, 0x30, 0, 0};
  bitmap = Load(BuildBmp(four));
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{kRed, kGreen, kBlue}));

  // Core header: 3-byte table entries, as many as the depth allows.
  BmpLayout core = Layout(2, 1, 8);
  // With 12 here BuildBmp writes width and height as 16-bit values and leaves out the compression
  // and colour count fields, so nothing in the header could announce a shorter table.
  core.headerSize = 12;
  core.table.assign(256, {0, 0, 0});
  // Only entry 7 differs from black, so the pixel bytes 7, 0 must come back as grey, black. A
  // reader that stepped through the table four bytes at a time would miss it.
  core.table[7] = {128, 128, 128};
  core.pixels = {7, 0, 0, 0};
  bitmap = Load(BuildBmp(core));
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{kGrey, clBlack}));
}

TEST(BmpRead, DirectFormatsAndRowOrder) {
  // 24 bits top-down: the first stored row is the top one.
  BmpLayout top = Layout(1, -2, 24);
  // Each row is one B, G, R pixel plus a padding byte: 0 0 255 is red, 255 0 0 is blue.
  top.pixels = {0, 0, 255, 0, 255, 0, 0, 0};
  EXPECT_EQ(Colors(*Load(BuildBmp(top))), (std::vector<TColor>{kRed, kBlue}));
  // The same bytes with a positive height are stored bottom row first, so the two colours change
  // places.
  top.height = 2;
  EXPECT_EQ(Colors(*Load(BuildBmp(top))), (std::vector<TColor>{kBlue, kRed}));

  // 32 bits: the fourth byte is not alpha to us; X reads back as 0xFF.
  BmpLayout x = Layout(1, 1, 32);
  // The fourth byte is 0 in the file, which shows that the 0xFF expected below is set by the
  // loader and not copied.
  x.pixels = {0, 255, 0, 0};
  auto bitmap = Load(BuildBmp(x));
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(bitmap->ScanLine(0)[3], 0xFF);
  EXPECT_EQ(bitmap->PixelColor(0, 0), kGreen);
}

// Each case is a one-pixel file. The cases show that 16-bit files with 565 or 555 masks, or with
// none, stay 16 bits wide in memory, while other mask sets are converted to pf32bit.
TEST(BmpRead, BitFieldsPickTheFormat) {
  const struct {
    const char* name;
    // Decides where the masks end up: after a 40-byte header they are 12 extra bytes, which
    // BuildBmp counts in the pixel offset; in the 108 and 124 byte headers they take up part of
    // the header's own size.
    std::uint32_t headerSize;
    std::uint16_t bits;
    std::uint32_t compression;
    std::optional<std::array<std::uint32_t, 3>> masks;
    // Stored low byte first. For "565", 0x1F 0xF8 is 0xF81F: red 31, green 0, blue 31, widened to
    // 0xFF, 0, 0xFF. For "10-10-10" the value is 0x300003FF: red 0x300 of 0x3FF is cut to 0xC0,
    // and blue 0x3FF to 0xFF.
    Bytes pixel;  // one pixel, padded to 4 bytes
    TPixelFormat format;
    TColor color;
  } cases[] = {
      {"565",
       40,
       16,
       3,
       {{0xF800, 0x07E0, 0x001F}},
       {0x1F, 0xF8, 0, 0},
       TPixelFormat::pf16bit,
       RGB(0xFF, 0, 0xFF)},
      {"555", 40, 16, 3, {{0x7C00, 0x03E0, 0x001F}}, {0xE0, 0x03, 0, 0}, TPixelFormat::pf15bit, kGreen},
      {"16 plain", 40, 16, 0, std::nullopt, {0x00, 0x7C, 0, 0}, TPixelFormat::pf15bit, kRed},
      {"V5 565", 124, 16, 3, {{0xF800, 0x07E0, 0x001F}}, {0xE0, 0x07, 0, 0}, TPixelFormat::pf16bit, kGreen},
      // 4-4-4: channels widen by repeating their bits (0xA -> 0xAA).
      {"4444",
       124,
       16,
       3,
       {{0x0F00, 0x00F0, 0x000F}},
       {0x5F, 0xFA, 0, 0},
       TPixelFormat::pf32bit,
       RGB(0xAA, 0x55, 0xFF)},
      {"32 BGR", 40, 32, 3, {{0xFF0000, 0xFF00, 0xFF}}, {1, 2, 3, 4}, TPixelFormat::pf32bit, RGB(3, 2, 1)},
      {"32 RGBX", 108, 32, 3, {{0xFF, 0xFF00, 0xFF0000}}, {1, 2, 3, 4}, TPixelFormat::pf32bit, RGB(1, 2, 3)},
      {"10-10-10",
       40,
       32,
       3,
       {{0x3FF00000, 0xFFC00, 0x3FF}},
       {0xFF, 0x03, 0x00, 0x30},
       TPixelFormat::pf32bit,
       RGB(0xC0, 0, 0xFF)},
  };
  for (const auto& c : cases) {
    // At 1 by 1 the four pixel bytes are exactly one padded row for both 16 and 32 bits.
    BmpLayout layout = Layout(1, 1, c.bits, c.compression);
    layout.headerSize = c.headerSize;
    layout.masks = c.masks;
    layout.pixels = c.pixel;
    auto bitmap = Load(BuildBmp(layout));
    EXPECT_EQ(bitmap->PixelFormat(), c.format) << c.name;
    EXPECT_EQ(bitmap->PixelColor(0, 0), c.color) << c.name;
  }
}

TEST(BmpRead, Rle8RunsLiteralsMovesAndLineEnds) {
  // Compression 1 is RLE8. Data comes in pairs of count and index; a count of 0 is an escape,
  // where 0 ends the line, 1 ends the bitmap, 2 moves, and 3 or more starts a literal padded to an
  // even length.
  BmpLayout layout = Layout(6, 3, 8, 1);
  layout.colorsUsed = 4;
  layout.table = kFourColours;
  layout.pixels = {
      3, 1, 0, 3, 2, 3, 1, 0, 0, 0,  // bottom row: 1 1 1, literal 2 3 1 (padded), end of line
      0, 2, 2, 1,                    // move 2 right, 1 up: into the top row at x 2
      2, 3, 0, 0,                    // two 3s, end of line
      0, 1,                          // end of bitmap
  };
  auto bitmap = Load(BuildBmp(layout));
  EXPECT_EQ(test::Row(*bitmap, 2), (std::vector<TColor>{kRed, kRed, kRed, kGreen, kBlue, kRed}));
  EXPECT_EQ(test::Row(*bitmap, 1), std::vector<TColor>(6, clBlack));  // skipped: index 0
  // The move lands at x 2, the run covers x 2 and 3, and the early end of line leaves x 4 and 5 at
  // index 0.
  EXPECT_EQ(test::Row(*bitmap, 0), (std::vector<TColor>{clBlack, clBlack, kBlue, kBlue, clBlack, clBlack}));
}

TEST(BmpRead, RleRunsMayCoverTheRowPadding) {
  // 3 pixels wide, rows of 4 bytes: a run of 4 fills the padding too, as ImageMagick writes.
  BmpLayout layout = Layout(3, 1, 8, 1);
  layout.colorsUsed = 4;
  layout.table = kFourColours;
  // The limit is the padded row, not the width: 4 is accepted here, while a run of 5 at the same
  // width is one of the bad cases below.
  layout.pixels = {4, 2, 0, 1};
  EXPECT_EQ(Colors(*Load(BuildBmp(layout))), std::vector<TColor>(3, kGreen));
}

TEST(BmpRead, Rle4AlternatesNibbles) {
  // Compression 2 is RLE4, whose counts are pixels and not bytes. The run of 4 and the literal of
  // 3 together fill the 7-pixel row.
  BmpLayout layout = Layout(7, 1, 4, 2);
  layout.colorsUsed = 4;
  layout.table = kFourColours;
  layout.pixels = {
      4, 0x12,              // 1 2 1 2
      0, 3,    0x31, 0x20,  // literal 3 1 2: two bytes, already an even count
      0, 1,                 // end of bitmap
  };
  auto bitmap = Load(BuildBmp(layout));
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(Colors(*bitmap), (std::vector<TColor>{kRed, kGreen, kRed, kGreen, kBlue, kRed, kGreen}));
}

TEST(BmpWrite, EveryFormatRoundTripsExactly) {
  const TPixelFormat formats[] = {TPixelFormat::pf1bit,  TPixelFormat::pf4bit,  TPixelFormat::pf8bit,
                                  TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                  TPixelFormat::pf32bit};
  for (const auto format : formats) {
    // A width of 5 leaves padding in the rows, for example 15 bytes stored as 16 at 24 bits, so
    // the padding has to be written and skipped correctly.
    auto bitmap = test::MakeBitmap(format, 5, 3, {kRed, clWhite, kBlue, kGreen, clBlack, kBlue, kRed});
    TMemoryStream stream;
    bitmap->SaveToStream(stream);
    // Saving leaves the position behind the written bytes; without the rewind the load would start
    // at the end.
    stream.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(stream);
    // Plain 16-bit files load as pf15bit, so a pf16bit bitmap only comes back as itself if its
    // masks are saved too.
    EXPECT_EQ(back.PixelFormat(), format);
    // The comparison is with what the source bitmap really holds, not with the colours asked for,
    // because a 1-bit bitmap cannot hold all of them.
    EXPECT_EQ(Colors(back), Colors(*bitmap)) << static_cast<int>(format);
    // The form of std::equal with both end iterators also fails when the tables differ in length.
    EXPECT_TRUE(std::equal(back.ColorTable().begin(), back.ColorTable().end(), bitmap->ColorTable().begin(),
                           bitmap->ColorTable().end()));
    EXPECT_TRUE(back.Equals(bitmap.get())) << static_cast<int>(format);
  }
}

TEST(BmpWrite, HeaderOfAnEightBitFile) {
  TBitmap bitmap(3, 2, TPixelFormat::pf8bit);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  const auto b = stream.Bytes();
  // File header, info header, a full table of four-byte entries and two rows of 3 pixels padded to
  // 4: 1086 bytes. It is an ASSERT because the indexing below needs those bytes to exist.
  ASSERT_EQ(b.size(), 14u + 40 + 256 * 4 + 2 * 4);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[10] | (b[11] << 8), 14 + 40 + 1024);  // pixel offset
  EXPECT_EQ(b[28], 8);                              // bits per pixel
  EXPECT_EQ(b[46] | (b[47] << 8), 256);             // colours used
}

// A file that lies must raise a toolkit error and leave the bitmap as it was.
struct BadCase {
  const char* name;
  // Called inside the test loop, so each case builds its own file.
  std::function<Bytes()> file;
  // Names the exception the load must raise: EInvalidGraphic, EReadError or EOutOfMemory, in that
  // order.
  enum { Invalid, Read, Memory } error;
};

// A loadable 2 by 2 file from which the cases start: 6 bytes a row padded to 8, times two rows,
// gives the 16 pixel bytes.
BmpLayout Good() {
  BmpLayout layout = Layout(2, 2, 24);
  layout.pixels = Bytes(16, 0x55);
  return layout;
}

// Header and table are in order here, so a failure comes from the run-length data. At the default
// width of 4 a row has no padding; cases about padding pass 3.
Bytes Rle8(Bytes data, int width = 4, int height = 2) {
  BmpLayout layout = Layout(width, height, 8, 1);
  layout.colorsUsed = 4;
  layout.table = kFourColours;
  layout.pixels = std::move(data);
  return BuildBmp(layout);
}

// The change is made before the bytes are built, so the sizes and the default pixel offset follow
// from it. Cases that need inconsistent bytes edit the result of BuildBmp instead.
Bytes With(BmpLayout layout, const std::function<void(BmpLayout&)>& change) {
  change(layout);
  return BuildBmp(layout);
}

TEST(BmpRead, BadInputRaisesAndLeavesTheBitmapAlone) {
  const BadCase cases[] = {
      {"not BM",
       [] {
         auto f = BuildBmp(Good());
         f[0] = 'X';
         return f;
       },
       BadCase::Invalid},
      {"empty", [] { return Bytes{}; }, BadCase::Read},
      {"header cut",
       [] {
         auto f = BuildBmp(Good());
         // Keeps the 14-byte file header and only 16 of the 40 info bytes.
         f.resize(30);
         return f;
       },
       BadCase::Read},
      {"header size 20",
       [] {
         auto f = BuildBmp(Good());
         // Byte 14 is the low byte of the info header's size, right after the file header.
         f[14] = 20;
         return f;
       },
       BadCase::Invalid},
      {"zero width", [] { return With(Good(), [](BmpLayout& s) { s.width = 0; }); }, BadCase::Invalid},
      {"zero height", [] { return With(Good(), [](BmpLayout& s) { s.height = 0; }); }, BadCase::Invalid},
      {"negative width", [] { return With(Good(), [](BmpLayout& s) { s.width = -2; }); }, BadCase::Invalid},
      {"height INT_MIN", [] { return With(Good(), [](BmpLayout& s) { s.height = INT32_MIN; }); },
       BadCase::Invalid},
      {"huge", [] { return With(Good(), [](BmpLayout& s) { s.width = s.height = 1 << 20; }); },
       BadCase::Memory},
      {"2 bits", [] { return With(Good(), [](BmpLayout& s) { s.bits = 2; }); }, BadCase::Invalid},
      {"JPEG inside", [] { return With(Good(), [](BmpLayout& s) { s.compression = 4; }); }, BadCase::Invalid},
      {"RLE8 at 24 bits", [] { return With(Good(), [](BmpLayout& s) { s.compression = 1; }); },
       BadCase::Invalid},
      {"fields at 24 bits", [] { return With(Good(), [](BmpLayout& s) { s.compression = 3; }); },
       BadCase::Invalid},
      {"300 colours",
       [] {
         return With(Good(), [](BmpLayout& s) {
           s.bits = 8;
           // Eight bits can address 256 entries at most, so the count is refused by itself.
           s.colorsUsed = 300;
         });
       },
       BadCase::Invalid},
      {"table past the end",
       [] {
         return With(Good(), [](BmpLayout& s) {
           s.bits = 8;
           // 200 entries would need 800 bytes, but the layout has no table and the file is 70
           // bytes long, so reading runs out.
           s.colorsUsed = 200;
         });
       },
       BadCase::Read},
      {"pixel data cut",
       [] {
         auto f = BuildBmp(Good());
         // Missing pixel bytes count as an invalid bitmap, unlike a cut header or table, which is
         // a read error.
         f.resize(f.size() - 1);
         return f;
       },
       BadCase::Invalid},
      {"pixel offset past the end", [] { return With(Good(), [](BmpLayout& s) { s.pixelOffset = 5000; }); },
       BadCase::Invalid},
      {"pixel offset in the header", [] { return With(Good(), [](BmpLayout& s) { s.pixelOffset = 20; }); },
       BadCase::Invalid},
      {"RLE run past the padded row",
       [] {
         return Rle8({5, 1, 0, 1}, 3);
       },
       BadCase::Invalid},
      {"RLE literal past the padded row",
       [] {
         return Rle8({0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, 3);
       },
       BadCase::Invalid},
      {"RLE move past the padded row",
       [] {
         // Moves 5 right and 0 up in a row that holds 4 bytes.
         return Rle8({0, 2, 5, 0, 0, 1}, 3);
       },
       BadCase::Invalid},
      {"RLE literal past the data",
       [] {
         // The literal announces four indexes and only two bytes are left.
         return Rle8({0, 4, 1, 1});
       },
       BadCase::Invalid},
      {"RLE move past the bitmap",
       [] {
         // Moves up 3 rows in a bitmap of 2.
         return Rle8({0, 2, 0, 3, 0, 1});
       },
       BadCase::Invalid},
      {"RLE rows past the bitmap",
       [] {
         // Two line ends use up both rows, so the run that follows has no row to go to.
         return Rle8({0, 0, 0, 0, 1, 1, 0, 1});
       },
       BadCase::Invalid},
      {"RLE without end",
       [] {
         // The data stops after the first row without an end-of-bitmap marker.
         return Rle8({4, 1, 0, 0});
       },
       BadCase::Invalid},
      {"RLE without data", [] { return Rle8({}); }, BadCase::Invalid},
  };
  for (const auto& c : cases) {
    // A known small bitmap, made anew for each case, against which the checks after the load can
    // see a half-finished change.
    TBitmap bitmap(1, 1, TPixelFormat::pf8bit);
    const Bytes file = c.file();
    TCustomMemoryStream stream(file);
    try {
      bitmap.LoadFromStream(stream);
      // Does not stop the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(c.error, BadCase::Invalid) << c.name;
      EXPECT_EQ(e.Kind(), FailureKind::InvalidBitmap);
    } catch (const EReadError&) {
      EXPECT_EQ(c.error, BadCase::Read) << c.name;
    } catch (const EOutOfMemory&) {
      EXPECT_EQ(c.error, BadCase::Memory) << c.name;
    }
    EXPECT_EQ(bitmap.Width(), 1) << c.name;
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit) << c.name;
  }
}

TEST(BmpClipboard, BitmapTravelsAsABmpFile) {
  auto bitmap = test::MakeBitmap(TPixelFormat::pf8bit, 2, 1, {kRed, kBlue});
  TClipboardFormat format = 0;
  THandle data;
  HPALETTE palette;
  // Fills in all three arguments. The data under CF_BITMAP is the bytes of a BMP file, which is
  // why its first byte is checked for 'B'.
  bitmap->SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, CF_BITMAP);
  ASSERT_TRUE(data);
  EXPECT_EQ((*data)[0], 'B');
  EXPECT_EQ(palette, bitmap->GetPalette());

  TPicture picture;
  ASSERT_TRUE(TPicture::SupportsClipboardFormat(CF_BITMAP));
  picture.LoadFromClipboardFormat(CF_BITMAP, data, palette);
  auto* back = dynamic_cast<TBitmap*>(picture.Graphic());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Colors(*back), (std::vector<TColor>{kRed, kBlue}));
  // The same data is refused under another format, so the format argument decides and not the
  // content.
  EXPECT_THROW(back->LoadFromClipboardFormat(CF_PALETTE, data, palette), EInvalidGraphic);
}

}  // namespace
}  // namespace pixolo
