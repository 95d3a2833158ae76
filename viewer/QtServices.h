// TQtServices: the desktop's answers to TViewerServices: Qt's file dialogs
// (the open dialog with a preview pane), the copy with Qt message boxes and a
// progress dialog, the desktop's URL handler, and a critical message box.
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

 private:
  QPointer<QWidget> owner_;
};

}  // namespace pixolo
