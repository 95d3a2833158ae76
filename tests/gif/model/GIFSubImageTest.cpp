// The frame record: descriptor, bounds and how the picture grows to hold
// them, the pixel buffer and its budget, colour tables, palettes, versions.
#include <gtest/gtest.h>

#include "gif/PixoloGIF.h"
#include "tests/support/GIFBytes.h"

namespace pixolo::test {
namespace {

// Frames are made by hand inside a picture that collects its warnings, so a test can check both
// what a frame holds and what the picture said about it. A test adds a frame, sets its bounds,
// which gives it a pixel buffer and may enlarge the picture, and then reads the state back. The
// picture's frame list owns the frames, and tests work through plain references. The warning
// callback holds the address of its Picture, so a Picture must stay where it was built.
struct Picture {
  TGIFImage Image;
  std::vector<std::string> Warnings;

  Picture(int width = 0, int height = 0) {
    Image.Header().SetLogicalWidth(width);
    Image.Header().SetLogicalHeight(height);
    Image.OnGIFWarning = [this](TObject*, int, const std::string& m) { Warnings.push_back(m); };
  }
  TGIFSubImage& AddFrame() {
    auto frame = std::make_unique<TGIFSubImage>(&Image);
    TGIFSubImage& result = *frame;
    Image.FrameList().Append(std::move(frame));
    return result;
  }
};

TEST(SubImage, NewFrame) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  EXPECT_EQ(frame.Descriptor(), (TGIFImageDescriptor{0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(frame.IsEmpty());
  EXPECT_EQ(frame.Pixels(), nullptr);
  EXPECT_EQ(frame.RequiredVersion(), Version87a);
  EXPECT_FALSE(frame.IsTransparent());
  EXPECT_EQ(frame.GraphicControl(), nullptr);
  EXPECT_EQ(frame.GetBoundsPart(0), 0);
  EXPECT_EQ(frame.GetBoundsPart(5), 0);
}

TEST(SubImage, SizeChangesRenewTheBuffer) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  frame.SetFrameWidth(10);
  frame.SetFrameHeight(4);
  ASSERT_EQ(frame.PixelsSize(), 40);
  // A value other than zero shows whether the buffer was kept or renewed by the changes below.
  frame.Pixels()[3] = 9;
  frame.SetFrameLeft(2);  // no size change: the pixels stay
  EXPECT_EQ(frame.Pixels()[3], 9);
  frame.SetFrameWidth(20);
  ASSERT_EQ(frame.PixelsSize(), 80);
  EXPECT_TRUE(std::all_of(frame.Pixels(), frame.Pixels() + 80, [](std::uint8_t b) { return b == 0; }));
  // The right edge is left plus width, 2 + 20 = 22.
  EXPECT_EQ(frame.FrameRect(), (TRect{2, 0, 22, 4}));
  // After the separator 0x2C come left, top, width and height as two bytes each, low byte first,
  // then the flags byte.
  EXPECT_EQ(frame.Descriptor(), (TGIFImageDescriptor{0x2C, 2, 0, 0, 0, 20, 0, 4, 0, 0}));
}

TEST(SubImage, PixelAccess) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  frame.ApplyBounds(0, 0, 4, 2);
  // Each pixel holds its own index, so (3, 1) in a row of 4 must read 1 * 4 + 3 = 7.
  for (int i = 0; i < 8; ++i) frame.Pixels()[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(frame.PixelAt(3, 1), 7);
  // Each point lies one step outside the 4 x 2 frame, on a different side.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    try {
      frame.PixelAt(x, y);
      ADD_FAILURE() << x << "," << y;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Kind(), FailureKind::GIFBadPixelCoordinates);
    }
  }
  struct Case {
    int Width, Height;
    FailureKind Kind;
  };
  // The two zero sizes fail differently: without width the image counts as empty, while without
  // height it is row 0 that does not exist.
  for (const Case c :
       {Case{0, 5, FailureKind::GIFImageEmpty}, Case{5, 0, FailureKind::GIFBadPixelCoordinates}}) {
    TGIFSubImage& other = p.AddFrame();
    other.ApplyBounds(0, 0, c.Width, c.Height);
    try {
      other.PixelRow(0);
      ADD_FAILURE() << c.Width << "x" << c.Height;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Kind(), c.Kind);
    }
  }
  frame.ApplyBounds(0, 0, 5, 5);
  frame.ReleasePixels();
  // Asking for a row after the release brings back a zeroed buffer of the full 5 x 5 size.
  EXPECT_EQ(frame.PixelRow(4)[0], 0);
  EXPECT_EQ(frame.PixelsSize(), 25);
}

// Tables are compared by address, since equal contents would not show which one was chosen. The
// frame's own table wins once it has a colour, and also when both are empty.
TEST(SubImage, EffectiveColourTable) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  EXPECT_EQ(&frame.EffectiveColorMap(), &frame.LocalColors());
  for (int i = 0; i < 4; ++i) p.Image.GlobalColors().AppendColor(i);
  EXPECT_EQ(&frame.EffectiveColorMap(), &p.Image.GlobalColors());
  // The four global colours do not count here; an empty local table gives -1 and a single colour
  // gives 0.
  EXPECT_EQ(frame.ResolutionBits(), -1);
  frame.LocalColors().AppendColor(1);
  EXPECT_EQ(&frame.EffectiveColorMap(), &frame.LocalColors());
  EXPECT_EQ(frame.ResolutionBits(), 0);
}

TEST(SubImage, VersionNeeds89aForExtensionsAndSortedTables) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  frame.ExtensionBlocks().Append(std::make_unique<TGIFCommentExtension>(&frame));
  EXPECT_EQ(frame.RequiredVersion(), Version89a);
  TGIFSubImage& sorted = p.AddFrame();
  sorted.LocalColors().AppendColor(1);
  sorted.LocalColors().AppendColor(2);
  sorted.ApplyBounds(0, 0, 2, 1);
  // The pixels are now 0 and 1, so both colours are in use when the table is compacted. This frame
  // has no extensions, which leaves the sorted table as the reason for 89a.
  sorted.Pixels()[1] = 1;
  sorted.LocalColors().CompactByUse();
  EXPECT_EQ(sorted.RequiredVersion(), Version89a);
}

TEST(SubImage, BoundsBeyondTheScreenGrowThePicture) {
  Picture real(100, 100);
  // The frame ends at 90 + 20 = 110, so only the width has to grow; its 10 rows fit in the 100
  // there are.
  real.AddFrame().ApplyBounds(90, 0, 20, 10);
  EXPECT_EQ(real.Image.Width(), 110);
  EXPECT_EQ(real.Image.Height(), 100);
  EXPECT_EQ(real.Warnings, (std::vector<std::string>{"Image width too small for contained frames",
                                                     "Image exceeds Logical Screen size"}));

  // A picture without a screen size takes its size from the frame, and that is no reason to warn.
  Picture none(0, 0);
  none.AddFrame().ApplyBounds(90, 0, 20, 10);
  EXPECT_EQ(none.Image.Width(), 110);
  EXPECT_EQ(none.Image.Height(), 10);
  EXPECT_TRUE(none.Warnings.empty());
}

TEST(SubImage, ResetNeverFails) {
  // The second frame reaches further than the first; resetting the first must
  // not ask the picture to shrink or grow, nor warn.
  Picture p(100, 100);
  TGIFSubImage& first = p.AddFrame();
  first.ApplyBounds(90, 0, 20, 10);
  TGIFSubImage& second = p.AddFrame();
  second.ApplyBounds(100, 0, 30, 10);
  // Setting the bounds has already warned, as the frames end at 110 and 130 on a screen of 100.
  // Only warnings from the reset may count.
  p.Warnings.clear();
  EXPECT_NO_THROW(first.ResetFrame());
  EXPECT_TRUE(p.Warnings.empty());
  EXPECT_EQ(first.FrameWidth(), 0);
  EXPECT_EQ(first.FrameHeight(), 0);
  // The reset clears the size but leaves the position.
  EXPECT_EQ(first.FrameLeft(), 90);
  EXPECT_EQ(p.Image.Width(), 130);
  EXPECT_TRUE(first.IsEmpty());
}

TEST(SubImage, PixelMemoryBudget) {
  Picture p;
  p.Image.SetMaxPixelMemory(1000);
  TGIFSubImage& frame = p.AddFrame();
  // A pixel costs one byte, so 20 x 30 takes 600 of the 1000.
  frame.ApplyBounds(0, 0, 20, 30);
  EXPECT_EQ(p.Image.PixelMemoryInUse(), 600);
  TGIFSubImage& second = p.AddFrame();
  EXPECT_THROW(second.ApplyBounds(0, 0, 20, 21), EOutOfMemory);  // 600 + 420 > 1000
  EXPECT_EQ(second.Pixels(), nullptr);
  frame.ReleasePixels();
  EXPECT_EQ(p.Image.PixelMemoryInUse(), 0);
  // The refused bounds were kept: allocating without setting them again gives 20 * 21 = 420 bytes,
  // now that the first frame has returned its 600.
  second.AllocatePixels();
  EXPECT_EQ(p.Image.PixelMemoryInUse(), 420);
  second.ResetFrame();
  EXPECT_EQ(p.Image.PixelMemoryInUse(), 0);
  // The default lets large real pictures through.
  EXPECT_GE(TGIFImage().MaxPixelMemory(), std::int64_t{1} << 30);
}

TEST(SubImage, Palettes) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  for (int i = 0; i < 3; ++i) p.Image.GlobalColors().AppendColor(RGB(static_cast<std::uint8_t>(i), 0, 0));
  // No table of its own: the picture's palette, not kept by the frame.
  EXPECT_EQ(frame.ObtainPalette(), p.Image.GetPalette());
  frame.LocalColors().AppendColor(RGB(7, 7, 7));
  const HPALETTE local = frame.ObtainPalette();
  ASSERT_EQ(local->Count(), 1);
  // The same handle comes back, so the palette is built once and kept.
  EXPECT_EQ(frame.ObtainPalette(), local);
  const HPALETTE given = CreatePalette(std::vector<TPaletteEntry>(2));
  frame.ReplacePalette(given);
  EXPECT_EQ(frame.ObtainPalette(), given);
  // Cube dithering on a palette display gives the 216-colour cube.
  TGIFSubImage& cubeFrame = p.AddFrame();
  // The test sets up no palette display; without this flag the cube is used all the same, in place
  // of the three global colours.
  p.Image.PaintFlags.Exclude(gpPaletteDisplayOnly);
  const HPALETTE cube = cubeFrame.ObtainPalette();
  ASSERT_EQ(cube->Count(), 216);
  EXPECT_EQ(cube->Entries()[0], (TPaletteEntry{0, 0, 0, 0}));
  // The index is 36 * red + 6 * green + blue with levels 0 to 5, and a level is worth 51: levels
  // 1, 2, 3 give 51, 102, 153.
  EXPECT_EQ(cube->Entries()[36 * 1 + 6 * 2 + 3], (TPaletteEntry{51, 102, 153, 0}));
  EXPECT_EQ(cube->Entries()[215], (TPaletteEntry{255, 255, 255, 0}));
}

TEST(SubImage, WritesNothingButExtensionsWithoutPixels) {
  Picture p;
  TGIFSubImage& frame = p.AddFrame();
  auto comment = std::make_unique<TGIFCommentExtension>(&frame);
  comment->Lines() = {"hi"};
  frame.ExtensionBlocks().Append(std::move(comment));
  TMemoryStream out;
  frame.SaveToStream(out);
  // Introducer, comment label, a sub-block of two characters and the terminator; no image
  // descriptor follows.
  EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().end()), (Bytes{0x21, 0xFE, 0x02, 'h', 'i', 0x00}));
}

}  // namespace
}  // namespace pixolo::test
