// Colour tables: reading and writing, search order, growth, lookups with
// their warnings, palettes, and the reordering by use.
#include <gtest/gtest.h>

#include "gif/PixoloGIF.h"
#include "tests/support/GIFBytes.h"

namespace pixolo::test {
namespace {

// A picture holding one frame, with the warnings it raises collected in order. The handler
// captures this, so a Fixture has to stay where it was made; each test builds its own.
struct Fixture {
  TGIFImage Image;
  TGIFSubImage* Frame = nullptr;
  std::vector<std::string> Warnings;

  Fixture() {
    Image.OnGIFWarning = [this](TObject*, int severity, const std::string& m) {
      // Checked inside the handler, so a warning of another severity fails even a test that never
      // looks at Warnings.
      EXPECT_EQ(severity, 1);
      Warnings.push_back(m);
    };
    auto frame = std::make_unique<TGIFSubImage>(&Image);
    // The plain pointer is taken before the frame moves into the list, which owns it from then on;
    // Frame is valid as long as Image keeps it.
    Frame = frame.get();
    Image.FrameList().Append(std::move(frame));
  }
  TGIFLocalColorMap& Local() { return Frame->LocalColors(); }
};

// The bytes a table writes, copied out because the stream ends with this function.
Bytes Written(const TGIFColorMap& map) {
  TMemoryStream out;
  map.WriteEntries(out);
  return {out.Bytes().begin(), out.Bytes().end()};
}

TEST(ColorMap, ReadsAsManyEntriesAsAnnounced) {
  // The smallest table, a middle one and the largest, at three bytes an entry. The position check
  // shows that nothing after the table is consumed.
  for (const int n : {2, 8, 256}) {
    Fixture f;
    const Bytes data = ColorTable(n);
    TCustomMemoryStream stream(data);
    f.Local().ReadEntries(stream, n);
    EXPECT_EQ(f.Local().EntryCount(), n);
    EXPECT_EQ(stream.Position(), 3 * n);
    EXPECT_FALSE(f.Local().SortedMark());
    EXPECT_EQ(Bytes(f.Local().Entries().begin(), f.Local().Entries().end()), data);
  }
  // Seven entries are 21 bytes where eight need 24, so the read must fail rather than keep a
  // shorter table.
  Fixture f;
  const Bytes cut = ColorTable(7);
  TCustomMemoryStream stream(cut);
  EXPECT_THROW(f.Local().ReadEntries(stream, 8), GIFException);
}

TEST(ColorMap, WritesWholePowersOfTwo) {
  struct Case {
    int Entries;
    std::size_t Bytes;
  };
  // The count is rounded up to a power of two and is at least 2: 3 entries are written as 4 (12
  // bytes), 5 as 8 (24 bytes), 129 as 256 (768 bytes). An empty table writes nothing.
  for (const Case c : {Case{0, 0}, Case{1, 6}, Case{2, 6}, Case{3, 12}, Case{5, 24}, Case{129, 768}}) {
    Fixture f;
    for (int i = 0; i < c.Entries; ++i) f.Local().AppendColor(RGB(1, 2, static_cast<std::uint8_t>(i)));
    const Bytes out = Written(f.Local());
    ASSERT_EQ(out.size(), c.Bytes) << c.Entries;
    // Starts behind the real entries, so only the padding is checked; it has to be zero.
    for (std::size_t i = 3 * static_cast<std::size_t>(c.Entries); i < out.size(); ++i) EXPECT_EQ(out[i], 0);
  }
}

TEST(ColorMap, BitsAndGrowth) {
  // The fewest bits that can number n colours, except that a single colour still takes 1 bit: 2
  // bits number 4 colours, so 3 needs 2, and 129 is just past what 7 bits hold.
  for (auto [n, bits] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {129, 8}, {256, 8}})
    EXPECT_EQ(TGIFColorMap::BitsForColors(n), bits) << n;
  // These values fit a first room of 16, then multiples of 32, with 256 as the ceiling: 33 goes to
  // 64, 200 to 224, and 300 is cut to 256 without a failure.
  for (auto [n, room] :
       std::vector<std::pair<int, int>>{{1, 16}, {16, 16}, {17, 32}, {33, 64}, {200, 224}, {300, 256}}) {
    Fixture f;
    f.Local().GrowTo(n);
    EXPECT_EQ(f.Local().AllocatedEntries(), room) << n;
  }
  // The same growth reached by appending: 16 colours fill the first room exactly and the 17th
  // enlarges it.
  Fixture f;
  for (int i = 0; i < 16; ++i) f.Local().AppendColor(i);
  EXPECT_EQ(f.Local().AllocatedEntries(), 16);
  f.Local().AppendColor(16);
  EXPECT_EQ(f.Local().AllocatedEntries(), 32);
  for (int i = 17; i < 256; ++i) f.Local().AppendColor(i);
  try {
    // Colour 0 is already in the table, but AppendColor does not look for duplicates, so this is a
    // 257th entry and fails. The count afterwards shows that the full table is left as it was.
    f.Local().AppendColor(0);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFColorTableOverflow);
  }
  EXPECT_EQ(f.Local().EntryCount(), 256);
}

TEST(ColorMap, ColourValuesAndTriples) {
  // A colour value holds red in its lowest byte, so 0x102030 is red 0x30, green 0x20, blue 0x10.
  // The top byte, here 0x7F, is dropped and does not come back on the return trip.
  const TGIFColor triple = TGIFColorMap::ColorToTriple(static_cast<TColor>(0x7F102030));
  EXPECT_EQ(triple, (TGIFColor{0x30, 0x20, 0x10}));
  EXPECT_EQ(TGIFColorMap::TripleToColor(triple), 0x102030);
  Fixture f;
  f.Local().AppendColor(static_cast<TColor>(0xFF102030));  // the top byte never reaches the table
  EXPECT_EQ(f.Local().ColorAt(0), 0x102030);
}

TEST(ColorMap, FindColorSearchDirectionFollowsTheSortedMark) {
  Fixture f;
  // Entries 0..5, with the colour of entry 2 again at 5; pixel counts falling
  // with the index, so ordering by use keeps the order and only marks it sorted.
  for (int i = 0; i < 5; ++i) f.Local().AppendColor(RGB(static_cast<std::uint8_t>(10 * i), 0, 0));
  f.Local().AppendColor(RGB(20, 0, 0));
  // Without the sorted mark the search runs from the end, so the later of the two equal colours is
  // found.
  EXPECT_EQ(f.Local().FindColor(RGB(20, 0, 0)), 5);
  EXPECT_EQ(f.Local().FindColor(RGB(1, 1, 1)), -1);
  // 6 + 5 + 4 + 3 + 2 + 1 = 21 pixels, one run for each entry.
  f.Frame->ApplyBounds(0, 0, 21, 1);
  int at = 0;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 6 - i; ++k) f.Frame->Pixels()[at++] = static_cast<std::uint8_t>(i);
  EXPECT_TRUE(f.Local().CompactByUse());
  EXPECT_TRUE(f.Local().SortedMark());
  // Equal colours are not merged: both copies are used by pixels, so both stay.
  EXPECT_EQ(f.Local().EntryCount(), 6);
  // With the mark set the search runs from the front and meets entry 2 first. AppendUniqueColor
  // gives the same index, reusing the entry instead of adding one.
  EXPECT_EQ(f.Local().FindColor(RGB(20, 0, 0)), 2);
  EXPECT_EQ(f.Local().AppendUniqueColor(RGB(20, 0, 0)), 2);
}

TEST(ColorMap, ColorAtOutsideTheTable) {
  Fixture f;
  for (int i = 0; i < 4; ++i) f.Local().AppendColor(RGB(static_cast<std::uint8_t>(i + 1), 0, 0));
  // An index past the end is only a warning while the table has colours; the colour of entry 0
  // stands in.
  EXPECT_EQ(f.Local().ColorAt(300), RGB(1, 0, 0));
  EXPECT_EQ(f.Warnings, (std::vector<std::string>{"Invalid color index"}));
  // With no entry 0 to fall back on, the same call warns first and then fails, so both are
  // checked.
  Fixture empty;
  try {
    empty.Local().ColorAt(0);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFColorTableEmpty);
  }
  EXPECT_EQ(empty.Warnings, (std::vector<std::string>{"Invalid color index"}));
}

TEST(ColorMap, RemoveColor) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.Local().AppendColor(RGB(static_cast<std::uint8_t>(i), 0, 0));
  f.Local().RemoveColor(0);
  EXPECT_EQ(f.Local().EntryCount(), 2);
  // The entries behind the removed one move down by one.
  EXPECT_EQ(f.Local().ColorAt(0), RGB(1, 0, 0));
  // With two entries left the valid indexes are 0 and 1, so these lie just outside at either end.
  // The refused calls must leave the count alone.
  for (const int bad : {-1, 2}) EXPECT_THROW(f.Local().RemoveColor(bad), GIFException);
  EXPECT_EQ(f.Local().EntryCount(), 2);
}

TEST(ColorMap, ChangesReachTheOwnersPalette) {
  Fixture f;
  f.Local().AppendColor(RGB(1, 2, 3));
  // Handles are compared here, not contents: the same handle means the frame kept its palette,
  // another one means that it was built anew.
  const HPALETTE before = f.Frame->ObtainPalette();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(f.Frame->ObtainPalette(), before);  // kept while nothing changes
  f.Local().AppendColor(RGB(4, 5, 6));
  const HPALETTE after = f.Frame->ObtainPalette();
  EXPECT_NE(after, before);
  ASSERT_EQ(after->Count(), 2);
  EXPECT_EQ(after->Entries()[1], (TPaletteEntry{4, 5, 6, PC_NOCOLLAPSE}));

  // Taking an empty palette empties the table without telling the frame.
  f.Local().TakePalette(CreatePalette(std::span<const TPaletteEntry>{}));
  EXPECT_EQ(f.Local().EntryCount(), 0);
  EXPECT_EQ(f.Frame->ObtainPalette(), after);

  // The global table drops the picture's palette.
  f.Image.GlobalColors().AppendColor(RGB(9, 9, 9));
  const HPALETTE global = f.Image.GetPalette();
  ASSERT_NE(global, nullptr);
  f.Image.GlobalColors().AppendColor(RGB(8, 8, 8));
  EXPECT_NE(f.Image.GetPalette(), global);
}

TEST(ColorMap, TakesQuadsAndPalettes) {
  Fixture f;
  const std::array<std::uint8_t, 8> quads{3, 2, 1, 0, 6, 5, 4, 0};  // blue, green, red, reserved
  f.Local().TakeQuadTable(quads.data(), 2);
  // The quads come out as red, green, blue triples, without the reserved byte.
  EXPECT_EQ(Bytes(f.Local().Entries().begin(), f.Local().Entries().end()), (Bytes{1, 2, 3, 4, 5, 6}));
  const std::array<TPaletteEntry, 2> entries{{{7, 8, 9, 4}, {10, 11, 12, 0}}};
  // Replaces the two colours from the quads instead of adding to them, and the flag 4 of the first
  // entry is not kept.
  f.Local().TakePalette(CreatePalette(entries));
  EXPECT_EQ(Bytes(f.Local().Entries().begin(), f.Local().Entries().end()), (Bytes{7, 8, 9, 10, 11, 12}));
}

TEST(ColorMap, AssignCopiesEverything) {
  Fixture f;
  for (int i = 0; i < 20; ++i) f.Local().AppendColor(i);
  TGIFGlobalColorMap& global = f.Image.GlobalColors();
  // The copy crosses from a frame's table to the picture's, so the two kinds of table can be
  // assigned to each other. The room is checked along with the colours: 20 entries sit in a room
  // of 32.
  global.Assign(&f.Local());
  EXPECT_EQ(global.EntryCount(), 20);
  EXPECT_EQ(global.AllocatedEntries(), 32);
  EXPECT_EQ(Bytes(global.Entries().begin(), global.Entries().end()),
            Bytes(f.Local().Entries().begin(), f.Local().Entries().end()));
  // A picture is not a colour table, so the assignment is refused.
  EXPECT_THROW(global.Assign(&f.Image), EConvertError);
}

TEST(ColorMap, CompactByUseReordersPixelsAndDropsUnusedColours) {
  Fixture f;
  for (int i = 0; i < 4; ++i) f.Local().AppendColor(RGB(static_cast<std::uint8_t>(i), 0, 0));
  f.Frame->ApplyBounds(0, 0, 6, 1);
  const Bytes pixels{1, 3, 3, 3, 1, 0};  // uses: 0 once, 1 twice, 3 three times, 2 never
  std::copy(pixels.begin(), pixels.end(), f.Frame->Pixels());
  // The control block has to be among the frame's extensions for the reordering to reach its
  // transparent index; the plain pointer is kept to read that index afterwards.
  auto gce = std::make_unique<TGIFGraphicControlExtension>(f.Frame);
  TGIFGraphicControlExtension* control = gce.get();
  f.Frame->ExtensionBlocks().Append(std::move(gce));
  control->SetHasTransparency(true);
  control->SetTransparentIndex(3);

  EXPECT_TRUE(f.Local().CompactByUse());
  EXPECT_EQ(f.Local().EntryCount(), 3);  // colour 2 is gone
  EXPECT_EQ(f.Local().ColorAt(0), RGB(3, 0, 0));
  EXPECT_EQ(f.Local().ColorAt(1), RGB(1, 0, 0));
  EXPECT_EQ(f.Local().ColorAt(2), RGB(0, 0, 0));
  // The most used colour comes first, so old index 3 becomes 0, 1 stays 1 and 0 becomes 2. The
  // pixels are renumbered to match and the picture looks the same.
  EXPECT_EQ(Bytes(f.Frame->Pixels(), f.Frame->Pixels() + 6), (Bytes{1, 0, 0, 0, 1, 2}));
  // Follows its colour from 3 to 0; left at 3 it would point past the three entries that remain.
  EXPECT_EQ(control->TransparentIndex(), 0);

  // A single colour leaves nothing to order: the call returns false and the table is not marked
  // sorted.
  Fixture one;
  one.Local().AppendColor(1);
  EXPECT_FALSE(one.Local().CompactByUse());
  EXPECT_FALSE(one.Local().SortedMark());
  // Two colours could be ordered, but without frames there are no pixels to count their use by.
  TGIFImage noFrames;
  noFrames.GlobalColors().AppendColor(1);
  noFrames.GlobalColors().AppendColor(2);
  EXPECT_FALSE(noFrames.GlobalColors().CompactByUse());
}

}  // namespace
}  // namespace pixolo::test
