// TViewerServices: everything the window needs a person or the desktop for.
// The modal dialogs, the copy of a file, opening the home page and the
// application's error box go through here, so that tests drive the real window
// and answer in place of the user (TQtServices is the desktop's answer).
#pragma once

#include <string>

#include "viewer/GifExport.h"

class QWidget;

namespace pixolo {

class TGraphic;
struct TPictureFacts;

// The settings of a file dialog, kept between its runs as a dialog component
// keeps them. Filter is a list of description|pattern pairs.
struct TFileDialog {
  std::string Title;
  std::string Filter;
  std::string InitialDir;
  // Before a run: the name proposed; after a confirmed run: the full path chosen.
  std::string FileName;
};

// The copy the save action makes (a file operation of the desktop's shell).
struct TFileOperation {
  std::string FilesFrom;
  std::string FilesTo;
};

// The home-page link.
struct TGoToWeb {
  std::string Url;
};

class TViewerServices {
 public:
  virtual ~TViewerServices() = default;

  // The window the dialogs and boxes belong to (told once it exists).
  virtual void SetOwner(QWidget* /*owner*/) {}

  // The open-picture dialog (with its preview pane). True when the user
  // confirmed; the chosen file need not exist.
  virtual bool ExecuteOpenDialog(TFileDialog& dialog) = 0;
  // The save dialog; it does not ask before overwriting (the copy does).
  virtual bool ExecuteSaveDialog(TFileDialog& dialog) = 0;
  // Copies one file to one path, with the copy's own questions, progress and
  // failure messages; the caller does not look at the outcome.
  virtual void CopyFile(const TFileOperation& operation) = 0;
  // Opens the address in the user's browser; the outcome is not looked at.
  virtual void OpenUrl(const std::string& url) = 0;
  // The application's error box: text (complete), the application's title as
  // caption, an error icon and an OK button.
  virtual void ShowError(const std::string& text) = 0;

  // The export dialog: where to, the colour reduction and the dithering. True
  // when the user confirmed.
  virtual bool ExecuteExportDialog(TExportSettings& dialog) = 0;
  // Exports picture as settings say (ExportAsGif), with the copy's questions,
  // progress and failure messages; answers how it ended.
  virtual TCopyResult ExportGif(const TGraphic& picture, const TExportSettings& settings) = 0;

  // "Bildinformationen": the facts of the picture on show, until closed.
  virtual void ShowPictureInfo(const TPictureFacts& facts) = 0;
  // The help box: every shortcut and the About line.
  virtual void ShowHelp(const std::string& text) = 0;

  // The window's size and position of the last run (empty on the first), and
  // keeping them for the next.
  virtual std::string LoadWindowGeometry() = 0;
  virtual void SaveWindowGeometry(const std::string& geometry) = 0;
};

}  // namespace pixolo
