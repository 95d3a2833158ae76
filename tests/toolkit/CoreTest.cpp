// The lead's core pieces where callers depend on exact behaviour: MulDiv's
// rounding, system colours, streams, the assignment error text and the
// picture container's choice of class.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "tests/support/BitmapHelpers.h"
#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

// Pins down exact results of the toolkit's basic calls by comparing them with literal values. The
// stream tests work mostly in memory, and the exception tests check the FailureKind an error
// carries as well as its type and text. The picture tests share a fixture with a scratch
// directory: they write small files there, load them through TPicture, and check which graphic
// class results or that a failed load leaves the earlier graphic in place. German messages are
// compared whole, so a change in wording or spacing breaks them.
struct MulDivCase {
  int a, b, c, expected;
};

// The quotient goes to the nearest integer: 3 * 1 / 2 = 1.5 gives 2, 2 * 1 / -4 = -0.5 gives -1,
// and 1 * 1 / -3 gives 0. Failure is reported as -1, which is also a proper result (-1 * 1 / 2),
// so a caller cannot recognise failure by the value alone.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsOnZeroDivisorOrOverflow) {
  const MulDivCase cases[] = {
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {1, -1, 2, -1},
      {-1, -1, 2, 1},
      {3, 1, 2, 2},
      {5, 1, 4, 1},
      {7, 1, 4, 2},
      {-7, 1, 4, -2},
      {2, 1, -4, -1},
      {1, 1, -3, 0},
      {10, 100, 3, 333},
      {20, 100, 3, 667},
      {5, 7, 0, -1},
      {0, 0, 0, -1},
      {INT_MAX, INT_MAX, 1, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {65536, 65536, 65536, 65536},  // the 64-bit intermediate
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(ColorToRGB, ResolvesSystemColoursAndPassesPlainOnes) {
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
  // Red is the low byte and blue the high one, so a colour literal reads blue, green, red from the
  // left.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
}

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream stream;
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
  stream.WriteBuffer(bytes, 5);
  EXPECT_EQ(stream.Size(), 5);
  // Seek answers the new position: two before the end of five bytes is 3, so the next two bytes
  // are 4 and 5.
  EXPECT_EQ(stream.Seek(-2, TSeekOrigin::soEnd), 3);
  std::uint8_t two[2] = {};
  stream.ReadBuffer(two, 2);
  EXPECT_EQ(two[0], 4);
  EXPECT_EQ(two[1], 5);
  // At the end Read answers 0 without raising, while ReadBuffer insists on the full count and
  // throws.
  EXPECT_EQ(stream.Read(two, 2), 0);
  EXPECT_THROW(stream.ReadBuffer(two, 1), EReadError);
  // A write inside the stream replaces bytes in place: the 2 at index 1 becomes 1.
  stream.SetPosition(1);
  stream.WriteBuffer(bytes, 1);
  EXPECT_EQ(stream.Bytes()[1], 1);

  TCustomMemoryStream view(stream.Bytes());
  EXPECT_EQ(view.Write(bytes, 1), 0);  // a view never writes
  std::uint8_t all[5] = {};
  // Reading all five bytes also shows that the refused write did not move the view's position from
  // 0.
  view.ReadBuffer(all, 5);
  EXPECT_EQ(all[4], 5);
}

TEST(Streams, MemoryStreamsAnswerTheirBytesAsOneViewOthersNone) {
  TMemoryStream stream;
  EXPECT_TRUE(stream.ContiguousBytes().empty());
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
  stream.WriteBuffer(bytes, 5);
  // The stream's own memory, all of it; Position indexes into it.
  const std::span<const std::uint8_t> own = stream.ContiguousBytes();
  // Equal addresses prove that the span is the stream's memory and not a copy.
  EXPECT_EQ(own.data(), stream.Memory());
  EXPECT_EQ(own.size(), 5u);
  stream.SetPosition(3);
  std::uint8_t next = 0;
  stream.ReadBuffer(&next, 1);
  // Position 3 means the fourth byte, so both sides are 4; the span still starts at byte 0
  // wherever the stream stands.
  EXPECT_EQ(next, own[3]);

  TCustomMemoryStream view(std::span<const std::uint8_t>(bytes, 4));
  EXPECT_EQ(view.ContiguousBytes().data(), bytes);
  EXPECT_EQ(view.ContiguousBytes().size(), 4u);

  TFileStream file(PIXOLO_SOURCE_DIR "/README.md", fmOpenRead | fmShareDenyWrite);
  EXPECT_TRUE(file.ContiguousBytes().empty()) << "a file has no view: it is read through Read";
}

TEST(Streams, FileStreamErrorsCarryTheGermanText) {
  EXPECT_EQ(test::MessageOf<EFOpenError>([] { TFileStream("/nonexistent/dir/file.bin", fmOpenRead); }),
            "Datei /nonexistent/dir/file.bin kann nicht geöffnet werden");
  // Creating a file does not create its missing directory, and the failure has its own type, apart
  // from the one for opening.
  EXPECT_THROW(TFileStream("/nonexistent/dir/new.bin", fmCreate), EFCreateError);
}

// A persistent object that TBitmap cannot take over, used to provoke the assignment error; its
// class name appears in the expected text.
class TNotAGraphic : public TPersistent {};

// Callers tell failures apart by kind; the kind must survive the trip to
// another thread (Clone, Rethrow) as the message does.
TEST(Exceptions, CarryTheirKindBesideTheMessage) {
  const EOutOfMemory memory;
  EXPECT_EQ(memory.Kind(), FailureKind::OutOfMemory);
  EXPECT_EQ(memory.Message(), "Zu wenig Arbeitsspeicher.");
  EXPECT_EQ(EAbort().Kind(), FailureKind::Aborted);
  EXPECT_EQ(Exception("plain").Kind(), FailureKind::Unspecified);

  TBitmap bitmap;
  TNotAGraphic other;
  try {
    bitmap.Assign(&other);
    FAIL() << "assigned";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Kind(), FailureKind::AssignFailed);
    // The copy is held through the base class, yet Rethrow must throw it as the derived type, or
    // the EConvertError handler below would not catch it.
    const std::unique_ptr<Exception> copy = e.Clone();
    try {
      copy->Rethrow();
    } catch (const EConvertError& again) {
      EXPECT_EQ(again.Kind(), FailureKind::AssignFailed);
      EXPECT_EQ(again.Message(), e.Message());
    }
  }
  try {
    TFileStream("/nonexistent/dir/file.bin", fmOpenRead);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Kind(), FailureKind::FileOpen);
  }
}

TEST(Assign, FailureNamesBothClassesWithTwoBlanks) {
  TBitmap bitmap;
  TNotAGraphic other;
  // The source class is named first and the target second. The doubled blank before the target is
  // part of the expected text and must stay.
  EXPECT_EQ(test::MessageOf<EConvertError>([&] { bitmap.Assign(&other); }),
            "TNotAGraphic kann nicht zu  TBitmap zugewiesen werden");
}

// Gives each test a directory of its own, named after the seed and the running test, so tests of
// this fixture do not meet each other's files. TearDown deletes it with everything in it.
class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pixolo-picture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(PictureFiles, PicksTheClassByExtensionWithoutRegardToCase) {
  auto bitmap = test::MakeBitmap(TPixelFormat::pf24bit, 2, 1, {test::kRed, test::kBlue});
  bitmap->SaveToFile(Path("upper.BMP"));
  TPicture picture;
  picture.LoadFromFile(Path("upper.BMP"));
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 2);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(TPicture::FileFormatClass("Bmp"), GraphicClassOf<TBitmap>());
  EXPECT_EQ(TPicture::FileFormatClass("DIB"), GraphicClassOf<TBitmap>());
}

TEST_F(PictureFiles, AFailedLoadKeepsTheOldPictureAndPassesTheError) {
  auto bitmap = test::MakeBitmap(TPixelFormat::pf24bit, 3, 1, {test::kRed, test::kBlue, test::kGreen});
  bitmap->SaveToFile(Path("good.bmp"));
  // The file begins with a bitmap's two signature letters, but no valid header follows, so the
  // load fails on its contents and not on its name.
  std::ofstream(Path("bad.bmp")) << "BM but nothing else";
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.LoadFromFile(Path("good.bmp"));
  // Kept to compare the address later: the same object must survive, not an equal one loaded
  // again.
  TGraphic* before = picture.Graphic();
  EXPECT_EQ(changes, 1);

  EXPECT_THROW(picture.LoadFromFile(Path("bad.bmp")), Exception);
  // No such file exists, yet the complaint is about the extension. For missing.bmp below, whose
  // extension is known, the error is that the file cannot be opened.
  EXPECT_EQ(test::MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Path("picture.xyz")); }),
            "Unbekannte Bilddateierweiterung (.xyz)");
  try {
    picture.LoadFromFile(Path("picture.xyz"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Kind(), FailureKind::UnknownExtension);
  }
  EXPECT_EQ(test::MessageOf<EFOpenError>([&] { picture.LoadFromFile(Path("missing.bmp")); }),
            "Datei " + Path("missing.bmp") + " kann nicht geöffnet werden");
  EXPECT_EQ(picture.Graphic(), before);
  EXPECT_EQ(picture.Width(), 3);
  // Only the first, successful load was announced; none of the failed ones calls OnChange.
  EXPECT_EQ(changes, 1);
}

// A file whose extension names another format than its first bytes is read by
// the class of the format it really has; a file that fits no other format
// keeps the failure of its extension's class.
TEST_F(PictureFiles, AFileUnderAnotherFormatsExtensionIsReadByItsOwnClass) {
  // The two pictures are stored under each other's extension, so choosing by name alone would pick
  // the wrong class both times.
  auto bitmap = test::MakeBitmap(TPixelFormat::pf24bit, 3, 2, {test::kRed, test::kBlue, test::kGreen});
  bitmap->SaveToFile(Path("bitmap.jpg"));
  TJPEGImage jpeg;
  jpeg.Assign(bitmap.get());
  jpeg.SaveToFile(Path("photo.bmp"));
  // These words start with a bitmap's signature but are no bitmap, so the error expected below is
  // the JPEG one, as the extension says.
  std::ofstream(Path("words.jpg")) << "BM, and then only words";
  std::ofstream(Path("nothing.bmp")) << "neither a bitmap nor anything else";

  TPicture picture;
  picture.LoadFromFile(Path("bitmap.jpg"));
  EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(picture.Width(), 3);
  picture.LoadFromFile(Path("photo.bmp"));
  EXPECT_EQ(picture.Graphic()->ClassName(), "TJPEGImage");
  EXPECT_EQ(picture.Height(), 2);

  const TGraphic* before = picture.Graphic();
  const auto jpegFailure = test::MessageOf<EJPEG>([&] { picture.LoadFromFile(Path("words.jpg")); });
  // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves the
  // number and words after it open.
  EXPECT_EQ(jpegFailure.rfind("JPEG error #", 0), 0u) << jpegFailure;
  EXPECT_THROW(picture.LoadFromFile(Path("nothing.bmp")), EInvalidGraphic);
  EXPECT_EQ(picture.Graphic(), before);
}

}  // namespace
}  // namespace pixolo
