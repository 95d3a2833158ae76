// Pictures turned into frames: indexed bitmaps keep their indexes and
// colours, true-colour pictures are imported colour by colour, masks become a
// transparent colour, frames are copied; what giflib reads back from the
// written file is the reference for colours and transparency.
#include <gtest/gtest.h>

#include <numeric>

#include "gif/PixoloGIF.h"
#include "gif/write/FrameConversion.h"
#include "tests/support/BitmapHelpers.h"
#include "tests/support/FailurePrinting.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/LoadResult.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Icon.h"
#include "toolkit/Picture.h"

namespace pixolo::test {
namespace {

HPALETTE PaletteOf(std::initializer_list<TColor> colors) {
  std::vector<TPaletteEntry> entries;
  for (const TColor c : colors) entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
  return CreatePalette(entries);
}

// A bitmap of the given bits whose rows are written byte by byte.
std::unique_ptr<TBitmap> RawBitmap(int width, int height, TPixelFormat format, HPALETTE palette,
                                   const std::vector<Bytes>& rows) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Recreate(width, height, format, std::move(palette));
  for (int y = 0; y < height; ++y)
    std::copy(rows[static_cast<std::size_t>(y)].begin(), rows[static_cast<std::size_t>(y)].end(),
              bitmap->ScanLine(y));
  return bitmap;
}

// A 24-bit bitmap of the colours, row by row.
std::unique_ptr<TBitmap> TrueColour(int width, int height, const std::vector<TColor>& colors) {
  auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
  for (int i = 0; i < width * height; ++i) {
    std::uint8_t* pixel = bitmap->ScanLine(i / width) + 3 * (i % width);
    const TColor c = colors[static_cast<std::size_t>(i)];
    pixel[0] = GetBValue(c);
    pixel[1] = GetGValue(c);
    pixel[2] = GetRValue(c);
  }
  return bitmap;
}

Bytes PixelsOf(const TGIFSubImage& frame) {
  return {frame.PixelSpan().begin(), frame.PixelSpan().end()};
}

std::vector<TColor> TableOf(const TGIFColorMap& colors) {
  std::vector<TColor> out;
  for (int i = 0; i < colors.EntryCount(); ++i) out.push_back(TGIFColorMap::TripleToColor(colors.Triple(i)));
  return out;
}

// The picture saved and read back by giflib.
GiflibRead ThroughGiflib(TGIFImage& image) {
  TMemoryStream out;
  image.SaveToStream(out);
  const auto read = ReadWithGiflib(Bytes(out.Bytes().begin(), out.Bytes().end()));
  EXPECT_TRUE(read.has_value());
  return read.value_or(GiflibRead{});
}

// A picture with one frame converted from source.
struct Converted {
  std::unique_ptr<TGIFImage> Image = std::make_unique<TGIFImage>();
  std::vector<ProgressReport> Progress;
  std::optional<FailureKind> Failure;
  TGIFSubImage* Frame = nullptr;

  explicit Converted(const TPersistent& source, TGIFReductionMethod method = redNone) {
    Image->ReductionMethod = method;
    Image->OnProgress = [this](TObject*, TProgressStage stage, std::uint8_t percent, bool redraw,
                               const TRect&, const std::string& m) {
      Progress.push_back({stage, percent, redraw, m});
    };
    auto frame = std::make_unique<TGIFSubImage>(Image.get());
    Frame = frame.get();
    Image->AddFrame(std::move(frame));
    try {
      Frame->Assign(&source);
    } catch (const Exception& e) {
      Failure = e.Kind();
    }
  }
};

TEST(FrameConversion, IndexedBitmapsKeepTheirIndexesAndColours) {
  const HPALETTE two = PaletteOf({clRed, clWhite});
  const HPALETTE four = PaletteOf({clBlack, clRed, 0x00FF00, 0xFF0000});
  const HPALETTE five = PaletteOf({0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0});
  const struct {
    std::unique_ptr<TBitmap> bitmap;
    Bytes pixels;
    std::vector<TColor> table;
  } cases[] = {
      {RawBitmap(10, 2, TPixelFormat::pf1bit, two, {{0b10110000, 0b01000000}, {0b00000000, 0b11000000}}),
       {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
       {clRed, clWhite}},
      {RawBitmap(3, 2, TPixelFormat::pf4bit, four, {{0x31, 0x20}, {0x03, 0x10}}),
       {3, 1, 2, 0, 3, 1},
       {clBlack, clRed, 0x00FF00, 0xFF0000}},
      {RawBitmap(3, 2, TPixelFormat::pf8bit, five, {{4, 0, 2}, {1, 3, 4}}),
       {4, 0, 2, 1, 3, 4},
       {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0}},
  };
  for (const auto& c : cases) {
    Converted converted(*c.bitmap);
    ASSERT_EQ(converted.Failure, NoFailure) << c.bitmap->BitCount();
    EXPECT_EQ(PixelsOf(*converted.Frame), c.pixels) << c.bitmap->BitCount();
    EXPECT_EQ(TableOf(converted.Frame->LocalColors()), c.table) << c.bitmap->BitCount();
    EXPECT_EQ(converted.Frame->FrameWidth(), c.bitmap->Width());
    EXPECT_EQ(converted.Image->Width(), c.bitmap->Width());  // the empty screen grew to the frame
    EXPECT_FALSE(converted.Frame->IsTransparent());
  }
}

TEST(FrameConversion, TrueColourIsImportedInTheOrderColoursFirstAppear) {
  const TColor a = 0x112233, b = 0x445566, c = 0x778899;
  const std::vector<TColor> colors{b, b, a, b, c, a, c, c};
  Converted converted(*TrueColour(4, 2, colors));
  ASSERT_EQ(converted.Failure, NoFailure);
  EXPECT_EQ(TableOf(converted.Frame->LocalColors()), (std::vector<TColor>{b, a, c}));
  EXPECT_EQ(PixelsOf(*converted.Frame), (Bytes{0, 0, 1, 0, 2, 1, 2, 2}));
  const GiflibRead read = ThroughGiflib(*converted.Image);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(read.Shown(0, i % 4, i / 4), colors[static_cast<std::size_t>(i)]) << i;
}

TEST(FrameConversion, TooManyColoursFailWithoutLeavingHalfAFrame) {
  // 257 colours, more than the 8-slot cache can hold, so the table is searched too.
  std::vector<TColor> colors(300);
  for (std::size_t i = 0; i < colors.size(); ++i)
    colors[i] = RGB(static_cast<std::uint8_t>(i % 257), static_cast<std::uint8_t>((i % 257) >> 8), 7);
  const auto bitmap = TrueColour(30, 10, colors);
  bitmap->SetTransparent(true);
  Converted converted(*bitmap);
  EXPECT_EQ(converted.Failure, FailureKind::GIFColorTableOverflow);
  EXPECT_TRUE(converted.Frame->IsEmpty());
  EXPECT_EQ(converted.Frame->LocalColors().EntryCount(), 0);
  EXPECT_EQ(converted.Frame->ExtensionBlocks().ItemCount(), 0);
  EXPECT_FALSE(converted.Frame->IsTransparent());
  ASSERT_FALSE(converted.Progress.empty());
  EXPECT_EQ(converted.Progress.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(converted.Progress.back().Percent, 0);
}

TEST(FrameConversion, ProgressBeforeEvery32ndRow) {
  const Bytes row(5, 1);
  Converted converted(
      *RawBitmap(5, 70, TPixelFormat::pf8bit, PaletteOf({clBlack, clWhite}), std::vector<Bytes>(70, row)));
  std::vector<std::pair<TProgressStage, int>> seen;
  for (const auto& p : converted.Progress) {
    EXPECT_EQ(p.Message, "Converting...");
    seen.emplace_back(p.Stage, p.Percent);
  }
  using S = TProgressStage;
  EXPECT_EQ(seen, (std::vector<std::pair<S, int>>{{S::psStarting, 0},
                                                  {S::psRunning, 0},
                                                  {S::psRunning, 46},
                                                  {S::psRunning, 91},
                                                  {S::psEnding, 100}}));
}

TEST(FrameConversion, AMaskedBitmapGetsABlackTransparentColourAtTheEnd) {
  // The bottom-left colour (green) is the transparent one; blue is in the
  // table but used by no pixel, so ordering by use drops it.
  const TColor green = 0x00FF00, red = clRed, blue = 0xFF0000;
  auto bitmap = RawBitmap(3, 2, TPixelFormat::pf8bit, PaletteOf({blue, red, green}), {{1, 2, 1}, {2, 1, 1}});
  bitmap->SetTransparent(true);
  Converted converted(*bitmap);
  ASSERT_EQ(converted.Failure, NoFailure);
  TGIFSubImage& frame = *converted.Frame;
  EXPECT_EQ(TableOf(frame.LocalColors()), (std::vector<TColor>{red, green, clBlack}));
  ASSERT_NE(frame.GraphicControl(), nullptr);
  EXPECT_TRUE(frame.IsTransparent());
  EXPECT_EQ(frame.GraphicControl()->TransparentIndex(), 2);
  EXPECT_EQ(PixelsOf(frame), (Bytes{0, 2, 0, 2, 0, 0}));

  const GiflibRead read = ThroughGiflib(*converted.Image);
  ASSERT_EQ(read.Frames.size(), 1u);
  EXPECT_EQ(read.Frames[0].Transparent, 2);
  const std::vector<long> shown{red, -1, red, -1, red, red};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read.Shown(0, i % 3, i / 3), shown[static_cast<std::size_t>(i)]) << i;
}

// A 16 x 17 frame using each of 256 colours (entry i is (i, i, 255 - i)) once
// in rows 0 to 15, and colour 200 in all of row 16.
struct FullTable {
  TGIFImage Image;
  TGIFSubImage* Frame;

  FullTable() {
    std::vector<TPaletteEntry> entries(256);
    for (int i = 0; i < 256; ++i)
      entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                              static_cast<std::uint8_t>(255 - i), 0};
    std::vector<Bytes> rows(17, Bytes(16, 200));
    for (int i = 0; i < 256; ++i)
      rows[static_cast<std::size_t>(i / 16)][static_cast<std::size_t>(i % 16)] = static_cast<std::uint8_t>(i);
    const auto bitmap = RawBitmap(16, 17, TPixelFormat::pf8bit, CreatePalette(entries), rows);
    auto frame = std::make_unique<TGIFSubImage>(&Image);
    Frame = frame.get();
    Image.AddFrame(std::move(frame));
    Frame->Assign(bitmap.get());
  }

  static long Colour(int i) { return i | (i << 8) | ((255 - i) << 16); }
  static long Original(int x, int y) { return Colour(y < 16 ? y * 16 + x : 200); }
};

std::unique_ptr<TBitmap> Mask(int width, int height, const std::vector<TPoint>& marked) {
  auto mask = std::make_unique<TBitmap>();
  mask->Recreate(width, height, TPixelFormat::pf1bit, nullptr);
  for (const TPoint p : marked) mask->ScanLine(p.Y)[p.X / 8] |= static_cast<std::uint8_t>(0x80 >> (p.X % 8));
  return mask;
}

TEST(FrameConversion, AFullTableGivesItsLeastUsedColourToTransparency) {
  // Colour 3 is used only under the mask: it becomes the transparent one and
  // every other pixel keeps its colour.
  {
    FullTable full;
    std::vector<TPoint> marked{{3, 0}};
    for (int x = 0; x < 16; ++x) marked.push_back({x, 16});
    TFrameConversion(*full.Frame).MaskToTransparency(*Mask(16, 17, marked));
    const GiflibRead read = ThroughGiflib(full.Image);
    ASSERT_EQ(read.Frames.size(), 1u);
    EXPECT_GE(read.Frames[0].Transparent, 0);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool masked = y == 16 || (y == 0 && x == 3);
        EXPECT_EQ(read.Shown(0, x, y), masked ? -1 : FullTable::Original(x, y)) << x << "," << y;
      }
  }
  // Every colour is shown by an opaque pixel: the least used one (255, whose
  // entry comes last after ordering by use) shows as its nearest colour, 254.
  {
    FullTable full;
    std::vector<TPoint> marked;
    for (int x = 0; x < 16; ++x) marked.push_back({x, 16});
    TFrameConversion(*full.Frame).MaskToTransparency(*Mask(16, 17, marked));
    const GiflibRead read = ThroughGiflib(full.Image);
    ASSERT_EQ(read.Frames.size(), 1u);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 16; ++x) {
        const long expected = y == 16                ? -1
                              : (y == 15 && x == 15) ? FullTable::Colour(254)
                                                     : FullTable::Original(x, y);
        EXPECT_EQ(read.Shown(0, x, y), expected) << x << "," << y;
      }
  }
  // A mask that marks nothing changes nothing.
  {
    FullTable full;
    TFrameConversion(*full.Frame).MaskToTransparency(*Mask(16, 17, {}));
    EXPECT_FALSE(full.Frame->IsTransparent());
    EXPECT_EQ(full.Frame->ExtensionBlocks().ItemCount(), 0);
  }
}

// Paints a red square at (1, 1)-(3, 3) and nothing else, as a vector picture does.
class TSquare : public TGraphic {
 public:
  void Draw(TCanvas& canvas, const TRect& rect) override {
    canvas.Brush().Color = clRed;
    canvas.FillRect(Rect(rect.Left + 1, rect.Top + 1, rect.Left + 3, rect.Top + 3));
  }
  bool GetEmpty() const override { return false; }
  int GetWidth() const override { return 4; }
  int GetHeight() const override { return 4; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
};

TEST(FrameConversion, OtherPicturesAreDrawnAndAMetafileIsTransparentWherePaintsNothing) {
  TSquare square;
  TBitmap rendered;
  RenderToBitmap(rendered, square);
  EXPECT_EQ(rendered.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(rendered.PixelColor(0, 0), clBlack);
  EXPECT_EQ(rendered.PixelColor(1, 2), clRed);

  // As a picture it is drawn over white; then made transparent outside the square.
  Converted converted(square);
  ASSERT_EQ(converted.Failure, NoFailure);
  TFrameConversion(*converted.Frame).MetafileTransparency(square);
  const GiflibRead read = ThroughGiflib(*converted.Image);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(read.Shown(0, x, y), inside ? clRed : -1) << x << "," << y;
    }

  // A picture container hands over its picture.
  TPicture picture;
  picture.SetGraphic(RawBitmap(2, 1, TPixelFormat::pf8bit, PaletteOf({clRed, clWhite}), {{1, 0}}));
  Converted fromPicture(picture);
  EXPECT_EQ(PixelsOf(*fromPicture.Frame), (Bytes{1, 0}));
}

// A 2 x 2 icon of one 24-bit entry, red and green over blue and white, whose
// AND mask marks the green pixel transparent.
Bytes TinyIcon() {
  Bytes ico{0, 0, 1, 0, 1, 0};  // reserved, type 1 (icon), one entry
  Append(ico, {2, 2, 0, 0, 1, 0, 24, 0});
  AppendWord(ico, 40 + 16 + 8);  // bytes of the entry
  AppendWord(ico, 0);
  AppendWord(ico, 22);  // where it starts
  AppendWord(ico, 0);
  // BITMAPINFOHEADER: size 40, 2 wide, 4 high (colours and mask), 1 plane, 24 bits, then zeros.
  Append(ico, {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0});
  Append(ico, Bytes(24, 0));
  // Colour rows bottom-up, blue green red each, padded to 4 bytes.
  Append(ico, {255, 0, 0, 255, 255, 255, 0, 0});
  Append(ico, {0, 0, 255, 0, 255, 0, 0, 0});
  // Mask rows bottom-up: nothing, then the second pixel of the top row.
  Append(ico, {0, 0, 0, 0, 0x40, 0, 0, 0});
  return ico;
}

TEST(FrameConversion, AnIconIsTransparentWhereItsMaskIsSet) {
  const Bytes file = TinyIcon();
  TIcon icon;
  TCustomMemoryStream stream(file);
  icon.LoadFromStream(stream);
  Converted converted(icon);
  ASSERT_EQ(converted.Failure, NoFailure);
  const GiflibRead read = ThroughGiflib(*converted.Image);
  ASSERT_EQ(read.Frames.size(), 1u);
  EXPECT_EQ(read.Shown(0, 0, 0), clRed);
  EXPECT_EQ(read.Shown(0, 1, 0), -1);
  EXPECT_EQ(read.Shown(0, 0, 1), 0xFF0000);
  EXPECT_EQ(read.Shown(0, 1, 1), clWhite);
}

TEST(FrameConversion, PicturesNoFrameCanHoldFailBeforeAllocating) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  const auto wide = RawBitmap(70000, 1, TPixelFormat::pf1bit, nullptr, {Bytes{}});
  EXPECT_EQ(KindOf([&] { frame.Assign(wide.get()); }), FailureKind::GIFInvalidDimensions);
  EXPECT_TRUE(frame.IsEmpty());

  image.SetMaxPixelMemory(100);
  const auto big = TrueColour(20, 10, std::vector<TColor>(200, clRed));
  EXPECT_EQ(KindOf([&] { frame.Assign(big.get()); }), FailureKind::OutOfMemory);
  EXPECT_TRUE(frame.IsEmpty());
  EXPECT_EQ(image.PixelMemoryInUse(), 0);

  TGIFColorMap& notAPicture = image.GlobalColors();
  EXPECT_EQ(MessageOf<EConvertError>([&] { frame.Assign(&notAPicture); }),
            "TGIFGlobalColorMap kann nicht zu  TGIFSubImage zugewiesen werden");
}

TEST(FrameCopy, EqualPixelsTableAndDescriptorWithNewExtensions) {
  Bytes file = Header(6, 4, 0x81);
  Append(file, ColorTable(4));
  Append(file, GraphicControl(0x05, 30, 1));
  Append(file, {0x21, 0xFE, 0x02, 'h', 'i', 0x00});  // a comment
  Append(file, ImageDescriptor(1, 1, 2, 2, 0x80));
  Append(file, ColorTable(2));
  Append(file, LiteralImageData(2, {1, 0, 0, 1}));
  Append(file, ImageDescriptor(0, 0, 3, 1));  // on the global table
  Append(file, LiteralImageData(2, {3, 2, 1}));
  Append(file, {0x3B});
  const Loaded source = Load(file);
  ASSERT_EQ(source.Failure, NoFailure);

  TGIFImage other;  // another picture, without a global table
  for (int i = 0; i < 2; ++i) {
    TGIFSubImage& original = source.Frame(i);
    other.AddFrame(original);
    TGIFSubImage& copy = *other.FrameList().FrameAt(i);
    EXPECT_EQ(PixelsOf(copy), PixelsOf(original));
    EXPECT_EQ(copy.Descriptor(), original.Descriptor());
    EXPECT_EQ(TableOf(copy.LocalColors()), TableOf(original.EffectiveColorMap()));
    EXPECT_EQ(copy.IsTransparent(), original.IsTransparent());
    ASSERT_EQ(copy.ExtensionBlocks().ItemCount(), original.ExtensionBlocks().ItemCount());
    for (int e = 0; e < copy.ExtensionBlocks().ItemCount(); ++e) {
      EXPECT_NE(copy.ExtensionBlocks().ExtensionAt(e), original.ExtensionBlocks().ExtensionAt(e));
      EXPECT_EQ(copy.ExtensionBlocks().ExtensionAt(e)->Frame(), &copy);
    }
  }
  EXPECT_EQ(other.FrameList().FrameAt(0)->GraphicControl()->TransparentIndex(), 1);
  // The screen grew to hold the frames: 1 + 2 wide and high, then 3 wide.
  EXPECT_EQ(other.Width(), 3);
  EXPECT_EQ(other.Height(), 3);
  // Both read the same colours through giflib.
  const GiflibRead read = ThroughGiflib(other);
  const auto original = ReadWithGiflib(file);
  ASSERT_TRUE(original.has_value());
  for (std::size_t f = 0; f < 2; ++f)
    for (int y = 0; y < read.Frames[f].Height; ++y)
      for (int x = 0; x < read.Frames[f].Width; ++x) EXPECT_EQ(read.Shown(f, x, y), original->Shown(f, x, y));
}

}  // namespace
}  // namespace pixolo::test
