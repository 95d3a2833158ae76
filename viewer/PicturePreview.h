// The preview pane of the open dialog: the selected file drawn through the
// picture classes the viewer itself uses (so it shows what the viewer would
// show, and nothing for a file the viewer cannot read), scaled down to fit,
// with its size below.
#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>
#include <QWidget>
#include <string>

namespace pixolo {

struct TPreview {
  QImage Picture;       // null when the file cannot be shown
  std::string Caption;  // "W x H", or "(Keine)"
};

// Reads path and draws it into at most box (aspect kept, never enlarged).
TPreview MakePreview(const std::string& path, QSize box);

class TPicturePreview : public QWidget {
  Q_OBJECT

 public:
  explicit TPicturePreview(QWidget* parent = nullptr);

 public slots:
  void ShowFile(const QString& path);

 private:
  QLabel* picture_;
  QLabel* caption_;
};

}  // namespace pixolo
