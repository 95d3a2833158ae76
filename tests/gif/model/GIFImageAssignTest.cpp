// Filling a GIF picture from elsewhere: another GIF, other pictures, frames,
// the clipboard and form data.
#include <gtest/gtest.h>

#include <algorithm>

#include "gif/PixoloGIF.h"
#include "tests/support/BitmapHelpers.h"
#include "tests/support/FailurePrinting.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/LoadResult.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Clipboard.h"
#include "toolkit/Filer.h"
#include "toolkit/Picture.h"

namespace pixolo::test {
namespace {

// Two frames over a 4-colour global table, the first with a graphic control
// extension (transparent index 2), and a looping block.
Bytes TwoFrames() {
  // The screen is 3 x 2, so frame 0 lists six colour indices row by row: 0 1 2, then 3 2 1. Index
  // 2, the transparent one, falls on (2,0) and (1,1).
  GiflibPicture layout{3, 2, 4, 3, {}};
  layout.Frames.push_back({0, 0, 3, 2, false, 0, 20, 2, 2, {0, 1, 2, 3, 2, 1}});
  // Begins at column 1 and is 2 wide, so it ends exactly at the right edge of the screen. The -1
  // values leave this frame without a graphic control extension.
  layout.Frames.push_back({1, 0, 2, 2, false, 0, -1, 0, -1, {3, 3, 0, 1}});
  return EncodeWithGiflib(layout);
}

Bytes Saved(TGraphic& picture) {
  TMemoryStream out;
  picture.SaveToStream(out);
  // Copies the bytes out, because the stream dies with this call. Tests compare whole saved files
  // this way instead of checking field by field.
  return {out.Bytes().begin(), out.Bytes().end()};
}

// Fails whenever it is drawn, and cannot hand itself over: with a conversion
// error, or (TExhausting) with another failure.
class TUndrawable : public TGraphic {
 public:
  // Goes through the virtual Fail, so a subclass can change the kind of failure while the picture
  // otherwise behaves the same.
  void Draw(TCanvas&, const TRect&) override { Fail(); }
  virtual void Fail() { throw EConvertError("cannot draw"); }
  bool GetEmpty() const override { return false; }
  int GetWidth() const override { return 2; }
  int GetHeight() const override { return 2; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
};

class TExhausting : public TUndrawable {
 public:
  void Fail() override { throw EOutOfResources("cannot draw"); }
};

bool SamePixels(const TGIFSubImage& a, const TGIFSubImage& b) {
  // Compares the colour indices and their number, not position, colours or extensions.
  return std::ranges::equal(a.PixelSpan(), b.PixelSpan());
}

TEST(GIFImageAssign, AnotherGIFIsCopiedWithItsDrawingSettings) {
  Loaded source = Load(TwoFrames());
  ASSERT_EQ(source.Failure, NoFailure);
  TGIFImage& original = *source.Image;
  // Each setting gets a value other than the default of a new image, so the checks below can tell
  // a copied setting from one left alone.
  original.PaintFlags = TGIFPaintFlags(0x0123);
  original.ReductionMethod = redGreys256;
  original.DitherKind = dkBurkes;
  original.PainterPriority = TThreadPriority::tpHighest;
  original.PaintBackground = clRed;
  original.ReductionBitCount = 3;
  original.EncoderKind = ekRunLength;
  original.SpeedPercent = 250;

  TGIFImage copy;
  std::vector<std::string> ownReports;
  // Installed on the target, to find out whether the copy reports here or to the source's
  // listeners.
  copy.OnProgress = [&](TObject*, TProgressStage, std::uint8_t, bool, const TRect&, const std::string& m) {
    ownReports.push_back(m);
  };
  // Loading has already filled this list; without clearing it, the load's steps would be mixed
  // with those of the copy.
  source.Progress.clear();
  copy.Assign(&original);

  EXPECT_EQ(copy.PaintFlags, original.PaintFlags);
  EXPECT_EQ(copy.ReductionMethod, redGreys256);
  EXPECT_EQ(copy.DitherKind, dkBurkes);
  EXPECT_EQ(copy.PainterPriority, TThreadPriority::tpHighest);
  EXPECT_EQ(copy.PaintBackground, clRed);
  // Not copied: they are about making and writing GIFs, not showing this one.
  EXPECT_EQ(copy.ReductionBitCount, 8);
  EXPECT_EQ(copy.EncoderKind, ekLZW);
  EXPECT_EQ(copy.SpeedPercent, 100);

  // The source's listeners heard the copy; this picture's own handler is back.
  using S = TProgressStage;
  std::vector<std::pair<S, int>> seen;
  for (const auto& p : source.Progress) {
    EXPECT_EQ(p.Message, "Copying...");
    seen.emplace_back(p.Stage, p.Percent);
  }
  // With two frames the running steps stand at 50 and 100, between a start at 0 and an end at 100.
  EXPECT_EQ(seen, (std::vector<std::pair<S, int>>{
                      {S::psStarting, 0}, {S::psRunning, 50}, {S::psRunning, 100}, {S::psEnding, 100}}));
  EXPECT_TRUE(ownReports.empty());
  // Reports by hand after the copy: an empty list alone would not show whether the handler had
  // been put back or lost.
  copy.Progress(&copy, S::psRunning, 1, false, TRect{}, "mine");
  EXPECT_EQ(ownReports, std::vector<std::string>{"mine"});

  ASSERT_EQ(copy.FrameList().ItemCount(), 2);
  // The encoder is not copied, so it has to be matched first; otherwise run-length and LZW data
  // would be compared and the bytes would differ.
  copy.EncoderKind = original.EncoderKind;
  EXPECT_EQ(Saved(copy), Saved(original));
  // Equal bytes could also come from shared objects. Different addresses show that the copy has an
  // extension of its own, which can be changed without touching the original.
  EXPECT_NE(copy.FrameList().FrameAt(0)->GraphicControl(), original.FrameList().FrameAt(0)->GraphicControl());

  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Width(), 0);
}

TEST(GIFImageAssign, OtherPicturesBecomeOneFrameOrFailWithTheAssignmentError) {
  TGIFImage gif;
  gif.ReductionMethod = redNone;
  // Four pixels but three different colours, as blue occurs twice; hence the three entries
  // expected in the frame's local table.
  const auto bitmap = MakeBitmap(TPixelFormat::pf24bit, 2, 2, {kRed, kBlue, kBlue, kGreen});
  gif.Assign(bitmap.get());
  ASSERT_EQ(gif.FrameList().ItemCount(), 1);
  EXPECT_EQ(gif.Width(), 2);
  EXPECT_EQ(gif.FrameList().FrameAt(0)->LocalColors().EntryCount(), 3);

  // A picture that cannot be converted falls back to the base assignment.
  TUndrawable undrawable;
  // The expected text is that of the base assignment, not "cannot draw", which shows that the
  // conversion error was replaced. The double space is part of the message.
  EXPECT_EQ(MessageOf<EConvertError>([&] { gif.Assign(&undrawable); }),
            "TUndrawable kann nicht zu  TGIFImage zugewiesen werden");
  EXPECT_TRUE(gif.Empty());
  // Any other failure goes on to the caller, the picture left empty.
  gif.Assign(bitmap.get());
  // The picture was filled again just before, so finding it empty afterwards is the work of the
  // failed assignment and not a leftover of the previous one.
  TExhausting exhausted;
  EXPECT_EQ(KindOf([&] { gif.Assign(&exhausted); }), FailureKind::OutOfResources);
  EXPECT_TRUE(gif.Empty());
  EXPECT_EQ(gif.Width(), 0);
}

TEST(GIFImageAddFrame, PicturesAndFramesAreAppendedAFailureChangesNothing) {
  Loaded loaded = Load(TwoFrames());
  TGIFImage& gif = *loaded.Image;
  gif.ReductionMethod = redNone;
  const auto bitmap = MakeBitmap(TPixelFormat::pf24bit, 2, 1, {kRed, kBlue});
  // The file brought frames 0 and 1, so the returned indices go on with 2 and 3.
  EXPECT_EQ(gif.AddFrame(*bitmap), 2);
  EXPECT_EQ(gif.AddFrame(*gif.FrameList().FrameAt(0)), 3);
  EXPECT_TRUE(SamePixels(*gif.FrameList().FrameAt(3), *gif.FrameList().FrameAt(0)));

  // 300 colours overflow the table; the wider frame had grown the screen first.
  std::vector<TColor> colors;
  // Spreads the counter over red and green so that all 300 colours differ: 255 gives (255, 0, 1),
  // 256 gives (0, 1, 1). With red alone, 256 would repeat the colour of 0.
  for (int i = 0; i < 300; ++i)
    colors.push_back(RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 1));
  auto wide = std::make_unique<TBitmap>(300, 1, TPixelFormat::pf24bit);
  for (int x = 0; x < 300; ++x) wide->Canvas().SetPixel(x, 0, colors[static_cast<std::size_t>(x)]);
  EXPECT_EQ(KindOf([&] { gif.AddFrame(*wide); }), FailureKind::GIFColorTableOverflow);
  EXPECT_EQ(gif.FrameList().ItemCount(), 4);
  // Back at 3, not 300: undoing the failed call covers the screen size as well as the frame list.
  EXPECT_EQ(gif.Width(), 3);

  TPicture container;
  EXPECT_EQ(MessageOf<GIFException>([&] { gif.AddFrame(container); }),
            "Object type not supported for operation");
  EXPECT_EQ(gif.FrameList().ItemCount(), 4);
}

TEST(GIFImageClipboard, ACopiedGIFIsPastedBackEqualWithFrameZeroAsABitmap) {
  Loaded loaded = Load(TwoFrames());
  TGIFImage& gif = *loaded.Image;
  Clipboard().Assign(gif);
  ASSERT_TRUE(Clipboard().HasFormat(CF_GIF()));
  ASSERT_TRUE(Clipboard().HasFormat(CF_BITMAP));

  TPicture pasted;
  Clipboard().AssignTo(pasted);
  // The clipboard holds a bitmap too; the cast shows that the GIF format was the one taken for the
  // picture.
  auto* copy = dynamic_cast<TGIFImage*>(pasted.Graphic());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Saved(*copy), Saved(gif));

  // The plain bitmap shows frame 0 as the GIF's first frame shows it.
  TBitmap plain;
  plain.LoadFromClipboardFormat(CF_BITMAP, Clipboard().GetAsHandle(CF_BITMAP), nullptr);
  // giflib decodes the same bytes independently, so the expected colours do not come from the code
  // under test.
  const auto read = ReadWithGiflib(TwoFrames());
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(plain.Width(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // A negative value is no colour, so there is nothing to compare the bitmap's pixel with.
      if (read->Shown(0, x, y) >= 0) {
        EXPECT_EQ(plain.PixelColor(x, y), read->Shown(0, x, y)) << x << "," << y;
      }
    }

  // Without data the clipboard's own is taken; a bitmap becomes one frame.
  TGIFImage fromClipboard;
  fromClipboard.LoadFromClipboardFormat(CF_GIF(), nullptr, nullptr);
  EXPECT_EQ(Saved(fromClipboard), Saved(gif));
  fromClipboard.ReductionMethod = redNone;
  fromClipboard.LoadFromClipboardFormat(CF_BITMAP, nullptr, nullptr);
  EXPECT_EQ(fromClipboard.FrameList().ItemCount(), 1);
  EXPECT_EQ(MessageOf<EInvalidGraphic>(
                [&] { fromClipboard.LoadFromClipboardFormat(CF_PALETTE, nullptr, nullptr); }),
            "Format der Zwischenablage wird nicht unterstützt");

  // An empty picture puts nothing there.
  TGIFImage empty;
  TClipboardFormat format = 0;
  THandle data;
  HPALETTE palette;
  // The GIF copied earlier is still there; without clearing it, the last check would find that
  // one.
  Clipboard().Clear();
  empty.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(Clipboard().HasFormat(CF_GIF()));
}

TEST(GIFImageFormData, APictureWrittenAsFormDataIsReadBackEqual) {
  Loaded loaded = Load(TwoFrames());
  TPicture picture;
  // The image moves into the picture, so loaded.Image is null from here on and the comparison has
  // to go through picture.Graphic().
  picture.SetGraphic(std::move(loaded.Image));
  TMemoryStream form;
  TWriter(form).WriteProperties(picture);
  form.SetPosition(0);
  TPicture copy;
  TReader(form).ReadProperties(copy);
  auto* gif = dynamic_cast<TGIFImage*>(copy.Graphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(Saved(*gif), Saved(*picture.Graphic()));
  // The reader has to stop exactly at the end: stopping short or running over would misplace
  // whatever follows in a real form stream.
  EXPECT_EQ(form.Position(), form.Size());
}

}  // namespace
}  // namespace pixolo::test
