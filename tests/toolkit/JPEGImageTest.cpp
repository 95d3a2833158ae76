#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <optional>

// Only libjpeg's list of message codes, to name the numbers the errors carry.
#include <jerror.h>

#include "tests/support/BitmapHelpers.h"
#include "tests/toolkit/JpegFixtures.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/JpegCodec.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;

// 32 x 16 pixels: four 8 x 8-aligned blocks of solid colour, which JPEG keeps
// nearly exact.
std::unique_ptr<TBitmap> Blocks() {
  auto bitmap = std::make_unique<TBitmap>(32, 16, TPixelFormat::pf32bit);
  const TColor colors[] = {kRed, kGreen, kBlue, clWhite};
  for (int i = 0; i < 4; ++i) {
    bitmap->Canvas().Brush().Color = colors[i];
    bitmap->Canvas().FillRect(Bounds(i * 8, 0, 8, 16));
  }
  return bitmap;
}

std::vector<std::uint8_t> BlocksFile() {
  auto bitmap = Blocks();
  TJPEGImage jpeg;
  jpeg.Assign(bitmap.get());
  TMemoryStream stream;
  jpeg.SaveToStream(stream);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

std::unique_ptr<TJPEGImage> Load(const std::vector<std::uint8_t>& file) {
  auto jpeg = std::make_unique<TJPEGImage>();
  TCustomMemoryStream stream(file);
  jpeg->LoadFromStream(stream);
  return jpeg;
}

void ExpectNear(TColor actual, TColor expected, int tolerance) {
  EXPECT_NEAR(GetRValue(actual), GetRValue(expected), tolerance) << std::hex << actual << " vs " << expected;
  EXPECT_NEAR(GetGValue(actual), GetGValue(expected), tolerance) << std::hex << actual << " vs " << expected;
  EXPECT_NEAR(GetBValue(actual), GetBValue(expected), tolerance) << std::hex << actual << " vs " << expected;
}

TEST(JPEGImage, IsKnownToThePictureContainerFromTheStart) {
  for (const char* extension : {"jpg", "JPG", "jpeg", "JPeG", "jpe", "JFIF"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TJPEGImage>()) << extension;
  const std::string filter = TPicture::GraphicFilter();
  EXPECT_NE(filter.find("|JPEG Image File (*.jpeg)|*.jpeg"), std::string::npos) << filter;
  EXPECT_NE(filter.find("|JPEG Image File (*.jpg)|*.jpg"), std::string::npos) << filter;
}

TEST(JPEGImage, CompressesABitmapAndDecodesIt24Bit) {
  const auto file = BlocksFile();
  ASSERT_GT(file.size(), 100u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  auto jpeg = Load(file);
  EXPECT_EQ(jpeg->Width(), 32);
  EXPECT_EQ(jpeg->Height(), 16);
  EXPECT_EQ(jpeg->Bitmap().PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(jpeg->GetPalette(), nullptr);
  ExpectNear(jpeg->Bitmap().PixelColor(2, 3), kRed, 8);
  ExpectNear(jpeg->Bitmap().PixelColor(12, 3), kGreen, 8);
  ExpectNear(jpeg->Bitmap().PixelColor(20, 12), kBlue, 8);
  ExpectNear(jpeg->Bitmap().PixelColor(30, 15), clWhite, 8);

  // The file is written back exactly as it was read.
  TMemoryStream saved;
  jpeg->SaveToStream(saved);
  EXPECT_TRUE(std::equal(saved.Bytes().begin(), saved.Bytes().end(), file.begin(), file.end()));
}

TEST(JPEGImage, DecodesToEightBitsWithAPaletteOnAPaletteDisplay) {
  const auto file = BlocksFile();
  test::ScopedScreenDepth palette(8);
  auto jpeg = Load(file);
  EXPECT_EQ(jpeg->Bitmap().PixelFormat(), TPixelFormat::pf8bit);
  ASSERT_NE(jpeg->GetPalette(), nullptr);
  EXPECT_LE(jpeg->GetPalette()->Count(), 256);
  ExpectNear(jpeg->Bitmap().PixelColor(2, 3), kRed, 24);
  ExpectNear(jpeg->Bitmap().PixelColor(20, 12), kBlue, 24);
}

TEST(JPEGImage, DrawsOpaqueWhateverItsTransparentSetting) {
  auto jpeg = Load(BlocksFile());
  jpeg->SetTransparent(true);
  TBitmap screen(32, 16, TPixelFormat::pf32bit);
  screen.Canvas().Brush().Color = RGB(1, 2, 3);
  screen.Canvas().FillRect(Rect(0, 0, 32, 16));
  screen.Canvas().Draw(0, 0, *jpeg);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(screen.PixelColor(x, 15), jpeg->Bitmap().PixelColor(x, 15)) << x;

  TBitmap copy;
  copy.Assign(jpeg.get());  // through the JPEG's AssignTo: its own format
  EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(copy.PixelColor(5, 5), jpeg->Bitmap().PixelColor(5, 5));
  EXPECT_THROW(jpeg->SetWidth(3), EInvalidGraphicOperation);
}

TEST(JPEGImage, DamagedFilesRaiseWithLibjpegsMessageNumberAndWords) {
  const auto good = BlocksFile();
  auto sofUnsupported = good;
  // The frame header marker FF C0 becomes FF C3 (lossless), which this libjpeg does not decode.
  for (std::size_t i = 2; i + 1 < sofUnsupported.size(); ++i) {
    if (sofUnsupported[i] == 0xFF && sofUnsupported[i + 1] == 0xC0) {
      sofUnsupported[i + 1] = 0xC3;
      break;
    }
  }
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
    int code;
    const char* words;  // libjpeg-turbo's text for the code
  } cases[] = {
      {"empty", {}, JERR_INPUT_EMPTY, "Empty input file"},
      {"not a JPEG", {'h', 'e', 'l', 'l', 'o'}, JERR_NO_SOI, "Not a JPEG file: starts with 0x68 0x65"},
      {"lossless frame", sofUnsupported, JERR_SOF_UNSUPPORTED, "Unsupported JPEG process: SOF type 0xc3"},
      {"only the start marker", {0xFF, 0xD8}, JERR_NO_IMAGE, "JPEG datastream contains no image"},
  };
  for (const auto& c : cases) {
    TJPEGImage jpeg;
    EXPECT_EQ(test::MessageOf<EJPEG>([&] { Load(c.file); }),
              "JPEG error #" + std::to_string(c.code) + " (JPEG-Bibliothek: " + c.words + ")")
        << c.name;
  }
  // EJPEG is an invalid-graphic error, so the picture container reports it like any other.
  EXPECT_THROW(Load({'x'}), EInvalidGraphic);
}

TEST(JPEGImage, AFileCutShortShowsWhatArrived) {
  auto file = BlocksFile();
  file.resize(file.size() - 20);  // inside the scan data: the end marker and some blocks are gone
  auto jpeg = Load(file);
  EXPECT_EQ(jpeg->Width(), 32);
  ExpectNear(jpeg->Bitmap().PixelColor(2, 3), kRed, 8);
}

TEST(JPEGImage, PixelBudgetApplies) {
  const auto file = BlocksFile();
  test::ScopedPixelBudget budget(32 * 3 * 16 - 1);
  EXPECT_THROW(Load(file), EOutOfMemory);
}

TEST(JPEGImage, ProgressiveFilesDecodeLikeTheirBaselineTwins) {
  // Successive approximation restores every coefficient exactly, so once all
  // scans are in, the pixels are those of the same picture coded in one scan.
  for (const bool colour : {false, true}) {
    const auto baseline = test::EncodeTestJpeg({.Width = 40, .Height = 24, .Colour = colour});
    const auto progressive =
        test::EncodeTestJpeg({.Width = 40, .Height = 24, .Progressive = true, .Colour = colour});
    EXPECT_EQ(test::ScanCount(progressive), colour ? 10 : 6);
    EXPECT_EQ(test::Colors(Load(progressive)->Bitmap()), test::Colors(Load(baseline)->Bitmap())) << colour;
  }
}

TEST(JPEGImage, ScansPastTheLimitsFail) {
  const auto small = test::EncodeTestJpeg({.Progressive = true});
  const int scans = test::ScanCount(small);
  // Scans of "end of band" runs cost a few bytes each but a pass over every
  // block: seconds of work without the limits. The last scan of libjpeg's
  // grey script refines coefficients 1 to 63, the costliest kind.
  const auto flat = test::EncodeTestJpeg({.Width = 1024, .Height = 1024, .Progressive = true, .Flat = true});
  const auto large = test::EncodeTestJpeg({.Width = 2048, .Height = 2048, .Progressive = true, .Flat = true});
  const std::optional<FailureKind> loads;
  const std::optional<FailureKind> tooMany = FailureKind::JPEGTooManyScans;
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
    std::optional<FailureKind> failure;
  } cases[] = {
      {"as many scans as allowed", test::RepeatScan(small, 2, kJpegMaxScans - scans), loads},
      {"one scan more", test::RepeatScan(small, 2, kJpegMaxScans - scans + 1), tooMany},
      {"scan bomb", test::RepeatScan(flat, 2, 20'000), tooMany},
      {"fewer scans, but each a full refinement pass", test::RepeatScan(large, 5, 900), tooMany},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::KindOf([&] { Load(c.file); }), c.failure) << c.name << ", " << c.file.size() << " bytes";
  EXPECT_EQ(test::MessageOf<EJPEG>([&] { Load(cases[1].file); }), "JPEG-Bild hat zu viele Scans.");
}

// The process's peak resident memory so far.
std::int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::int64_t{usage.ru_maxrss} * 1024;
}

TEST(JPEGImage, BitmapAndLibjpegsBuffersShareThePixelBudget) {
  // 512 x 512 grey: a 24-bit bitmap of 768 KiB; a progressive file also keeps
  // every coefficient (512 KiB) until its last scan is in.
  const auto baseline = test::EncodeTestJpeg({.Width = 512, .Height = 512});
  const auto progressive = test::EncodeTestJpeg({.Width = 512, .Height = 512, .Progressive = true});
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& file;
    std::int64_t budget;
    bool loads;
  } cases[] = {
      {"baseline", baseline, 1 << 20, true},
      {"progressive", progressive, 1 << 20, false},
      {"progressive, room for both", progressive, 3 << 20, true},
  };
  for (const auto& c : cases) {
    test::ScopedPixelBudget budget(c.budget);
    if (c.loads) {
      EXPECT_NO_THROW(Load(c.file)) << c.name;
    } else {
      EXPECT_THROW(Load(c.file), EOutOfMemory) << c.name;
    }
  }
}

TEST(JPEGImage, ATruncatedFileDeclaringAHugePictureFailsBeforeDecoding) {
  // Its first scan only, declaring 18900 x 18900: the bitmap alone (1022 MiB)
  // would just fit a budget of 1 GiB, the coefficients (681 MiB) do not.
  const auto file = test::WithDeclaredSize(test::CutAfterScan(test::EncodeTestJpeg({.Progressive = true}), 0),
                                           18900, 18900);
  test::ScopedPixelBudget budget(std::int64_t{1} << 30);
  const std::int64_t peakBefore = PeakResidentBytes();
  EXPECT_THROW(Load(file), EOutOfMemory);
  EXPECT_LT(PeakResidentBytes() - peakBefore, std::int64_t{64} << 20) << "nothing large was touched";
}

TEST(JPEGImage, ClipboardCarriesTheBitmap) {
  auto jpeg = Load(BlocksFile());
  TClipboardFormat format = 0;
  THandle data;
  HPALETTE palette;
  jpeg->SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, CF_BITMAP);
  TJPEGImage back;
  back.LoadFromClipboardFormat(format, data, palette);
  EXPECT_EQ(back.Bitmap().PixelColor(20, 12), jpeg->Bitmap().PixelColor(20, 12));
  EXPECT_TRUE(back.Data().empty());  // compressed only when saved
}

}  // namespace
}  // namespace pixolo
