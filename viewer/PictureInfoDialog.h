// TPictureInfoDialog: "Bildinformationen", the facts of the picture on show:
// label and value rows, and for a GIF a table with one row per frame.
#pragma once

#include <QDialog>

#include "viewer/PictureFacts.h"

class QFormLayout;
class QTableWidget;

namespace pixolo {

class TPictureInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TPictureInfoDialog(const TPictureFacts& facts, QWidget* parent = nullptr);

  QFormLayout* Rows() const { return rows_; }
  // nullptr when the picture has no frames to list.
  QTableWidget* FrameTable() const { return frames_; }

 private:
  QFormLayout* rows_ = nullptr;
  QTableWidget* frames_ = nullptr;
};

}  // namespace pixolo
