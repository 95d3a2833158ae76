/*
 * Builds the viewer's main window and turns each user action, whether button, key, list choice or
 * dropped file, into a change of the picture on show. Ways to open a file set the browser's
 * current file and go through ShowFolderOf; list moves set its index and go through
 * FileComboClick; both end in ShowFile. ShowFile loads the picture, then CompleteLoad recomputes
 * the flags in actions_, which ApplyActionStates copies to the Qt actions. The browser holds the
 * true list and position, and the combo box mirrors them through SyncCombo. The constructor's
 * order matters: widgets first, then the actions bound to them, and the first file last.
 */
#include "viewer/uGifForm.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "gif/PixoloGIF.h"
#include "viewer/ApplicationErrors.h"
#include "viewer/ExifOrientation.h"
#include "viewer/FileNames.h"
#include "viewer/GifStatus.h"
#include "viewer/Image.h"
#include "viewer/KeyNames.h"
#include "viewer/LinkImage.h"
#include "viewer/PictureStatus.h"
#include "viewer/PictureView.h"
#include "viewer/QtText.h"
#include "viewer/QtThreadBinding.h"
#include "viewer/ScrollBox.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

constexpr QSize kClientSize(632, 373);
constexpr int kToolBarHeight = 29;
constexpr int kToolBarEdge = 2;  // the etched border on all four sides
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kSeparatorWidth = 8;
constexpr int kStatusBarHeight = 19;
// Least widths of the status bar's panels in pixels, in the order of Panels: notice, frames, kind,
// width, height. SetPanelText widens a panel whose text needs more.
constexpr std::array<int, 5> kPanelWidths{195, 100, 50, 100, 100};
constexpr QPoint kImagePosition(1, 1);
constexpr QPoint kHomePagePosition(4, 3);

// Glyphs of the image list the buttons show.
enum TGlyph : int {
  // Each value is a glyph's place in the strip that make_resources draws, so it must change
  // together with the order of the drawings there. With glyphs 16 wide, glLeft = 4 covers the
  // pixels 64 to 79. The two door glyphs, 2 and 3, have no name here.
  glOpen = 0,
  glLeft = 4,
  glRight = 5,
  glPlay = 6,
  glPause = 7,
  glSave = 8,
  glGifSheet = 9,
  glJpgSheet = 10,
  glBmpSheet = 11,
  glOtherSheets = 12,
};

// File names are kept as the bytes the file system uses and become text just for display. The
// bytes stay the key to the file, since the conversion can lose something when a name is not valid
// in the expected encoding.
QString FileNameText(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

QFont WindowFont() {
  QFont font;
  // The families are tried in this order, and the first one installed is used.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  return font;
}

// A path as the window keeps it: absolute, its folder without "." and ".."
// steps or linked folders, its own name as given (a linked picture keeps the
// name it is listed under). Empty when it names no regular file.
std::optional<std::string> ExistingFile(const std::string& argument) {
  namespace fs = std::filesystem;
  // With an error code, the file system calls below report failure instead of throwing. FormCreate
  // relies on this: it calls this function from the constructor, outside Guarded.
  std::error_code error;
  const fs::path path(argument);
  // is_regular_file follows links, so a link to a picture passes, while a folder, a missing file
  // or a broken link does not.
  if (argument.empty() || !fs::is_regular_file(path, error) || error) return std::nullopt;
  // A bare name such as "a.gif" has no parent path, and canonical fails on an empty one, so "."
  // stands in. Run in /tmp, "a.gif" gives "/tmp/a.gif", and so does "x/../a.gif" when x is an
  // ordinary folder there. The last part is left out of canonical because it would replace a
  // linked picture's name by its target's.
  const fs::path folder = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
  if (error) return std::nullopt;
  return (folder / path.filename()).string();
}

// The process's current directory; empty when it is gone (the list then shows nothing).
std::string CurrentDirectory() {
  std::error_code error;
  const auto directory = std::filesystem::current_path(error);
  return error ? std::string() : directory.string();
}

}  // namespace

TGifForm::TGifForm(TViewerServices& services, std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent),
      ImageList(QStringLiteral(":/pixolo/glyphs.bmp"), 16, 16, QStringLiteral(":/pixolo/glyphs@2x.bmp")),
      services_(services),
      arguments_(std::move(arguments)),
      browser_(CurrentDirectory()) {
  setObjectName(QStringLiteral("GifForm"));
  setWindowTitle(Text(txt::SCaption));
  setWindowIcon(QIcon(QStringLiteral(":/pixolo/pixolo.png")));
  setFont(WindowFont());
  setAcceptDrops(true);
  resize(kClientSize);

  OpenDlg = {txt::SOpenTitle, txt::SOpenFilter, {}, {}};
  SaveAs = {txt::SSaveTitle, txt::SSaveFilter, {}, {}};
  ExportDlg.Title = txt::SExportTitle;
  ExportDlg.Filter = txt::SExportFilter;
  GoToWeb.Url = settings::Url;

  // The order is fixed by what each step uses: the client area puts ToolBar into its layout,
  // CreateActions takes over the tool bar's buttons, and ApplyActionStates touches actions from
  // both CreateActions and CreateViewCommands.
  CreateToolBar();
  CreateStatusBar();
  CreateClientArea();
  CreateActions();
  CreateViewCommands();
  ApplyActionStates();
  ShowViewStatus();
  RestoreGeometry();
  services_.SetOwner(this);
  TQtThreadBinding::SetErrorServices(&services_);
  RegisterGifStatus();
  // Last, because it may already load a picture: that needs every widget and action, the GIF
  // status registered, and an owner for a message about a failed load.
  FormCreate(this);
}

// The registered error services are cleared just when they are still this window's, so a
// registration made by someone else since then stays in force.
TGifForm::~TGifForm() {
  // The picture's painters end with the widgets below; what they may still
  // report then goes to stderr, not to a window that is going.
  if (TQtThreadBinding::ErrorServices() == &services_) TQtThreadBinding::SetErrorServices(nullptr);
  services_.SetOwner(nullptr);
}

// --- building the window ---------------------------------------------------------

QFrame* TGifForm::AddSeparator(int x) {
  // As in AddButton, x counts from the inside of the tool bar's etched border, and kToolBarEdge is
  // added here.
  auto* separator = new QFrame(ToolBar);
  separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  separator->setGeometry(kToolBarEdge + x, kToolBarEdge + 1, kSeparatorWidth, kButtonHeight);
  return separator;
}

QToolButton* TGifForm::AddButton(int x, int glyph, const char* hint) {
  auto* button = new QToolButton(ToolBar);
  button->setGeometry(kToolBarEdge + x, kToolBarEdge + 1, kButtonWidth, kButtonHeight);
  button->setIcon(ImageList.Icon(glyph));
  button->setIconSize(QSize(ImageList.Width(), ImageList.Height()));
  button->setToolTip(Text(hint));
  // Clicking or tabbing does not move the keyboard focus to a button.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void TGifForm::CreateToolBar() {
  ToolBar = new QFrame(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setFrameStyle(QFrame::Box | QFrame::Sunken);
  ToolBar->setFixedHeight(kToolBarHeight);

  // The x positions are running sums, a separator taking 8 and a button 23: 0, 8, 31, 54, 62, 85,
  // 108. The combo box starts at 116 and is 145 wide, so the next separator stands at 261.
  // Changing one width means moving everything to its right.
  ToolButton1 = AddSeparator(0);
  OpenBtn = AddButton(8, glOpen, txt::SOpenHint);
  SaveBtn = AddButton(31, glSave, txt::SSaveHint);
  ToolButton2 = AddSeparator(54);
  PrevBtn = AddButton(62, glLeft, txt::SPrevHint);
  NextBtn = AddButton(85, glRight, txt::SNextHint);
  ToolButton3 = AddSeparator(108);

  FileCombo = new QComboBox(ToolBar);
  FileCombo->setEditable(false);  // a drop-down list: no free text
  FileCombo->setGeometry(kToolBarEdge + 116, kToolBarEdge + 1, 145, 21);
  FileCombo->setFixedSize(145, 21);

  ToolButton4 = AddSeparator(261);
  GoPauseBtn = AddButton(269, glPause, txt::SPauseHint);
  GoPauseBtn->setEnabled(false);
  ToolButton5 = AddSeparator(292);

  ImgPanel = new QFrame(ToolBar);
  ImgPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ImgPanel->setLineWidth(1);
  ImgPanel->setGeometry(kToolBarEdge + 300, kToolBarEdge + 1, 78, 22);
  ImgHomePage = new TLinkImage(ImgPanel);
  ImgHomePage->SetPicture(PixmapForScreen(QStringLiteral(":/pixolo/logo.bmp"),
                                          QStringLiteral(":/pixolo/logo@2x.bmp"), devicePixelRatioF()));
  ImgHomePage->move(kHomePagePosition);
  ImgHomePage->setToolTip(Text(txt::SHomePageHint));
  connect(ImgHomePage, &TLinkImage::Clicked, this, [this] { ImgHomePageClick(ImgHomePage); });

  ToolButton8 = AddSeparator(378);
  GifCheck = AddButton(386, glGifSheet, txt::SGifCheckHint);
  JPGCheck = AddButton(409, glJpgSheet, txt::SJpgCheckHint);
  BMPCheck = AddButton(432, glBmpSheet, txt::SBmpCheckHint);
  OtherCheck = AddButton(455, glOtherSheets, txt::SOtherCheckHint);
  // The list starts with GIF, JPEG and BMP files and without the other types. The clicked signal
  // comes from a user's click and not from setChecked, so setting the start state does not run the
  // filter.
  for (QToolButton* check : {GifCheck, JPGCheck, BMPCheck, OtherCheck}) {
    check->setCheckable(true);
    check->setChecked(check != OtherCheck);
    connect(check, &QToolButton::clicked, this, [this, check] { GifCheckClick(check); });
  }
  // activated is emitted for a user's choice, even of the entry already selected, and not for
  // setCurrentIndex. The browser must get the index first, because FileComboClick reads it from
  // there and not from the combo box.
  connect(FileCombo, &QComboBox::activated, this, [this](int index) {
    browser_.SetItemIndex(index);
    FileComboClick(FileCombo);
  });
}

void TGifForm::CreateStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setFixedHeight(kStatusBarHeight);
  const std::array<const char*, 5> startTexts{txt::SNotice, "", "", txt::SWidthStart, txt::SHeightStart};
  for (std::size_t i = 0; i < Panels.size(); ++i) {
    auto* panel = new QLabel(StatusBar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The last panel alone gets a stretch factor, so it takes the spare width.
    StatusBar->addWidget(panel, i + 1 < Panels.size() ? 0 : 1);
    Panels[i] = panel;
    SetPanelText(i, startTexts[i]);
  }
  ViewPanel = new QLabel(StatusBar);
  ViewPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A permanent widget sits at the right end and is not covered by temporary messages.
  StatusBar->addPermanentWidget(ViewPanel);
  setStatusBar(StatusBar);
}

void TGifForm::SetPanelText(std::size_t index, const std::string& text) {
  // The widths were made for another platform's fonts: here "Version 89a"
  // would be cut to "Version 8". A panel keeps its width unless its text
  // needs more; the last one takes what is left as well.
  QLabel* panel = Panels[index];
  panel->setText(Text(text));
  // Measured after setText, so the hint is that of the new text. The kind panel has 50 pixels: a
  // text needing 70 makes it 70 wide, and a later one needing 40 brings it back to 50.
  const int width = std::max(kPanelWidths[index], panel->sizeHint().width());
  panel->setMinimumWidth(width);
  if (index + 1 < Panels.size()) panel->setMaximumWidth(width);
}

void TGifForm::CreateClientArea() {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  ScrollBox = new TScrollBox(client);
  // The stretch factor gives the scroll box all the height the fixed tool bar leaves.
  layout->addWidget(ScrollBox, 1);
  setCentralWidget(client);

  theImage = new TImage(ScrollBox->Content());
  theImage->move(kImagePosition);
  ScrollBox->Track(theImage);
  // Set once by hand, since the connection below passes on later changes and not the colour the
  // box starts with.
  theImage->SetBackgroundColor(ScrollBox->Color());
  connect(ScrollBox, &TScrollBox::ColorChanged, theImage, &TImage::SetBackgroundColor);
  // A running animation shows the new colour through its transparent pixels
  // at once, going on from the frame on show.
  connect(ScrollBox, &TScrollBox::ColorChanged, this,
          [this](TColor color) { Guarded([this, color] { animation_.SetBackground(color); }); });
  connect(ScrollBox, &TScrollBox::Clicked, this, [this] { ScrollBoxClick(ScrollBox); });
  view_ = new TPictureView(*ScrollBox, *theImage);
  connect(view_, &TPictureView::ZoomChanged, this, [this] { ShowViewStatus(); });
  connect(ScrollBox, &TScrollBox::ViewResized, view_, &TPictureView::ViewResized);
  connect(ScrollBox, &TScrollBox::WheelZoom, view_, &TPictureView::WheelZoom);
  connect(theImage, &TImage::DoubleClicked, this, [this] { FullScreenClick(theImage); });
  // The captured exception_ptr keeps the exception alive until the event loop runs the timer. With
  // the window as the timer's context, the call is dropped if the window is destroyed first.
  theImage->OnPaintFailure = [this](std::exception_ptr failure) {
    // Shown after the paint: a modal box inside a paint would paint again.
    QTimer::singleShot(0, this, [this, failure] { Guarded([failure] { std::rethrow_exception(failure); }); });
  };
}

// Makes a command out of a hint, its keys and a handler. The hint serves as the action's text, and
// with the keys added as its tool tip. The handler receives the window as its sender, whichever
// key or button triggered it.
QAction* TGifForm::AddCommand(const char* hint, const QList<QKeySequence>& keys,
                              void (TGifForm::*handler)(QObject*)) {
  auto* action = new QAction(Text(hint), this);
  action->setShortcuts(keys);
  action->setToolTip(Text(HintWithKeys(hint, keys)));
  // A shortcut works once its action belongs to a widget. Adding it to the window gives keys to
  // commands that have no button as well.
  addAction(action);
  connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(this); });
  commands_.push_back(action);
  return action;
}

void TGifForm::CreateActions() {
  // The tool bar's commands: each button shows its command, named with its keys.
  const auto forButton = [this](QToolButton* button, const char* hint, QList<QKeySequence> keys,
                                void (TGifForm::*handler)(QObject*)) {
    QAction* action = AddCommand(hint, keys, handler);
    // The icon must be on the action before setDefaultAction, because from then on the button
    // takes its icon, text and tool tip from the action and would lose its own.
    action->setIcon(button->icon());
    // The button also follows the action's enabled state, and a click on it triggers the action.
    // That is why ApplyActionStates deals with actions and leaves the buttons alone.
    button->setDefaultAction(action);
    return action;
  };
  openAction_ =
      forButton(OpenBtn, txt::SOpenHint, {QKeySequence(Qt::CTRL | Qt::Key_O)}, &TGifForm::OpenBtnClick);
  saveAction_ =
      forButton(SaveBtn, txt::SSaveHint, {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TGifForm::SaveBtnClick);
  prevAction_ = forButton(PrevBtn, txt::SPrevHint, {Qt::Key_Left, Qt::Key_PageUp}, &TGifForm::PrevBtnClick);
  nextAction_ =
      forButton(NextBtn, txt::SNextHint, {Qt::Key_Right, Qt::Key_PageDown}, &TGifForm::NextBtnClick);
  goPauseAction_ = forButton(GoPauseBtn, txt::SPauseHint, {Qt::Key_Space}, &TGifForm::GoPauseBtnClick);
}

void TGifForm::CreateViewCommands() {
  // The actions whose pointers are not kept, such as zoom, help and quit, stay enabled throughout.
  // A command that must be switched off at times needs a member and a line in ApplyActionStates.
  AddCommand(txt::SZoomInHint, {Qt::Key_Plus, QKeySequence(Qt::CTRL | Qt::Key_Plus)}, &TGifForm::ZoomInClick);
  AddCommand(txt::SZoomOutHint, {Qt::Key_Minus, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
             &TGifForm::ZoomOutClick);
  AddCommand(txt::SFitHint, {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TGifForm::FitClick);
  AddCommand(txt::SActualSizeHint, {QKeySequence(Qt::CTRL | Qt::Key_1), Qt::Key_1},
             &TGifForm::ActualSizeClick);
  AddCommand(txt::SFullScreenHint, {Qt::Key_F11}, &TGifForm::FullScreenClick);
  AddCommand(txt::SSlideShowHint, {Qt::Key_F5}, &TGifForm::SlideShowClick);
  leaveFullScreenAction_ =
      AddCommand(txt::SLeaveFullScreenHint, {Qt::Key_Escape}, &TGifForm::LeaveFullScreenClick);
  nextFrameAction_ = AddCommand(txt::SNextFrameHint, {Qt::Key_Period}, &TGifForm::NextFrameClick);
  prevFrameAction_ = AddCommand(txt::SPrevFrameHint, {Qt::Key_Comma}, &TGifForm::PrevFrameClick);
  slowerAction_ = AddCommand(txt::SSlowerHint, {Qt::Key_BracketLeft}, &TGifForm::SlowerClick);
  fasterAction_ = AddCommand(txt::SFasterHint, {Qt::Key_BracketRight}, &TGifForm::FasterClick);
  normalSpeedAction_ = AddCommand(txt::SNormalSpeedHint, {Qt::Key_Equal}, &TGifForm::NormalSpeedClick);
  turnRightAction_ =
      AddCommand(txt::STurnRightHint, {QKeySequence(Qt::CTRL | Qt::Key_R)}, &TGifForm::TurnRightClick);
  turnLeftAction_ = AddCommand(txt::STurnLeftHint, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
                               &TGifForm::TurnLeftClick);
  infoAction_ = AddCommand(txt::SInfoHint, {QKeySequence(Qt::CTRL | Qt::Key_I)}, &TGifForm::InfoClick);
  exportAction_ = AddCommand(txt::SExportHint, {QKeySequence(Qt::CTRL | Qt::Key_E)}, &TGifForm::ExportClick);
  AddCommand(txt::SHelpHint, {Qt::Key_F1}, &TGifForm::HelpClick);
  AddCommand(txt::SQuitHint, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, &TGifForm::QuitClick);
}

// Copies the flags one way, from actions_ to the Qt actions. Code that changes a flag must call
// this afterwards, or the buttons and keys keep their old state.
void TGifForm::ApplyActionStates() {
  saveAction_->setEnabled(actions_.Save);
  prevAction_->setEnabled(actions_.Prev);
  nextAction_->setEnabled(actions_.Next);
  goPauseAction_->setEnabled(actions_.GoPause);
  nextFrameAction_->setEnabled(actions_.Step);
  prevFrameAction_->setEnabled(actions_.Step);
  for (QAction* speed : {slowerAction_, fasterAction_, normalSpeedAction_}) speed->setEnabled(actions_.Speed);
  // CompleteLoad sets Info when there is a picture at all, so turning and exporting share this
  // flag.
  infoAction_->setEnabled(actions_.Info);
  turnRightAction_->setEnabled(actions_.Info);
  turnLeftAction_->setEnabled(actions_.Info);
  exportAction_->setEnabled(actions_.Info);
  leaveFullScreenAction_->setEnabled(actions_.LeaveFullScreen);
}

void TGifForm::SyncCombo() {
  // Clearing, filling and selecting would otherwise emit signals about changes that no user made.
  const QSignalBlocker quiet(FileCombo);
  // The list is refilled just when the names differ from those last put in. A step to the next
  // picture then costs one change of index, even in a large folder.
  if (comboMirror_ != browser_.Items()) {
    comboMirror_ = browser_.Items();
    QStringList names;
    names.reserve(static_cast<qsizetype>(comboMirror_.size()));
    for (const std::string& name : comboMirror_) names.push_back(FileNameText(name));
    FileCombo->clear();
    FileCombo->addItems(names);
  }
  // Index -1, for a current file that is not in the list, leaves the box with nothing selected.
  FileCombo->setCurrentIndex(browser_.ItemIndex());
}

// Qt does not support exceptions passing through its event loop, so handlers whose work can fail
// run it in here, and the failure ends as a message. Calls may be nested: the innermost one
// reports.
void TGifForm::Guarded(const std::function<void()>& body) {
  RunGuarded(body, [this](const std::string& text) { services_.ShowError(text); });
}

// --- handlers ----------------------------------------------------------------------

void TGifForm::FormCreate(QObject*) {
  // The scroll box fills the client area through the window's layout.
  if (arguments_.empty()) return;
  // The first argument alone is looked at. If it names no regular file, the window opens without a
  // picture and without a message.
  const auto file = ExistingFile(arguments_.front());
  if (!file) return;
  browser_.SetCurrentFile(*file);
  ShowFolderOf();
}

void TGifForm::ScrollBoxClick(QObject*) {
  // Switches between white and black; a box of any other colour turns white first.
  ScrollBox->SetColor(ScrollBox->Color() == clWhite ? clBlack : clWhite);
}

// The caller must have set the browser's current file. The folder is listed before SyncCombo and
// the index test, since both read the result of that listing.
void TGifForm::ShowFolderOf() {
  OpenDlg.InitialDir = ExtractFilePath(browser_.CurrentFile());
  browser_.ShowFolderOfCurrentFile();
  SyncCombo();
  // The file the user chose is shown even when its type is not listed; only
  // a file that cannot be opened is an error, and it is told why.
  if (browser_.ItemIndex() < 0) {
    ShowFile(browser_.CurrentFile(), -1);
  } else {
    FileComboClick(this);
  }
}

void TGifForm::OpenBtnClick(QObject*) {
  // ShowFile has a guard of its own; this one covers the dialog and the listing of the folder.
  Guarded([this] {
    if (!services_.ExecuteOpenDialog(OpenDlg)) return;
    browser_.SetCurrentFile(OpenDlg.FileName);
    ShowFolderOf();
  });
}

void TGifForm::OpenFile(const std::string& path) {
  Guarded([this, &path] {
    const auto file = ExistingFile(path);
    // A path that is no regular file, such as a dropped folder, is ignored and the picture on show
    // stays.
    if (!file) return;
    browser_.SetCurrentFile(*file);
    ShowFolderOf();
  });
}

void TGifForm::PrevBtnClick(QObject*) {
  // Select, mirror, show: the selection must come first, as both SyncCombo and FileComboClick take
  // the index from the browser.
  browser_.SetItemIndex(browser_.ItemIndex() - 1);
  SyncCombo();
  FileComboClick(this);
}

void TGifForm::NextBtnClick(QObject*) {
  browser_.SetItemIndex(browser_.ItemIndex() + 1);
  SyncCombo();
  FileComboClick(this);
}

void TGifForm::GifCheckClick(QObject*) {
  // All four buttons are read together, whichever was clicked. The filter changes the list and the
  // position in it, but loads nothing, so the picture on show stays even when its type is no
  // longer listed.
  browser_.ApplyTypeFilter(GifCheck->isChecked(), JPGCheck->isChecked(), BMPCheck->isChecked(),
                           OtherCheck->isChecked());
  SyncCombo();
  actions_.SetPosition(browser_.ItemIndex(), browser_.Count());
  ApplyActionStates();
  OpenDlg.Filter = TypeFilterOf(browser_.CurrentMask());
}

void TGifForm::FileComboClick(QObject*) {
  // An empty list has no selected path to load, so the picture on show stays.
  if (browser_.Count() == 0) return;
  ShowFile(browser_.SelectedPath(), browser_.ItemIndex());
}

void TGifForm::ShowFile(const std::string& path, int index) {
  Guarded([this, &path, index] {
    // Saving is off while the load runs, and CompleteLoad switches it on again whatever the
    // outcome.
    actions_.Save = false;
    ApplyActionStates();
    // The completion below runs whether the load succeeds or fails; a failed
    // load keeps the picture on show and is reported afterwards.
    std::exception_ptr failure;
    // LoadFromFile stands first, so when it throws, shownFile_, the attached animation and the
    // pause button still belong to the old picture. Attach is called for every picture loaded, not
    // just for GIFs: the cast yields null for another class.
    try {
      theImage->Picture().LoadFromFile(path);
      ShowUpright(theImage->Picture());
      shownFile_ = path;
      animation_.Attach(dynamic_cast<TGIFImage*>(theImage->Picture().Graphic()), ScrollBox->Color());
      view_->PictureLoaded();
      // A new picture runs from its start, whatever the button said about
      // the one before. After a failed load the old picture stays, held or
      // not, and so does the button.
      ShowPauseGlyph(glPause, txt::SPauseHint);
    } catch (...) {
      failure = std::current_exception();
    }
    // The position moves on even after a failed load. If file 2 of 0 to 4 cannot be read, Next
    // from 1 reports it, and the following Next goes to 3 instead of trying 2 again.
    CompleteLoad(index);
    // Rethrown last, so the buttons and panels are already up to date when the message appears.
    if (failure) std::rethrow_exception(failure);
  });
}

void TGifForm::CompleteLoad(int index) {
  actions_.Save = true;
  actions_.SetPosition(index, browser_.Count());
  // Off unless the status below says otherwise, because there may be no graphic at all, as when
  // the first load fails.
  actions_.GoPause = false;
  const TGraphic* graphic = theImage->Picture().Graphic();
  if (graphic != nullptr) {
    // A picture class with a status of its own (an animation: frames and
    // version) sets panels 1 and 2 and the pause button; any other picture
    // is a single frame, a bitmap or a JPEG.
    const TPictureStatus status = DescribePicture(graphic);
    actions_.GoPause = status.Pausable;
    ShowStatus(status);
  }
  actions_.Info = graphic != nullptr;
  actions_.Speed = animation_.Animated();
  // Single steps are offered just while the animation is held. Asking animation_ also keeps them
  // available when a failed load leaves a held animation on show.
  actions_.Step = animation_.Held();
  ApplyActionStates();
  ShowViewStatus();
}

void TGifForm::ShowStatus(const TPictureStatus& status) {
  // Starts at panel 1: panel 0 keeps the notice that CreateStatusBar put there.
  SetPanelText(1, status.Frames);
  SetPanelText(2, status.Kind);
  SetPanelText(3, status.Width);
  SetPanelText(4, status.Height);
}

void TGifForm::GoPauseBtnClick(QObject*) {
  Guarded([this] {
    // The glyph doubles as the state and shows what a click will do: the pause sign means the
    // animation is running, the play sign that it is held.
    if (goPauseGlyph_ == glPause) {
      ShowPauseGlyph(glPlay, txt::SResumeHint);
      animation_.Hold();
    } else {
      ShowPauseGlyph(glPause, txt::SPauseHint);
      animation_.Release();
    }
    actions_.Step = animation_.Held();
    ApplyActionStates();
    ShowViewStatus();
  });
}

void TGifForm::ShowPauseGlyph(int glyph, const char* hint) {
  goPauseGlyph_ = glyph;
  // Changing the action is enough, as the button takes its icon and tool tip from it. The keys are
  // added to the hint again because the whole tool tip is replaced.
  goPauseAction_->setIcon(ImageList.Icon(glyph));
  goPauseAction_->setToolTip(Text(HintWithKeys(hint, goPauseAction_->shortcuts())));
}

void TGifForm::SaveBtnClick(QObject*) {
  Guarded([this] {
    // The copy is of the picture on show; before any picture was shown, of
    // the file last opened.
    const std::string source = shownFile_.empty() ? browser_.CurrentFile() : shownFile_;
    // The dialog is offered the bare name. What it leaves in FileName is then used as the target's
    // path, and its folder is kept for the next save.
    SaveAs.FileName = ExtractFileName(source);
    if (!services_.ExecuteSaveDialog(SaveAs)) return;
    FileOp.FilesFrom = source;
    FileOp.FilesTo = SaveAs.FileName;
    // The copy is made from the source's path, not written out from the picture in memory. If this
    // throws, the folder remembered for the next save stays as it was.
    services_.CopyFile(FileOp);
    SaveAs.InitialDir = ExtractFilePath(SaveAs.FileName);
  });
}

void TGifForm::ImgHomePageClick(QObject*) {
  Guarded([this] { services_.OpenUrl(GoToWeb.Url); });
}

// --- dropping a file ---------------------------------------------------------------

void TGifForm::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here Qt would not deliver the drop. The first item decides, as it is the
  // one dropEvent opens; a link to a remote page is not accepted.
  const QMimeData* data = event->mimeData();
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile())
    event->acceptProposedAction();
}

void TGifForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  // Turns the text of the URL back into the file system's bytes, the reverse of FileNameText,
  // since paths are kept in that form.
  OpenFile(QFile::encodeName(urls.front().toLocalFile()).toStdString());
}

}  // namespace pixolo
