/*
 * Answers the viewer's requests through Qt: modal windows, the desktop's URL handler and
 * QSettings. The file dialogs take a settings struct, run, and write the choice back only when the
 * user accepts, so a cancelled dialog leaves the struct as it was. Copy and export put a
 * TQtCopyPrompter on the stack for the one call; questions, errors and progress reach the user
 * through it, and the answers travel back as its return values.
 */
#include "viewer/QtServices.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QUrl>
#include <memory>

#include "toolkit/Exceptions.h"
#include "viewer/DialogFilter.h"
#include "viewer/PictureInfoDialog.h"
#include "viewer/PicturePreview.h"
#include "viewer/ShellCopy.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

// Paths pass through QFile's file name encoding in both directions, unlike titles and messages,
// which are decoded as UTF-8.
QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Where a dialog starts: its initial folder, else the current directory,
// with the proposed name in it.
QString StartPath(const TFileDialog& dialog) {
  // InitialDir "/home/a" with FileName "b.gif" gives "/home/a/b.gif". An absolute FileName comes
  // back from filePath unchanged, whatever the folder.
  const QString folder = dialog.InitialDir.empty() ? QDir::currentPath() : FromPath(dialog.InitialDir);
  return dialog.FileName.empty() ? folder : QDir(folder).filePath(FromPath(dialog.FileName));
}

bool RunFileDialog(QWidget* owner, TFileDialog& dialog, QFileDialog::AcceptMode mode) {
  QFileDialog box(owner, QString::fromUtf8(dialog.Title.c_str()));
  // Qt's own dialog: it can carry the preview pane, and it looks the same on every desktop.
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setOption(QFileDialog::HideNameFilterDetails);
  box.setAcceptMode(mode);
  box.setFileMode(QFileDialog::AnyFile);
  box.setNameFilters(QtNameFilters(dialog.Filter));
  const QString start = StartPath(dialog);
  // Without a proposed name, start is the folder itself; splitting it as below would open its
  // parent and propose the folder's name as a file.
  if (dialog.FileName.empty()) {
    box.setDirectory(start);
  } else {
    box.setDirectory(QFileInfo(start).absolutePath());
    box.selectFile(QFileInfo(start).fileName());
  }
  if (mode == QFileDialog::AcceptSave) {
    // ShellCopyFile asks before it replaces a file, so a question from Qt here would make the user
    // answer twice.
    box.setOption(QFileDialog::DontConfirmOverwrite);
  } else if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    auto* preview = new TPicturePreview(&box);
    // A new column at the right edge, as tall as all existing rows. If the dialog's layout is not
    // a grid, it simply opens without a preview.
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&box, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
    // A name typed in full shows its picture as well.
    if (auto* nameEdit = box.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      // Runs at each change of the text; the isFile test keeps the last preview while a name is
      // only half typed. Capturing box by reference holds because preview, the connection's
      // context, is a child of box and takes the connection with it.
      QObject::connect(nameEdit, &QLineEdit::textChanged, preview, [&box, preview](const QString& text) {
        const QString path = QDir(box.directory()).filePath(text);
        if (QFileInfo(path).isFile()) preview->ShowFile(path);
      });
    }
  }
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = ToPath(QDir::cleanPath(box.selectedFiles().front()));
  return true;
}

// The copy's questions and messages as message boxes, its progress as a
// modal progress dialog.
class TQtCopyPrompter : public TCopyPrompter {
 public:
  explicit TQtCopyPrompter(QWidget* owner, const char* caption = txt::SCopyCaption,
                           const char* working = txt::SCopyProgress)
      : owner_(owner), caption_(caption), working_(working) {}

  bool ConfirmOverwrite(const std::string& target) override {
    return Ask(Format(txt::SConfirmOverwrite, target.c_str()));
  }
  bool ConfirmReplaceReadOnly(const std::string& target) override {
    return Ask(Format(txt::SConfirmReplaceReadOnly, target.c_str()));
  }
  bool ConfirmCreateFolder(const std::string& folder) override {
    return Ask(Format(txt::SConfirmCreateFolder, folder.c_str()));
  }
  void ReportError(const std::string& text) override {
    QMessageBox::critical(owner_, QString::fromUtf8(caption_), QString::fromUtf8(text.c_str()));
  }
  void BeginProgress(std::int64_t totalBytes) override {
    // StepProgress divides by this, so an empty file must not leave it at 0.
    total_ = totalBytes > 0 ? totalBytes : 1;
    progress_ = std::make_unique<QProgressDialog>(QString::fromUtf8(working_),
                                                  QString::fromUtf8(txt::SCopyCancel), 0, kSteps, owner_);
    progress_->setWindowTitle(QString::fromUtf8(caption_));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(300);
    // Starts the clock by which Qt judges whether the work will outlast the minimum duration; a
    // quick copy shows no dialog.
    progress_->setValue(0);
  }
  bool StepProgress(std::int64_t doneBytes) override {
    // Scaled to thousandths because the bar counts in int: 1,000,000,000 of 4,000,000,000 bytes
    // gives 250. On a modal dialog setValue also processes events, which is how a click on the
    // cancel button gets noticed, so it comes before the wasCanceled test. BeginProgress must have
    // run, since progress_ is null until then.
    progress_->setValue(static_cast<int>(doneBytes * kSteps / total_));
    return !progress_->wasCanceled();
  }
  void EndProgress() override { progress_.reset(); }

 private:
  static constexpr int kSteps = 1000;

  bool Ask(const std::string& question) {
    // No is the default button, and closing the box without an answer counts as No, so nothing is
    // replaced or created without an explicit Yes.
    return QMessageBox::question(owner_, QString::fromUtf8(caption_), QString::fromUtf8(question.c_str()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }

  QWidget* owner_;
  const char* caption_;
  const char* working_;
  std::int64_t total_ = 1;
  std::unique_ptr<QProgressDialog> progress_;
};

// The choices of an export below the file dialog's own rows.
template <class T, std::size_t N>
QComboBox* AddChoices(QFileDialog& box, const char* label, const std::array<TExportChoice<T>, N>& choices,
                      T chosen) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* combo = new QComboBox(&box);
  for (const auto& choice : choices) {
    combo->addItem(QString::fromUtf8(choice.Name), static_cast<int>(choice.Value));
    // The entry just added is the last one, hence count() - 1. If chosen matches no entry, the
    // combo box stays on its first.
    if (choice.Value == chosen) combo->setCurrentIndex(combo->count() - 1);
  }
  if (grid != nullptr) {
    // Read before adding, so that label and combo share one new row and a second call lands below
    // it. With three columns the label takes column 0 and the combo spans the other two.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(label), &box), row, 0);
    grid->addWidget(combo, row, 1, 1, grid->columnCount() - 1);
  }
  return combo;
}

}  // namespace

bool TQtServices::ExecuteExportDialog(TExportSettings& dialog) {
  QFileDialog box(owner_, QString::fromUtf8(dialog.Title.c_str()));
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setOption(QFileDialog::HideNameFilterDetails);
  // The copy asks before it replaces a file.
  box.setOption(QFileDialog::DontConfirmOverwrite);
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  // Added by Qt to a typed name that has no extension.
  box.setDefaultSuffix(QString::fromUtf8(txt::SExportExtension));
  box.setNameFilters(QtNameFilters(dialog.Filter));
  const QString start = StartPath({dialog.Title, dialog.Filter, dialog.InitialDir, dialog.FileName});
  box.setDirectory(QFileInfo(start).absolutePath());
  box.selectFile(QFileInfo(start).fileName());
  QComboBox* method = AddChoices(box, txt::SExportMethodLabel, kReductionChoices, dialog.Method);
  QComboBox* dither = AddChoices(box, txt::SExportDitherLabel, kDitherChoices, dialog.Dither);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = ToPath(QDir::cleanPath(box.selectedFiles().front()));
  // Brings back the int that AddChoices stored with the entry. Both combo boxes belong to box, so
  // they must be read before it goes out of scope.
  dialog.Method = method->currentData().toInt();
  dialog.Dither = dither->currentData().toInt();
  return true;
}

TCopyResult TQtServices::ExportGif(const TGraphic& picture, const TExportSettings& settings) {
  TQtCopyPrompter prompter(owner_, txt::SExportTitle, txt::SExportProgress);
  return ExportAsGif(picture, settings, prompter);
}

bool TQtServices::ExecuteOpenDialog(TFileDialog& dialog) {
  return RunFileDialog(owner_, dialog, QFileDialog::AcceptOpen);
}

bool TQtServices::ExecuteSaveDialog(TFileDialog& dialog) {
  return RunFileDialog(owner_, dialog, QFileDialog::AcceptSave);
}

// The result can be dropped: whenever ShellCopyFile fails, it has already reported the reason
// through the prompter.
void TQtServices::CopyFile(const TFileOperation& operation) {
  TQtCopyPrompter prompter(owner_);
  ShellCopyFile(operation.FilesFrom, operation.FilesTo, prompter);
}

void TQtServices::OpenUrl(const std::string& url) {
  // Strict parsing makes a malformed address an invalid URL instead of letting Qt repair it into
  // something else.
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

// Returns only once the user has closed the box. owner_ is a QPointer, so after the owner's
// destruction the box opens without a parent.
void TQtServices::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(txt::SApplicationTitle),
                  QString::fromUtf8(text.c_str()), QMessageBox::Ok, owner_);
  box.exec();
}

void TQtServices::ShowPictureInfo(const TPictureFacts& facts) {
  TPictureInfoDialog dialog(facts, owner_);
  dialog.exec();
}

void TQtServices::ShowHelp(const std::string& text) {
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(txt::SHelpTitle),
                  QString::fromUtf8(text.c_str()), QMessageBox::Ok, owner_);
  box.exec();
}

namespace {

// QSettings cannot be copied; returning it works because the object is built directly in the
// caller. It lives for one statement, and its destructor writes pending changes out.
QSettings UserSettings() {
  return QSettings(QString::fromUtf8(settings::Organization), QString::fromUtf8(settings::Application));
}

}  // namespace

// A key not yet saved yields an empty string.
std::string TQtServices::LoadWindowGeometry() {
  return UserSettings().value(QString::fromUtf8(settings::GeometryKey)).toByteArray().toStdString();
}

void TQtServices::SaveWindowGeometry(const std::string& geometry) {
  // Stored as a byte array with its length, not as text, so zero bytes survive the round trip.
  UserSettings().setValue(QString::fromUtf8(settings::GeometryKey), QByteArray::fromStdString(geometry));
}

}  // namespace pixolo
