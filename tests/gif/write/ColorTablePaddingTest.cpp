// Pixels past their colour table: a GIF whose LZW data holds an index its
// table lacks, and an 8-bit bitmap whose pixels pass its palette. Saving
// refuses them as they are; padded, they are written with their indexes
// kept and read back as the black a viewer showed.
#include <gtest/gtest.h>

#include <array>

#include "gif/PixoloGIF.h"
#include "gif/write/ColorTablePadding.h"
#include "tests/support/GIFBytes.h"
#include "tests/support/GifFixtures.h"
#include "toolkit/Palette.h"

namespace pixolo {
namespace {

using test::Bytes;

// One frame of 3 x 1 pixels 0, 1, 3 under a global table of two colours
// (code size 2 lets the data say 3).
Bytes IndexPastTheGlobalTable() {
  Bytes gif = test::Header(3, 1, 0x80);
  test::Append(gif, test::ColorTable(2));
  test::Append(gif, test::ImageDescriptor(0, 0, 3, 1));
  test::Append(gif, test::LiteralImageData(2, {0, 1, 3}));
  gif.push_back(0x3B);
  return gif;
}

// The same pixels under a local table of two colours.
Bytes IndexPastTheLocalTable() {
  Bytes gif = test::Header(3, 1);
  test::Append(gif, test::ImageDescriptor(0, 0, 3, 1, 0x80));
  test::Append(gif, test::ColorTable(2));
  test::Append(gif, test::LiteralImageData(2, {0, 1, 3}));
  gif.push_back(0x3B);
  return gif;
}

std::vector<std::uint8_t> Indexes(const TGIFSubImage& frame) {
  return {frame.PixelSpan().begin(), frame.PixelSpan().end()};
}

TEST(ColorTablePadding, IndexesPastTheTableAreKeptWithTheTablePadded) {
  for (const auto& bytes : {IndexPastTheGlobalTable(), IndexPastTheLocalTable()}) {
    auto gif = test::LoadGif(bytes);
    ASSERT_EQ(gif->FrameList().ItemCount(), 1);
    {
      TMemoryStream refused;
      EXPECT_THROW(gif->SaveToStream(refused), GIFException);
    }
    PadColorTablesToPixels(*gif);
    TMemoryStream saved;
    gif->SaveToStream(saved);
    const auto back = test::LoadGif(Bytes(saved.Bytes().begin(), saved.Bytes().end()));
    const TGIFSubImage& frame = *back->FrameList().FrameAt(0);
    EXPECT_EQ(Indexes(frame), (std::vector<std::uint8_t>{0, 1, 3}));
    TGIFColorMap& colors = frame.LocalColors().EntryCount() > 0
                               ? static_cast<TGIFColorMap&>(back->FrameList().FrameAt(0)->LocalColors())
                               : static_cast<TGIFColorMap&>(back->GlobalColors());
    EXPECT_EQ(colors.EntryCount(), 4);
    EXPECT_EQ(colors.ColorAt(1), RGB(1, 2, 3));  // test::ColorTable's entry 1, kept
    EXPECT_EQ(colors.ColorAt(3), clBlack);
  }
}

TEST(ColorTablePadding, AFrameWithinItsTableIsLeftAsItIs) {
  auto gif = test::LoadGif(IndexPastTheGlobalTable());
  PadColorTablesToPixels(*gif);
  EXPECT_FALSE(PadColorTableToPixels(*gif, *gif->FrameList().FrameAt(0)));
  EXPECT_EQ(gif->GlobalColors().EntryCount(), 4);
}

TEST(ColorTablePadding, ABitmapsPixelsPastItsPaletteConvertExactly) {
  TBitmap bitmap(4, 1, TPixelFormat::pf8bit);
  const std::array<TPaletteEntry, 2> palette{TPaletteEntry{255, 0, 0, 0}, TPaletteEntry{0, 0, 255, 0}};
  bitmap.SetPalette(CreatePalette(palette));
  const std::uint8_t row[] = {0, 1, 5, 1};
  std::copy(std::begin(row), std::end(row), bitmap.ScanLine(0));
  TGIFImage gif;
  gif.ReductionMethod = redNone;
  TGIFSubImage& frame = *gif.FrameList().FrameAt(gif.AddFrame(bitmap));
  PadColorTablesToPixels(gif);
  TMemoryStream saved;
  gif.SaveToStream(saved);
  const auto back = test::LoadGif(Bytes(saved.Bytes().begin(), saved.Bytes().end()));
  EXPECT_EQ(Indexes(*back->FrameList().FrameAt(0)), Indexes(frame));
  EXPECT_EQ(back->FrameList().FrameAt(0)->LocalColors().EntryCount(), 8);
}

}  // namespace
}  // namespace pixolo
