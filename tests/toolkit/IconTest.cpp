// Icon files against ImageMagick: entries of every kind built at test time,
// read by us and by convert, compared pixel for pixel; and directories that lie.
#include <gtest/gtest.h>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/PictureReference.h"
#include "toolkit/Canvas.h"
#include "toolkit/Icon.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

// --- building icon files ---------------------------------------------------------------

// Pixel patterns, different at every position, so a row or column out of place shows.
std::uint8_t IndexAt(int x, int y, int bits) {
  return static_cast<std::uint8_t>((x * 3 + y * 5) % (1 << bits));
}
TPaletteEntry TableEntry(int i) {
  return {static_cast<std::uint8_t>(i * 73), static_cast<std::uint8_t>(255 - i * 11),
          static_cast<std::uint8_t>(i * 37), 0};
}
bool AndBitAt(int x, int y) {
  return (x + 2 * y) % 3 == 0;
}

enum class Alpha { Used, AllZero };

// A BMP entry: BITMAPINFOHEADER (40 bytes: size, width, doubled height,
// planes, bits, compression, image size, resolution x/y, colours used and
// important), the colour table for 8 bits and fewer (B, G, R, 0), the colour
// rows bottom-up, then the AND mask rows bottom-up; rows padded to 4 bytes.
std::vector<std::uint8_t> BmpEntry(int width, int height, int bits, Alpha alpha = Alpha::Used) {
  const int tableCount = bits <= 8 ? 1 << bits : 0;
  const std::size_t colorStride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t colorAt = 40 + 4 * static_cast<std::size_t>(tableCount);
  const std::size_t maskAt = colorAt + colorStride * height;
  std::vector<std::uint8_t> entry(maskAt + maskStride * height);
  Put32(entry, 0, 40);
  Put32(entry, 4, static_cast<std::uint32_t>(width));
  Put32(entry, 8, static_cast<std::uint32_t>(2 * height));
  Put16(entry, 12, 1);
  Put16(entry, 14, static_cast<std::uint32_t>(bits));
  for (int i = 0; i < tableCount; ++i) {
    const TPaletteEntry e = TableEntry(i);
    entry[40 + 4 * i] = e.peBlue;
    entry[41 + 4 * i] = e.peGreen;
    entry[42 + 4 * i] = e.peRed;
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &entry[colorAt + colorStride * (height - 1 - y)];
    std::uint8_t* mask = &entry[maskAt + maskStride * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      if (AndBitAt(x, y)) mask[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (bits <= 8) {
        const int bit = x * bits;
        row[bit / 8] |= static_cast<std::uint8_t>(IndexAt(x, y, bits) << (8 - bits - bit % 8));
        continue;
      }
      std::uint8_t* pixel = row + x * (bits / 8);
      pixel[0] = static_cast<std::uint8_t>(x * 20);
      pixel[1] = static_cast<std::uint8_t>(y * 15);
      pixel[2] = static_cast<std::uint8_t>((x + y) * 9);
      if (bits == 32)
        pixel[3] = alpha == Alpha::Used ? static_cast<std::uint8_t>((x * 40 + y * 13) % 256) : 0;
    }
  }
  return entry;
}

struct IcoEntry {
  int width;  // what the directory says (256 is written as 0)
  int height;
  int bits;
  std::vector<std::uint8_t> data;
};

// ICONDIR (reserved 0, type 1, count), one 16-byte ICONDIRENTRY per entry
// (width, height, colour count, reserved, planes, bit count, bytes, offset),
// then the entries' data in order.
std::vector<std::uint8_t> IcoFile(const std::vector<IcoEntry>& entries) {
  std::vector<std::uint8_t> file(6 + 16 * entries.size());
  Put16(file, 2, 1);
  Put16(file, 4, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 6 + 16 * i;
    file[at] = static_cast<std::uint8_t>(entries[i].width);
    file[at + 1] = static_cast<std::uint8_t>(entries[i].height);
    Put16(file, at + 4, 1);
    Put16(file, at + 6, static_cast<std::uint32_t>(entries[i].bits));
    Put32(file, at + 8, static_cast<std::uint32_t>(entries[i].data.size()));
    Put32(file, at + 12, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return file;
}

void Load(TIcon& icon, const std::vector<std::uint8_t>& file) {
  TCustomMemoryStream stream(file);
  icon.LoadFromStream(stream);
}

class IconFiles : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    test::WriteBytes(Path(name), bytes);
    return Path(name);
  }

  // A PNG made by convert: a seeded plasma, with an alpha ramp when asked.
  std::vector<std::uint8_t> Png(int width, int height, bool alpha) const {
    std::vector<std::string> args{
        "convert",       "-seed", "3", "-size", std::to_string(width) + "x" + std::to_string(height),
        "plasma:fractal"};
    if (alpha) args.insert(args.end(), {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"});
    args.push_back((alpha ? "PNG32:" : "PNG24:") + Path("entry.png"));
    EXPECT_EQ(test::RunProgram(args, dir_).status, 0);
    return test::ReadBytes(Path("entry.png"));
  }
};

TEST_F(IconFiles, EveryEntryKindDecodesAsImageMagickReadsIt) {
  const struct {
    const char* name;
    IcoEntry entry;
    TPixelFormat format;
    bool andMaskRules;  // alpha all 0: the AND mask holds, where convert shows all transparent
  } cases[] = {
      {"1 bit", {13, 11, 1, BmpEntry(13, 11, 1)}, TPixelFormat::pf1bit, false},
      {"4 bits", {13, 11, 4, BmpEntry(13, 11, 4)}, TPixelFormat::pf4bit, false},
      {"8 bits", {13, 11, 8, BmpEntry(13, 11, 8)}, TPixelFormat::pf8bit, false},
      {"24 bits", {13, 11, 24, BmpEntry(13, 11, 24)}, TPixelFormat::pf24bit, false},
      {"32 bits with alpha", {13, 11, 32, BmpEntry(13, 11, 32)}, TPixelFormat::pf32bit, false},
      {"32 bits, alpha unused",
       {13, 11, 32, BmpEntry(13, 11, 32, Alpha::AllZero)},
       TPixelFormat::pf32bit,
       true},
      {"PNG with alpha", {13, 11, 32, Png(13, 11, true)}, TPixelFormat::pf24bit, false},
      {"PNG without alpha", {13, 11, 24, Png(13, 11, false)}, TPixelFormat::pf24bit, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("kind.ico", IcoFile({c.entry}));
    TIcon icon;
    icon.LoadFromFile(path);
    ASSERT_EQ(icon.Width(), 13);
    ASSERT_EQ(icon.Height(), 11);
    EXPECT_EQ(icon.Bitmap().PixelFormat(), c.format);
    ASSERT_NE(icon.Bitmap().TransparencyMask(), nullptr);
    auto reference = test::MagickRgba(path, dir_);
    if (c.andMaskRules)
      for (std::size_t i = 3; i < reference.size(); i += 4)
        reference[i] = AndBitAt(static_cast<int>(i / 4 % 13), static_cast<int>(i / 4 / 13)) ? 0 : 255;
    EXPECT_EQ(test::Differences(icon.Bitmap(), reference, 0), "");

    TIconInfo info;
    ASSERT_TRUE(GetIconInfo(icon, info));
    EXPECT_EQ(info.Color, &icon.Bitmap());
    EXPECT_EQ(info.Mask, icon.Bitmap().TransparencyMask());
    EXPECT_EQ(info.Mask->BitCount(), 1);
  }
  TIconInfo info;
  EXPECT_FALSE(GetIconInfo(TIcon(), info));
}

TEST_F(IconFiles, TheLargestEntryIsThePictureByItsOwnHeader) {
  std::vector<IcoEntry> entries{{16, 16, 8, BmpEntry(16, 16, 8)},
                                {32, 32, 4, BmpEntry(32, 32, 4)},
                                {32, 32, 32, BmpEntry(32, 32, 32)},
                                {24, 24, 24, BmpEntry(24, 24, 24)},
                                {32, 32, 24, BmpEntry(32, 32, 24)}};
  // convert trusts the directory, so it reads the honest file.
  const auto reference = test::MagickRgba(Write("honest.ico", IcoFile(entries)) + "[2]", dir_);
  // Ours gets a directory whose first record claims 256 x 256 (written as 0).
  entries[0].width = entries[0].height = 256;
  TIcon icon;
  Load(icon, IcoFile(entries));
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Bitmap().PixelFormat(), TPixelFormat::pf32bit);  // the area ties, the depth decides
  EXPECT_EQ(test::Differences(icon.Bitmap(), reference, 0), "");

  // Among equals the first wins.
  TIcon twins;
  Load(twins, IcoFile({{8, 8, 24, BmpEntry(8, 8, 24)}, {8, 8, 24, BmpEntry(8, 8, 1)}}));
  EXPECT_EQ(twins.Bitmap().PixelFormat(), TPixelFormat::pf24bit);
}

TEST_F(IconFiles, DrawingPaintsOnlyWhereTheMaskIsClear) {
  TIcon icon;
  Load(icon, IcoFile({{13, 11, 8, BmpEntry(13, 11, 8)}}));
  TBitmap screen(26, 22, TPixelFormat::pf24bit);
  screen.Canvas().Brush().Color = RGB(1, 2, 3);
  screen.Canvas().FillRect(Rect(0, 0, 26, 22));
  screen.Canvas().StretchDraw(Rect(0, 0, 26, 22), icon);  // twice the size
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 26; ++x) {
      const TPaletteEntry e = TableEntry(IndexAt(x / 2, y / 2, 8));
      const TColor want = AndBitAt(x / 2, y / 2) ? RGB(1, 2, 3) : RGB(e.peRed, e.peGreen, e.peBlue);
      EXPECT_EQ(screen.PixelColor(x, y), want) << x << ", " << y;
    }
}

// Directory and entry offsets of the two-entry file the lying cases start from.
constexpr std::size_t kSecondRecord = 6 + 16;
constexpr std::size_t kFirstEntry = 6 + 2 * 16;

TEST_F(IconFiles, FilesThatLieFailWithTheIconMessageAndChangeNothing) {
  const std::vector<std::uint8_t> good =
      IcoFile({{8, 8, 8, BmpEntry(8, 8, 8)}, {13, 11, 4, BmpEntry(13, 11, 4)}});
  const std::size_t second = kFirstEntry + BmpEntry(8, 8, 8).size();  // where the second entry starts
  const std::size_t secondMaskBytes = 4 * 11;
  const auto patched = [&](std::size_t at, std::uint32_t value, int bytes = 4) {
    auto file = good;
    bytes == 2 ? Put16(file, at, value) : Put32(file, at, value);
    return file;
  };
  auto huge = patched(second + 4, 60000);
  Put32(huge, second + 8, 120000);
  auto damagedPng = Png(9, 9, true);
  const std::string_view text(reinterpret_cast<const char*>(damagedPng.data()), damagedPng.size());
  damagedPng.resize(text.find("IDAT") + 12);  // the image data cut short
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"five bytes", {good.begin(), good.begin() + 5}},
      {"reserved not 0", patched(0, 1, 2)},
      {"a cursor", patched(2, 2, 2)},
      {"no entries", patched(4, 0, 2)},
      {"more entries than the file holds", patched(4, 1000, 2)},
      {"entry bytes past the end",
       patched(kSecondRecord + 8, static_cast<std::uint32_t>(good.size() - second + 1))},
      {"offset past the end", patched(kSecondRecord + 12, static_cast<std::uint32_t>(good.size() + 10))},
      {"offset near 4 GiB", patched(kSecondRecord + 12, 0xFFFFFFF0u)},
      {"offset inside the directory", patched(kSecondRecord + 12, 20)},
      {"entry of 0 bytes", patched(kSecondRecord + 8, 0)},
      {"header larger than its entry", patched(second, 0x10000)},
      {"core header", patched(second, 12)},
      {"width 0", patched(second + 4, 0)},
      {"negative width", patched(second + 4, 0xFFFFFFF0u)},
      {"height 1", patched(second + 8, 1)},
      {"16 bits", patched(second + 14, 16, 2)},
      {"2 bits", patched(second + 14, 2, 2)},
      {"run-length compressed", patched(second + 16, 2)},
      {"300 colours", patched(second + 32, 300)},
      {"rows past the entry", patched(second + 4, 1000)},
      {"60000 x 60000 in a few bytes", huge},
      {"AND mask missing",
       patched(kSecondRecord + 8, static_cast<std::uint32_t>(good.size() - second - secondMaskBytes))},
      {"PNG entry of its signature only",
       IcoFile({{8, 8, 32, {damagedPng.begin(), damagedPng.begin() + 8}}})},
      {"PNG entry cut short", IcoFile({{9, 9, 32, damagedPng}})},
  };
  TIcon icon;
  Load(icon, good);
  for (const auto& c : cases) {
    EXPECT_EQ(test::FailureOf([&] { Load(icon, c.file); }),
              (test::Failure{FailureKind::InvalidIcon, "Symbol ist ungültig."}))
        << c.name;
    EXPECT_EQ(icon.Width(), 13) << c.name;
  }
  // The good file itself loads, the second entry shows.
  EXPECT_EQ(test::Differences(icon.Bitmap(), test::MagickRgba(Write("good.ico", good) + "[1]", dir_), 0), "");
}

TEST_F(IconFiles, APngEntryPastThePixelBudgetFailsBeforeAllocating) {
  // 100000 x 100000 pixels declared, 9 x 9 stored.
  TIcon icon;
  EXPECT_THROW(Load(icon, IcoFile({{0, 0, 32, test::PngWithSize(Png(9, 9, true), 100000, 100000)}})),
               EOutOfMemory);
  test::ScopedPixelBudget budget(9 * 9);  // less than 9 x 9 pixels of 24 bits
  EXPECT_THROW(Load(icon, IcoFile({{9, 9, 32, Png(9, 9, true)}})), EOutOfMemory);
}

TEST_F(IconFiles, ThePictureContainerOpensIconsAndCopiesKeepTheMask) {
  for (const char* extension : {"ico", "ICO"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TIcon>()) << extension;
  const auto file = IcoFile({{13, 11, 32, BmpEntry(13, 11, 32)}});
  const std::string path = Write("upper.ICO", file);
  TPicture picture;
  picture.LoadFromFile(path);
  auto* icon = dynamic_cast<TIcon*>(picture.Graphic());
  ASSERT_NE(icon, nullptr);
  // Saving writes the file back as it was read.
  TMemoryStream saved;
  icon->SaveToStream(saved);
  EXPECT_TRUE(std::equal(saved.Bytes().begin(), saved.Bytes().end(), file.begin(), file.end()));
  EXPECT_THROW(icon->SetWidth(4), EInvalidGraphicOperation);

  // A bitmap takes the colour picture and its mask; a picture copy is an icon again.
  const auto reference = test::MagickRgba(path, dir_);
  TBitmap bitmap;
  bitmap.Assign(icon);
  EXPECT_TRUE(bitmap.Transparent());
  EXPECT_EQ(test::Differences(bitmap, reference, 0), "");
  TPicture copy;
  copy.Assign(&picture);
  auto* copied = dynamic_cast<TIcon*>(copy.Graphic());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(test::Differences(copied->Bitmap(), reference, 0), "");
}

}  // namespace
}  // namespace pixolo
