// Strg+E: the picture on show as a GIF that giflib reads back, for a bitmap,
// a JPEG and a GIF; the overwrite question and the temporary file of the
// copy; the conversion's progress and a cancel in it.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <memory>

#include "tests/support/GIFBytes.h"
#include "tests/support/GifFixtures.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/ToolRunner.h"
#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "toolkit/Bitmap.h"
#include "viewer/GifExport.h"
#include "viewer/Image.h"
#include "viewer/uGifForm.h"

namespace pixolo {
namespace {

namespace fs = std::filesystem;
using test::TTestFolder;

// Runs the window's export from the picture on show to the finished file, with fake services in
// place of the dialog and the questions. A test shows a picture, queues the dialog's answer,
// triggers the export and then looks at the file and at what the fakes recorded. The answer has to
// be queued before the export is triggered, because the export asks for it at once. Sources lie in
// one folder and most exports go to a second one, whose listing therefore reveals any leftover
// file.
TExportSettings Answer(const std::string& path, int method, int dither) {
  TExportSettings answer;
  answer.FileName = path;
  answer.Method = method;
  answer.Dither = dither;
  return answer;
}

// The window works on services_ itself, not on a copy: answers set after it was opened still reach
// it. Each test keeps its window in a local, which is gone before these members are destroyed.
class ExportTest : public ::testing::Test {
 protected:
  // Runs before the folders are destroyed, so the process is not left with a current directory
  // inside one of them.
  void TearDown() override { fs::current_path(fs::temp_directory_path()); }

  std::unique_ptr<TGifForm> Showing(const std::string& name) {
    return test::ShowActive(services_, folder_.File(name));
  }
  // Empty when giflib cannot read the bytes, so tests assert has_value() before they use the
  // result.
  std::optional<test::GiflibRead> Read(const std::string& path) {
    return test::ReadWithGiflib(test::ReadBytes(path));
  }

  TTestFolder folder_;
  TTestFolder target_;
  test::TFakeServices services_;
};

// A bitmap of four colours: the octree keeps them exactly, and giflib reads
// every pixel back in its colour.
TEST_F(ExportTest, ABitmapBecomesAGifThatGiflibReads) {
  test::WriteBmp(folder_.File("c.bmp"), 40, 30, RGB(10, 200, 30), RGB(250, 20, 90));
  const auto form = Showing("c.bmp");
  services_.ExportAnswers = {Answer(target_.File("c.gif"), redOctree, dkClosest)};
  // The whole export runs inside this call, since the fake dialog answers without waiting; the
  // checks can follow directly.
  QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(services_.ExportRuns.size(), 1u);
  EXPECT_EQ(services_.ExportRuns[0].Title, "Als GIF exportieren");
  EXPECT_EQ(services_.ExportRuns[0].FileName, "c.gif") << "the name proposed";
  EXPECT_EQ(services_.ExportRuns[0].InitialDir, folder_.Path() + "/");
  const auto read = Read(target_.File("c.gif"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->Frames.size(), 1u);
  EXPECT_EQ(read->Width, 40);
  EXPECT_EQ(read->Height, 30);
  const TBitmap& shown = form->theImage->BackBuffer();
  // The points include the first and the last pixel of 40 x 30, so a picture cut short or shifted
  // would be noticed.
  for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}, {39, 29}, {20, 15}, {21, 16}}) {
    const TColor colour = shown.PixelColor(x, y);
    EXPECT_EQ(read->Shown(0, x, y), static_cast<long>(colour)) << x << ", " << y;
  }
  EXPECT_TRUE(services_.Errors.empty());
  EXPECT_TRUE(services_.Copier.Errors.empty());
  // Also holds at 0 and 0, when no progress was shown.
  EXPECT_EQ(services_.Copier.Begun, services_.Copier.Ended) << "the progress always ends";
  EXPECT_EQ(target_.Listing(), "c.gif") << "no temporary file left";
  EXPECT_EQ(form->StatusBar->currentMessage().toStdString(), "Als GIF gespeichert: " + target_.File("c.gif"));
}

// The name proposed is never the picture's own nor a file already there, so
// Return in the dialog cannot replace either.
TEST_F(ExportTest, TheNameProposedIsFree) {
  folder_.Write("taken.gif");
  folder_.Write("taken-1.gif");
  const struct {
    const char* Source;
    const char* Proposed;
  } cases[] = {
      {"photo.jpg", "photo.gif"},   {"anim.gif", "anim-1.gif"},         {"ANIM.GIF", "ANIM-1.gif"},
      {"taken.png", "taken-2.gif"}, {"noextension", "noextension.gif"}, {".hidden", ".hidden.gif"},
  };
  // taken.png passes over the existing taken.gif and taken-1.gif and gets taken-2.gif. anim.gif
  // gets a number although no such file exists here, because its own name is ruled out, and
  // ANIM.GIF shows that case does not matter for that. The leading dot of .hidden belongs to the
  // name and starts no extension.
  for (const auto& c : cases)
    EXPECT_EQ(ExportNameOf(folder_.File(c.Source), folder_.Path()), c.Proposed) << c.Source;
  // The window proposes it for the folder the dialog opens in, and a
  // declined or cancelled export tells nothing.
  folder_.Write("b.gif", "GIF89a");
  test::WriteBmp(folder_.File("b.bmp"), 8, 8, clWhite, clRed);
  const auto form = Showing("b.bmp");
  // An empty answer stands for a dialog closed without a choice.
  services_.ExportAnswers = {std::nullopt};
  QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(services_.ExportRuns.size(), 1u);
  EXPECT_EQ(services_.ExportRuns[0].FileName, "b-1.gif");
  EXPECT_EQ(form->StatusBar->currentMessage(), "");
  services_.Copier.Overwrite = false;
  // Names the existing file on purpose, so that the overwrite question comes up and is answered
  // with no.
  services_.ExportAnswers = {Answer(folder_.File("b.gif"), redOctree, dkClosest)};
  QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(folder_.Read("b.gif"), "GIF89a") << "declined: the file stays";
  EXPECT_EQ(form->StatusBar->currentMessage(), "");
}

TEST_F(ExportTest, AJpegWithEveryReductionAndDithering) {
  test::WriteJpeg(folder_.File("a.jpg"), 64, 48);
  const auto form = Showing("a.jpg");
  for (const auto& method : kReductionChoices) {
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (const int dither :
         {kFittedDiffusion, static_cast<int>(dkClosest), static_cast<int>(dkFloydSteinberg)}) {
      SCOPED_TRACE(testing::Message() << method.Name << " " << dither);
      const std::string path = target_.File("a.gif");
      services_.ExportAnswers = {Answer(path, method.Value, dither)};
      form->ExportClick(form.get());
      const auto read = Read(path);
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->Width, 64);
      EXPECT_EQ(read->Height, 48);
      // The next round writes to the same path. A file left here would raise the overwrite
      // question, and an export that failed could pass by reading the previous result.
      fs::remove(path);
    }
  }
  EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(ExportTest, AnAnimationIsResavedWithItsFramesAndTiming) {
  const test::TGifLayout layout{12,
                                10,
                                test::BasicColors(),
                                2,
                                {test::Frame(0, 0, 12, 10, test::Solid(12, 10, 1)).WithDelay(7).WithLoop(0),
                                 test::Frame(2, 3, 4, 5, test::Solid(4, 5, 3)).WithDelay(9).WithDisposal(2)}};
  const test::Bytes bytes = test::EncodeGif(layout);
  folder_.Write("anim.gif", std::string(bytes.begin(), bytes.end()));
  const auto form = Showing("anim.gif");
  services_.ExportAnswers = {Answer(target_.File("again.gif"), redWebCube, dkFloydSteinberg)};
  form->ExportClick(form.get());
  const auto read = Read(target_.File("again.gif"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->Frames.size(), 2u);
  // A loop count of 0 means repeating without end.
  EXPECT_EQ(read->LoopCount, 0);
  EXPECT_EQ(read->Frames[1].Left, 2);
  EXPECT_EQ(read->Frames[1].Delay, 9);
  EXPECT_EQ(read->Frames[1].Disposal, 2);
  // The coordinates count from the frame's own corner. The second frame, filled with colour 3,
  // lies at (2, 3); pixel (0, 0) of the whole picture belongs to the first frame, filled with
  // colour 1.
  EXPECT_EQ(read->Shown(1, 0, 0), static_cast<long>(test::ColorOf(test::BasicColors()[3])));
}

// Pixels past their colour table show black and are kept, the table padded
// to hold them, as the tool's convert keeps them.
TEST_F(ExportTest, PixelsPastTheirTableAreKeptWithTheTablePadded) {
  // Flag 0x80 announces a global colour table, and its size bits of 0 mean two entries. A minimum
  // code size of 2 still allows pixel values 0 to 3, so the 3 is valid image data but points past
  // the table.
  test::Bytes bytes = test::Header(3, 1, 0x80);
  test::Append(bytes, test::ColorTable(2));
  test::Append(bytes, test::ImageDescriptor(0, 0, 3, 1));
  test::Append(bytes, test::LiteralImageData(2, {0, 1, 3}));
  bytes.push_back(0x3B);
  folder_.Write("past.gif", std::string(bytes.begin(), bytes.end()));
  const auto form = Showing("past.gif");
  services_.ExportAnswers = {Answer(target_.File("kept.gif"), redNone, dkClosest)};
  form->ExportClick(form.get());
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(services_.Errors.empty()) << services_.Errors.front();
  const auto read = Read(target_.File("kept.gif"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->Frames.size(), 1u);
  EXPECT_EQ(read->Frames[0].Pixels, (std::vector<std::uint8_t>{0, 1, 3}));
  // GIF colour tables hold a power of two entries: index 3 needs four, so the table grows from 2
  // to 4, and the entry for 3 is black, as it was shown.
  ASSERT_EQ(read->Frames[0].Colors.size(), 4u);
  EXPECT_EQ(read->Frames[0].Colors[3], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(ExportTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  test::WriteBmp(folder_.File("c.bmp"), 8, 6, clWhite, clRed);
  const auto form = Showing("c.bmp");
  target_.Write("c.gif", "the user's own file");
  services_.Copier.Overwrite = false;
  services_.ExportAnswers = {Answer(target_.File("c.gif"), redOctree, dkClosest)};
  form->ExportClick(form.get());
  EXPECT_EQ(services_.Copier.Questions, std::vector<std::string>{"overwrite " + target_.File("c.gif")});
  EXPECT_EQ(target_.Read("c.gif"), "the user's own file");
  // Declining must not leave a temporary file beside the user's own.
  EXPECT_EQ(target_.Listing(), "c.gif");

  services_.Copier.Overwrite = true;
  services_.ExportAnswers = {Answer(target_.File("c.gif"), redOctree, dkClosest)};
  form->ExportClick(form.get());
  // The old content was plain text, so a file that giflib can read proves the replacement.
  EXPECT_TRUE(Read(target_.File("c.gif")).has_value());
  EXPECT_EQ(form->ExportDlg.InitialDir, target_.Path() + "/") << "the next export starts where this one went";
}

TEST_F(ExportTest, ACancelDuringTheConversionLeavesNothingAndShowsNoBox) {
  // Large enough for the conversion to report progress, which the cancel depends on.
  test::WriteBmp(folder_.File("large.bmp"), 600, 400, RGB(10, 20, 30), RGB(200, 100, 50));
  const auto form = Showing("large.bmp");
  services_.Copier.CancelAtStep = 1;
  services_.ExportAnswers = {Answer(target_.File("large.gif"), redOctree, dkFloydSteinberg)};
  form->ExportClick(form.get());
  EXPECT_GE(services_.Copier.Begun, 1) << "long work shows progress";
  // Begun is at least 1 here, so this shows that the progress is closed on the cancelled path too.
  EXPECT_EQ(services_.Copier.Begun, services_.Copier.Ended);
  EXPECT_TRUE(services_.Errors.empty()) << "a cancel is no failure";
  // Neither the GIF nor a temporary file may remain.
  EXPECT_EQ(target_.Listing(), "");

  services_.ExportAnswers = {std::nullopt};  // the dialog cancelled: nothing happens
  form->ExportClick(form.get());
  EXPECT_EQ(target_.Listing(), "");
}

}  // namespace
}  // namespace pixolo
