#include "tests/viewer/ViewerFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <sstream>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"
#include "viewer/PictureStatus.h"

namespace pixolo::test {

void TTestPicture::Draw(TCanvas& canvas, const TRect& rect) {
  if (drawFails_) throw EInvalidGraphic("Zeichnen misslungen");
  canvas.Brush().Color = TestPictureColor;
  canvas.FillRect(rect);
}

// Consumes everything from the current position to the end of the stream, so nothing may follow
// the picture text.
void TTestPicture::LoadFromStream(TStream& stream) {
  std::string text(static_cast<std::size_t>(stream.Size() - stream.Position()), '\0');
  stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  std::istringstream in(text);
  std::string magic;
  std::string flag;
  in >> magic >> width_ >> height_ >> frames_ >> flag;
  if (magic != "TESTPIC" || width_ <= 0 || height_ <= 0) throw EInvalidGraphic("Kein Testbild");
  // Without a fifth word flag stays empty, so loading a plain picture also clears an earlier
  // DRAWFAIL.
  drawFails_ = flag == "DRAWFAIL";
}

void TTestPicture::SaveToStream(TStream& stream) {
  const std::string text = TestPictureText(width_, height_, frames_, drawFails_);
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

std::string TestPictureText(int width, int height, int frames, bool drawFails) {
  return "TESTPIC " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(frames) +
         (drawFails ? " DRAWFAIL" : "");
}

TTestPictureRegistration::TTestPictureRegistration() {
  TPicture::RegisterFileFormat("gif", "Testbild", GraphicClassOf<TTestPicture>());
  // The cast is valid only because the describer is registered under the typeid of TTestPicture.
  RegisterStatusDescriber(typeid(TTestPicture), [](const TGraphic& graphic, TPictureStatus& status) {
    const int frames = static_cast<const TTestPicture&>(graphic).Frames();
    // One frame gives "Einzelbild" and no pausing; 3 gives "3 Frames" and pausing.
    status.Pausable = frames > 1;
    status.Frames = status.Pausable ? std::to_string(frames) + " Frames" : "Einzelbild";
    status.Kind = "Testbild";
  });
}

TTestPictureRegistration::~TTestPictureRegistration() {
  UnregisterStatusDescriber(typeid(TTestPicture));
  TPicture::UnregisterGraphicClass(GraphicClassOf<TTestPicture>());
}

std::unique_ptr<TGifForm> ShowActive(TViewerServices& services, const std::string& path) {
  auto form = std::make_unique<TGifForm>(services, std::vector<std::string>{path});
  form->show();
  form->activateWindow();
  // EXPECT records a failure but does not stop, so the caller gets the form even when it never
  // became active.
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  return form;
}

void WriteBmp(const std::string& path, int width, int height, TColor background, TColor fill) {
  TBitmap bitmap(width, height, TPixelFormat::pf24bit);
  bitmap.Canvas().Brush().Color = background;
  bitmap.Canvas().FillRect(Rect(0, 0, width, height));
  bitmap.Canvas().Brush().Color = fill;
  // The halves round down: 5 x 4 gets a 2 x 2 block. Row 0 and column 0 keep the background, and
  // with them the bottom-left pixel that TransparentColor reads.
  bitmap.Canvas().FillRect(Bounds(1, 1, width / 2, height / 2));
  bitmap.SaveToFile(path);
}

void WriteJpeg(const std::string& path, int width, int height, int quality) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // max avoids dividing by zero at width 1. The mask lets bright values wrap: at width 256, x
      // 254, y 0 the sum 254 + 10 becomes 8.
      const int grey = (x * 255 / std::max(1, width - 1) + ((x * 7 + y * 13) % 17)) & 0xFF;
      row[x] = qRgb(grey, (grey + y) & 0xFF, 255 - grey);
    }
  }
  if (!image.save(QString::fromStdString(path), "JPG", quality))
    throw std::runtime_error("cannot write " + path);
}

bool TScriptedPrompter::ConfirmOverwrite(const std::string& target) {
  Questions.push_back("overwrite " + target);
  return Overwrite;
}

bool TScriptedPrompter::ConfirmReplaceReadOnly(const std::string& target) {
  Questions.push_back("read-only " + target);
  return ReplaceReadOnly;
}

bool TScriptedPrompter::ConfirmCreateFolder(const std::string& folder) {
  Questions.push_back("create " + folder);
  return CreateFolder;
}

bool TFakeServices::Answer(std::deque<std::optional<std::string>>& answers, TFileDialog& dialog) {
  // An empty queue counts as cancel, like nullopt, but nullopt also uses up its place in the
  // queue. Either way FileName keeps what the window set.
  if (answers.empty()) return false;
  const std::optional<std::string> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  dialog.FileName = *answer;
  return true;
}

bool TFakeServices::ExecuteOpenDialog(TFileDialog& dialog) {
  // Recorded before answering, so the entry shows the dialog as the window prepared it.
  OpenRuns.push_back(dialog);
  return Answer(OpenAnswers, dialog);
}

bool TFakeServices::ExecuteSaveDialog(TFileDialog& dialog) {
  SaveRuns.push_back(dialog);
  return Answer(SaveAnswers, dialog);
}

bool TFakeServices::ExecuteExportDialog(TExportSettings& dialog) {
  ExportRuns.push_back(dialog);
  if (ExportAnswers.empty()) return false;
  const std::optional<TExportSettings> answer = ExportAnswers.front();
  ExportAnswers.pop_front();
  if (!answer) return false;
  // Just these three fields come from the answer; the rest of the settings stay the window's.
  dialog.FileName = answer->FileName;
  dialog.Method = answer->Method;
  dialog.Dither = answer->Dither;
  return true;
}

void TFakeServices::CopyFile(const TFileOperation& operation) {
  Copies.push_back(operation);
  ShellCopyFile(operation.FilesFrom, operation.FilesTo, Copier);
}

}  // namespace pixolo::test
