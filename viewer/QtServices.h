// TQtServices: the desktop's answers to TViewerServices: Qt's file dialogs
// (the open dialog with a preview pane), the copy with Qt message boxes and a
// progress dialog, the desktop's URL handler, a critical message box, the
// information dialog, the help box, and the window's place kept in QSettings.
#pragma once

#include <QPointer>
#include <QWidget>

#include "viewer/ViewerServices.h"

namespace pixolo {

class TQtServices : public TViewerServices {
 public:
  explicit TQtServices(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) override { owner_ = owner; }

  bool ExecuteOpenDialog(TFileDialog& dialog) override;
  bool ExecuteSaveDialog(TFileDialog& dialog) override;
  void CopyFile(const TFileOperation& operation) override;
  void OpenUrl(const std::string& url) override;
  void ShowError(const std::string& text) override;
  bool ExecuteExportDialog(TExportSettings& dialog) override;
  TCopyResult ExportGif(const TGraphic& picture, const TExportSettings& settings) override;
  void ShowPictureInfo(const TPictureFacts& facts) override;
  void ShowHelp(const std::string& text) override;
  // In the user's settings of this program (QSettings).
  std::string LoadWindowGeometry() override;
  void SaveWindowGeometry(const std::string& geometry) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace pixolo
