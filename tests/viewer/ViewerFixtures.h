// What the window tests share: a picture class of the tests' own (registered
// for "gif", so the window is driven without assuming any real GIF class),
// pictures written by the toolkit and by Qt, and services that answer in
// place of the user and record what the window asked of them.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Graphic.h"
#include "toolkit/Types.h"
#include "viewer/PictureFacts.h"
#include "viewer/ShellCopy.h"
#include "viewer/ViewerServices.h"
#include "viewer/uGifForm.h"

namespace pixolo::test {

// A text file "TESTPIC WIDTH HEIGHT FRAMES [DRAWFAIL]"; anything else fails
// with "Kein Testbild". Drawn as one fill of TestPictureColor.
class TTestPicture : public TGraphic {
 public:
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() const override { return width_ == 0 || height_ == 0; }
  int GetHeight() const override { return height_; }
  int GetWidth() const override { return width_; }
  void SetHeight(int value) override { height_ = value; }
  void SetWidth(int value) override { width_ = value; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  int Frames() const { return frames_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int frames_ = 0;
  bool drawFails_ = false;
};

inline constexpr TColor TestPictureColor = RGB(0, 128, 255);

// Registers TTestPicture for "gif" and a status describer for it (frames as
// "N Frames", kind "Testbild", pausable with more than one frame); undoes both.
class TTestPictureRegistration {
 public:
  TTestPictureRegistration();
  ~TTestPictureRegistration();
  TTestPictureRegistration(const TTestPictureRegistration&) = delete;
  TTestPictureRegistration& operator=(const TTestPictureRegistration&) = delete;
};

std::string TestPictureText(int width, int height, int frames, bool drawFails = false);

// The window started on path, shown and active (so that its keys reach it).
std::unique_ptr<TGifForm> ShowActive(TViewerServices& services, const std::string& path);

// A 24-bit BMP written by the toolkit: every pixel background, except a
// filled rectangle of colour fill at (1, 1) of half the size.
void WriteBmp(const std::string& path, int width, int height, TColor background, TColor fill);
// A JPEG written by Qt (a grey ramp with some texture).
void WriteJpeg(const std::string& path, int width, int height, int quality = 90);

// Answers the copy's questions as told and records what it was asked.
class TScriptedPrompter : public TCopyPrompter {
 public:
  bool Overwrite = true;
  bool ReplaceReadOnly = true;
  bool CreateFolder = true;
  int CancelAtStep = -1;  // -1: never

  std::vector<std::string> Questions;
  std::vector<std::string> Errors;
  int Begun = 0;
  int Steps = 0;
  int Ended = 0;

  bool ConfirmOverwrite(const std::string& target) override;
  bool ConfirmReplaceReadOnly(const std::string& target) override;
  bool ConfirmCreateFolder(const std::string& folder) override;
  void ReportError(const std::string& text) override { Errors.push_back(text); }
  void BeginProgress(std::int64_t) override { ++Begun; }
  bool StepProgress(std::int64_t) override { return Steps++ != CancelAtStep; }
  void EndProgress() override { ++Ended; }
};

// The person in front of the window: dialog answers are queued (nullopt:
// cancel); the copy is the real one, its questions answered by Copier.
class TFakeServices : public TViewerServices {
 public:
  std::deque<std::optional<std::string>> OpenAnswers;
  std::deque<std::optional<std::string>> SaveAnswers;
  TScriptedPrompter Copier;

  std::vector<TFileDialog> OpenRuns;
  std::vector<TFileDialog> SaveRuns;
  std::vector<TFileOperation> Copies;
  std::vector<std::string> Urls;
  std::vector<std::string> Errors;

  // What the export dialog answers (nullopt: cancel): the path, method and dithering.
  std::deque<std::optional<TExportSettings>> ExportAnswers;
  std::vector<TExportSettings> ExportRuns;
  std::vector<TPictureFacts> Infos;
  std::vector<std::string> Helps;
  std::string Geometry;  // what the next window finds, and the last one kept

  bool ExecuteOpenDialog(TFileDialog& dialog) override;
  bool ExecuteSaveDialog(TFileDialog& dialog) override;
  void CopyFile(const TFileOperation& operation) override;
  void OpenUrl(const std::string& url) override { Urls.push_back(url); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  bool ExecuteExportDialog(TExportSettings& dialog) override;
  // The real export, its questions answered by Copier.
  TCopyResult ExportGif(const TGraphic& picture, const TExportSettings& settings) override {
    return ExportAsGif(picture, settings, Copier);
  }
  void ShowPictureInfo(const TPictureFacts& facts) override { Infos.push_back(facts); }
  void ShowHelp(const std::string& text) override { Helps.push_back(text); }
  std::string LoadWindowGeometry() override { return Geometry; }
  void SaveWindowGeometry(const std::string& geometry) override { Geometry = geometry; }

 private:
  static bool Answer(std::deque<std::optional<std::string>>& answers, TFileDialog& dialog);
};

}  // namespace pixolo::test
