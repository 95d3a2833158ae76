// The GIF picture class: settings and defaults, size, version, palette,
// warnings and changes.
#include <gtest/gtest.h>

#include "gif/PixoloGIF.h"
#include "gif/model/GIFUnitState.h"
#include "tests/support/LoadResult.h"

namespace pixolo::test {
namespace {

// Poses as a palette display (or not) for the lifetime of the object.
class PaletteDisplayAs {
 public:
  // The flag is shared by the whole unit, so the earlier value is kept. Nested objects in one test
  // are destroyed in reverse order, and each puts back what it found.
  explicit PaletteDisplayAs(bool value) : saved_(GIFUnitState().PaletteDisplay) {
    GIFUnitState().PaletteDisplay = value;
  }
  // Runs as well when a failed ASSERT leaves the test early, so the pretended display does not
  // leak into later tests.
  ~PaletteDisplayAs() { GIFUnitState().PaletteDisplay = saved_; }

 private:
  bool saved_;
};

TEST(GIFImage, NewImage) {
  PaletteDisplayAs trueColour(false);
  TGIFImage image;
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.RequiredVersion(), VersionUnknown);
  EXPECT_EQ(image.GetPalette(), nullptr);
  // Bits 0 to 3, 9 and 10 are set: 0x000F + 0x0200 + 0x0400 = 0x060F.
  EXPECT_EQ(image.PaintFlags.Bits(), 0x060F);
  EXPECT_EQ(image.ReductionMethod, redWebCube);
  EXPECT_EQ(image.ReductionBitCount, 8);
  EXPECT_EQ(image.DitherKind, dkClosest);
  EXPECT_EQ(image.EncoderKind, ekLZW);
  EXPECT_EQ(image.PainterPriority, TThreadPriority::tpNormal);
  EXPECT_EQ(image.SpeedPercent, 100);
  EXPECT_EQ(image.PaintBackground, clNone);
  EXPECT_FALSE(image.UsesCubeDither());

  PaletteDisplayAs palette(true);
  TGIFImage onPaletteDisplay;
  EXPECT_TRUE(onPaletteDisplay.UsesCubeDither());
  ASSERT_NE(onPaletteDisplay.GetPalette(), nullptr);
  // The colour cube has six levels for each of red, green and blue: 6 x 6 x 6 = 216.
  EXPECT_EQ(onPaletteDisplay.GetPalette()->Count(), 216);
}

TEST(GIFImage, NewImagesCopyTheUnitDefaults) {
  TGIFImageDefaults saved = GIFImageDefaults();
  GIFImageDefaults().SpeedPercent = 50;
  GIFImageDefaults().PaintFlags = TGIFPaintFlags(0x0001);
  GIFImageDefaults().MaxPixelMemory = 12345;
  TGIFImage image;
  // Restored before the checks. The image must keep its 50 even so, which shows that it took
  // copies when it was made and does not look the defaults up later.
  GIFImageDefaults() = saved;
  EXPECT_EQ(image.SpeedPercent, 50);
  EXPECT_EQ(image.PaintFlags.Bits(), 0x0001);
  EXPECT_EQ(image.MaxPixelMemory(), 12345);
  EXPECT_EQ(TGIFImage().SpeedPercent, 100);
  EXPECT_EQ(TGIFPaintFlags(0xFFFF).Bits(), 0x07FF);  // bits 11 to 15 stay 0
}

TEST(GIFImage, VersionFollowsTheFrames) {
  const Loaded plain = Load(SmallGIF());
  EXPECT_EQ(plain.Image->RequiredVersion(), Version87a);  // though the file says 89a
  const Loaded withControl = Load(SmallGIF(GraphicControl(0, 10, 0)));
  // A graphic control block belongs to GIF 89a, so one such block is enough to raise the version
  // of the whole picture.
  EXPECT_EQ(withControl.Image->RequiredVersion(), Version89a);
}

TEST(GIFImage, TruncatedStreamFailsAndRewinds) {
  Bytes data = SmallGIF();
  data.erase(data.end() - 9, data.end());  // cut inside the image descriptor
  const Loaded l = Load(data);
  EXPECT_EQ(l.Failure, FailureKind::GIFPrematureEnd);
  // The stream is back where loading began, although part of it had been read.
  EXPECT_EQ(l.Position, 0);
  EXPECT_EQ(l.Progress.back().Stage, TProgressStage::psEnding);
  // The ending report comes even after a failure, so a listener can close its display; 0 instead
  // of 100 tells it that the load did not finish.
  EXPECT_EQ(l.Progress.back().Percent, 0);
}

TEST(GIFImage, SizeCannotShrinkBelowItsFrames) {
  Loaded l = Load(SmallGIF());
  int changes = 0;
  // Set after loading, so the counter starts at 0 and sees just the size changes below.
  l.Image->OnChange = [&](TObject*) { ++changes; };
  try {
    l.Image->SetWidth(1);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFWidthTooSmall);
  }
  try {
    l.Image->SetHeight(1);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFHeightTooSmall);
  }
  EXPECT_EQ(l.Image->Width(), 2);
  // Both refused calls failed before anything was announced, so listeners do not hear of a change
  // that did not happen.
  EXPECT_EQ(changes, 0);
  l.Image->SetWidth(2);  // unchanged: nothing happens
  EXPECT_EQ(changes, 0);
  l.Image->SetWidth(30);
  l.Image->SetHeight(40);
  EXPECT_EQ(l.Image->Width(), 30);
  EXPECT_EQ(l.Image->Height(), 40);
  // One notification for the width and one for the height.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(l.Image->Modified());
}

TEST(GIFImage, PaletteFromTheTables) {
  PaletteDisplayAs trueColour(false);
  const Loaded global = Load(SmallGIF());
  const HPALETTE palette = global.Image->GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->Count(), 4);
  EXPECT_EQ(global.Image->GetPalette(), palette);  // kept

  // No global table: the first frame's own palette.
  Bytes localOnly = Header(2, 1, 0);
  // 0x80 marks a local colour table; its size bits are 0, which means 2^(0+1) = 2 entries,
  // matching the table appended next.
  Append(localOnly, ImageDescriptor(0, 0, 2, 1, 0x80));
  Append(localOnly, ColorTable(2));
  Append(localOnly, LiteralImageData(2, {0, 1}));
  EXPECT_EQ(Load(localOnly).Image->GetPalette()->Count(), 2);

  // Neither: the frame asks the picture, which is asking the frame.
  Bytes neither = Header(2, 1, 0);
  Append(neither, ImageDescriptor(0, 0, 2, 1));
  Append(neither, LiteralImageData(2, {0, 1}));
  const Loaded none = Load(neither);
  try {
    none.Image->GetPalette();
    FAIL();
  } catch (const GIFException& e) {
    // The circle has to end in a failure of its own kind and not in endless recursion.
    EXPECT_EQ(e.Kind(), FailureKind::GIFNoColorTable);
  }
  // The same data that just failed now gives a palette, since on a palette display the cube is
  // used without asking the tables.
  PaletteDisplayAs paletteDisplay(true);
  EXPECT_EQ(Load(neither).Image->GetPalette()->Count(), 216);
  EXPECT_EQ(Load(SmallGIF()).Image->GetPalette()->Count(), 216);  // the cube, whatever the GIF's colours
}

TEST(GIFImage, GetPaletteIsNotLeftBusyByAFailure) {
  PaletteDisplayAs trueColour(false);
  Bytes neither = Header(2, 1, 0);
  Append(neither, ImageDescriptor(0, 0, 2, 1));
  Append(neither, LiteralImageData(2, {0, 1}));
  const Loaded l = Load(neither);
  EXPECT_THROW(l.Image->GetPalette(), GIFException);
  // A guard left set by the failed call would make the next one fail too. With one global colour
  // added, the second call must build a palette of one entry.
  l.Image->GlobalColors().AppendColor(1);
  EXPECT_EQ(l.Image->GetPalette()->Count(), 1);
}

TEST(GIFImage, SetPalette) {
  const Loaded l = Load(SmallGIF());
  const HPALETTE given = CreatePalette(std::vector<TPaletteEntry>(3));
  l.Image->SetPalette(given);
  // The palette set by hand takes precedence over the one that would be made from the four global
  // colours.
  EXPECT_EQ(l.Image->GetPalette(), given);
  l.Image->SetPalette(given);
  l.Image->SetPalette(nullptr);
  // Setting null drops the given palette, and the next request falls back to another one.
  EXPECT_NE(l.Image->GetPalette(), given);
}

TEST(GIFImage, EqualsOnlyItself) {
  const Loaded a = Load(SmallGIF());
  const Loaded b = Load(SmallGIF());
  EXPECT_TRUE(a.Image->Equals(a.Image.get()));
  // Both pictures were loaded from the same bytes, so equality means the same object, not the same
  // content.
  EXPECT_FALSE(a.Image->Equals(b.Image.get()));
  EXPECT_FALSE(a.Image->Equals(nullptr));
}

TEST(GIFImage, ResetEmptiesEverything) {
  const Loaded l = Load(SmallGIF(GraphicControl(1, 1, 1)));
  l.Image->ResetImage();
  EXPECT_TRUE(l.Image->Empty());
  EXPECT_EQ(l.Image->Width(), 0);
  EXPECT_EQ(l.Image->GlobalColors().EntryCount(), 0);
  // The frames' pixels must also be given back to the memory budget, or a reused picture would run
  // out of it early.
  EXPECT_EQ(l.Image->PixelMemoryInUse(), 0);
}

TEST(GIFImage, WarningsReachTheHandlerWithTheirSender) {
  // 0x81 announces a global table with size bits 1, so 2^(1+1) = 4 entries follow. The frame after
  // it has width and height 0, which is what draws the warning.
  Bytes data = Header(320, 200, 0x81);
  Append(data, ColorTable(4));
  Append(data, ImageDescriptor(0, 0, 0, 0));
  Append(data, LiteralImageData(2, {1}));
  const Loaded l = Load(data);
  EXPECT_EQ(l.Senders, (std::vector<std::string>{"TGIFSubImage"}));
  TGIFImage quiet;  // no handler: warnings are dropped
  TCustomMemoryStream stream(data);
  EXPECT_NO_THROW(quiet.LoadFromStream(stream));
}

TEST(GIFImage, AddFrame) {
  TGIFImage image;
  int changes = 0;
  image.OnChange = [&](TObject*) { ++changes; };
  // Ownership passes to the image, and the result is the index of the new frame. Each successful
  // call announces one change.
  EXPECT_EQ(image.AddFrame(std::make_unique<TGIFSubImage>(&image)), 0);
  EXPECT_EQ(image.AddFrame(std::make_unique<TGIFSubImage>(&image)), 1);
  EXPECT_EQ(changes, 2);
  try {
    image.AddFrame(nullptr);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFUnsupportedObject);
  }
}

TEST(GIFImage, PixelMemoryBudgetStopsAHugeFrameBeforeAllocating) {
  // 34 bytes asking for a 65535 x 65535 frame.
  Bytes data = Header(1, 1, 0);
  // 65535 x 65535 is 4,294,836,225 pixels, more than a signed 32-bit count can hold, asked for by
  // a very short stream.
  Append(data, ImageDescriptor(0, 0, 65535, 65535));
  Append(data, LiteralImageData(2, {1}));
  // Loads directly and expects EOutOfMemory itself, then returns the image so that its memory
  // count can be checked after the failure.
  const Loaded l = [&] {
    Loaded out;
    TCustomMemoryStream stream(data);
    EXPECT_THROW(out.Image->LoadFromStream(stream), EOutOfMemory);
    return out;
  }();
  EXPECT_EQ(l.Image->PixelMemoryInUse(), 0);
}

}  // namespace
}  // namespace pixolo::test
