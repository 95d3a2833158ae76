/*
 * Builds a modal-ready dialog from collected facts, all of it in the constructor. The label and
 * value rows come first, then the frame table if there are frames, then the Close button. The
 * facts are copied into widgets, so they need not outlive the constructor. The widgets belong to
 * the dialog through Qt's parent chain, and the pointers kept here merely give access to them.
 */
#include "viewer/PictureInfoDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "viewer/QtText.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

constexpr int kMinimumWidth = 480;
constexpr int kHeightWithFrames = 520;

QTableWidget* FrameTableOf(const TPictureFacts& facts, QWidget* parent) {
  const std::vector<std::string> columns = TPictureFacts::FrameColumns();
  auto* table =
      new QTableWidget(static_cast<int>(facts.Frames.size()), static_cast<int>(columns.size()), parent);
  QStringList titles;
  for (const std::string& column : columns) titles.push_back(Text(column));
  table->setHorizontalHeaderLabels(titles);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (std::size_t row = 0; row < facts.Frames.size(); ++row)
    for (std::size_t column = 0; column < facts.Frames[row].size(); ++column)
      table->setItem(static_cast<int>(row), static_cast<int>(column),
                     new QTableWidgetItem(Text(facts.Frames[row][column])));
  // Has to come after the cells are filled; the dialog's width is later computed from these column
  // widths.
  table->resizeColumnsToContents();
  return table;
}

}  // namespace

TPictureInfoDialog::TPictureInfoDialog(const TPictureFacts& facts, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(txt::SInfoTitle));
  auto* layout = new QVBoxLayout(this);
  rows_ = new QFormLayout;
  for (const auto& [label, value] : facts.Rows) {
    auto* shown = new QLabel(Text(value), this);
    // Lets the user copy a value, such as the file name.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows_->addRow(Text(label + ":"), shown);
  }
  layout->addLayout(rows_);
  if (!facts.Frames.empty()) {
    layout->addWidget(new QLabel(Text(txt::SInfoFrames), this));
    frames_ = FrameTableOf(facts, this);
    // The stretch of 1 gives extra height to the table rather than to the rows above.
    layout->addWidget(frames_, 1);
    // Wide enough for every column, and tall enough for some rows.
    const int tableWidth = frames_->horizontalHeader()->length() + 2 * frames_->frameWidth() +
                           frames_->verticalScrollBar()->sizeHint().width();
    // With columns of 500, a frame of 1, a scroll bar of 14 and margins of 9 the width is 500 + 2
    // + 14 + 18 = 534; narrower tables get 480.
    resize(std::max(kMinimumWidth,
                    tableWidth + layout->contentsMargins().left() + layout->contentsMargins().right()),
           kHeightWithFrames);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(Text(txt::SInfoClose));
  // Close has the reject role, so the box reports it as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace pixolo
