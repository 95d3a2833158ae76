// One memory budget per picture: its frames' indexes, their bitmaps and
// masks, the screen bitmap and its painters' buffers all count against it,
// each checked before anything is allocated, and all of it is given back.
#include <gtest/gtest.h>

#include "gif/render/GIFPainter.h"
#include "tests/gif/render/PainterSupport.h"
#include "tests/support/GifFixtures.h"
#include "toolkit/Bitmap.h"

namespace pixolo::test {
namespace {

// 10 x 10 screen; frame 0 covers it with a transparent pixel, frame 1 is
// restored to the background (so a painter needs its buffers).
std::unique_ptr<TGIFImage> TwoFrames() {
  Bytes first = Solid(10, 10, 1);
  first[0] = 7;
  return MakeGif(
      {10,
       10,
       BasicColors(),
       0,
       {Frame(0, 0, 10, 10, first).WithTransparent(7), Frame(2, 2, 4, 4, Solid(4, 4, 2)).WithDisposal(2)}});
}

// The kind of the out-of-memory failure f ends with; Unspecified when it
// ends otherwise.
template <class F>
FailureKind OutOfMemoryKind(F f) {
  try {
    f();
  } catch (const EOutOfMemory& e) {
    return e.Kind();
  }
  return FailureKind::Unspecified;
}

// Bytes of a bitmap's pixels: rows padded to 4 bytes.
std::int64_t Stored(int width, int height, int bits) {
  return static_cast<std::int64_t>((width * bits + 31) / 32 * 4) * height;
}

TEST(PictureMemoryBudget, CountsEverythingThePictureHolds) {
  auto gif = TwoFrames();
  std::int64_t expected = 10 * 10 + 4 * 4;  // the indexes
  EXPECT_EQ(gif->PixelMemoryInUse(), expected);

  ASSERT_TRUE(gif->FrameList().FrameAt(0)->MaskAvailable());
  expected += Stored(10, 10, 8) + Stored(10, 10, 1);  // bitmap and mask
  EXPECT_EQ(gif->PixelMemoryInUse(), expected);

  gif->PrepareScreenBitmap();
  expected += Stored(10, 10, 32);
  EXPECT_EQ(gif->PixelMemoryInUse(), expected);

  // Snapshot, composition and scratch buffer of the target's size.
  {
    auto canvas = FilledBitmap(10, 10, clWhite);
    TGIFPainter painter(gif.get(), canvas->Canvas(), Rect(0, 0, 10, 10), Flags({gpAnimated, gpTransparency}));
    ASSERT_TRUE(painter.HasBuffers());
    EXPECT_EQ(gif->PixelMemoryInUse(), expected + 3 * Stored(10, 10, 32));
  }
  EXPECT_EQ(gif->PixelMemoryInUse(), expected);

  gif->ResetImage();
  EXPECT_EQ(gif->PixelMemoryInUse(), 0);
}

TEST(PictureMemoryBudget, AFullBudgetRefusesEachKindOfAllocation) {
  auto gif = TwoFrames();
  gif->SetMaxPixelMemory(gif->PixelMemoryInUse());  // no room left
  TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
  const std::int64_t used = gif->PixelMemoryInUse();

  // A transparent frame's mask is made first; a frame's bitmap fails as its DIB does.
  EXPECT_EQ(OutOfMemoryKind([&] { frame.RenderedBitmap(); }), FailureKind::OutOfMemory);
  EXPECT_FALSE(frame.HasFrameBitmap());
  TGIFSubImage& plain = *gif->FrameList().FrameAt(1);
  EXPECT_EQ(OutOfMemoryKind([&] { plain.RenderedBitmap(); }), FailureKind::GIFDIBAllocationFailed);
  EXPECT_FALSE(plain.HasFrameBitmap());
  EXPECT_EQ(OutOfMemoryKind([&] { gif->PrepareScreenBitmap(); }), FailureKind::OutOfMemory);
  EXPECT_EQ(gif->ScreenBitmap(), nullptr);
  auto canvas = FilledBitmap(10, 10, clWhite);
  TGIFPainter* painter = nullptr;
  EXPECT_EQ(OutOfMemoryKind([&] {
              gif->CreatePainter(&painter, canvas->Canvas(), Flags({gpThreaded, gpAnimated, gpTransparency}),
                                 Rect(0, 0, 10, 10));
            }),
            FailureKind::OutOfMemory);
  EXPECT_EQ(painter, nullptr);
  EXPECT_EQ(gif->PainterList().Count(), 0u);
  EXPECT_EQ(TGIFPainter::LivePainters(), 0);
  EXPECT_EQ(gif->PixelMemoryInUse(), used);

  // Drawing the animation needs the screen bitmap first: the failure reaches
  // Draw's caller, and nothing is left half made.
  EXPECT_EQ(OutOfMemoryKind([&] { gif->Draw(canvas->Canvas(), Rect(0, 0, 10, 10)); }),
            FailureKind::OutOfMemory);
  EXPECT_EQ(gif->ViewPainter(), nullptr);
  EXPECT_EQ(gif->PixelMemoryInUse(), used);
}

}  // namespace
}  // namespace pixolo::test
