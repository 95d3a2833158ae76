// TGifForm: the viewer's main window.
//
// It shows the picture files of one folder, one at a time: the folder of the
// file last opened (open dialog, command line or a file dropped on the window).
// The tool bar opens a file, saves a copy of the picture on show, steps to the
// previous or next file, picks one from the drop-down list, opens the home
// page and switches the three picture types on and off; the status bar tells
// the picture's kind and size. Clicking the free background toggles it between
// white and black.
//
// The handlers carry the names of the controls and events they serve and stay
// thin: the folder state lives in TFolderBrowser, the enabled states in
// TActionStates (applied to buttons and keys in one place), the status texts
// come from DescribePicture, and everything that needs a person or the desktop
// goes through TViewerServices. A failure inside a handler is shown in the
// application's error box and the window goes on.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "viewer/ActionStates.h"
#include "viewer/FolderBrowser.h"
#include "viewer/ImageList.h"
#include "viewer/ViewerServices.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QStatusBar;
class QToolButton;

namespace pixolo {

class TImage;
class TLinkImage;
class TScrollBox;
struct TPictureStatus;

class TGifForm : public QMainWindow {
  Q_OBJECT

 public:
  // arguments: the command line without the program's name.
  TGifForm(TViewerServices& services, std::vector<std::string> arguments, QWidget* parent = nullptr);
  ~TGifForm() override;

  // --- controls, in the order they stand in the window -------------------------
  // (Widgets belong to the window through Qt's parent chain.)
  QFrame* ToolBar = nullptr;
  QFrame* ToolButton1 = nullptr;
  QToolButton* OpenBtn = nullptr;
  QToolButton* SaveBtn = nullptr;
  QFrame* ToolButton2 = nullptr;
  QToolButton* PrevBtn = nullptr;
  QToolButton* NextBtn = nullptr;
  QFrame* ToolButton3 = nullptr;
  QComboBox* FileCombo = nullptr;
  QFrame* ToolButton4 = nullptr;
  QToolButton* GoPauseBtn = nullptr;
  QFrame* ToolButton5 = nullptr;
  QFrame* ImgPanel = nullptr;
  TLinkImage* ImgHomePage = nullptr;
  QFrame* ToolButton8 = nullptr;
  QToolButton* GifCheck = nullptr;
  QToolButton* JPGCheck = nullptr;
  QToolButton* BMPCheck = nullptr;
  QStatusBar* StatusBar = nullptr;
  std::array<QLabel*, 5> Panels{};
  TScrollBox* ScrollBox = nullptr;
  TImage* theImage = nullptr;
  TImageList ImageList;
  TFileDialog OpenDlg;
  TFileDialog SaveAs;
  TFileOperation FileOp;
  TGoToWeb GoToWeb;

  // --- the window's folder state ------------------------------------------------
  const std::string& CurrentFile() const { return browser_.CurrentFile(); }
  const std::string& CurrentFolder() const { return browser_.CurrentFolder(); }
  const std::string& CurrentMask() const { return browser_.CurrentMask(); }
  const TFolderBrowser& Browser() const { return browser_; }
  const TActionStates& ActionStates() const { return actions_; }
  // The file whose picture is on show (empty before the first good load).
  const std::string& ShownFile() const { return shownFile_; }

  // --- handlers (the sender is not used) ----------------------------------------
  void FormCreate(QObject* sender);
  void ScrollBoxClick(QObject* sender);
  void ShowFolderOf();
  void OpenBtnClick(QObject* sender);
  void PrevBtnClick(QObject* sender);
  void NextBtnClick(QObject* sender);
  void GifCheckClick(QObject* sender);
  void FileComboClick(QObject* sender);
  void SaveBtnClick(QObject* sender);
  void ImgHomePageClick(QObject* sender);
  // Glyph 7 (pause bars): holds the GIF's painters, shows glyph 6 and "Weiter";
  // otherwise lets them run on, shows glyph 7 and "Pause". Also the space bar.
  void GoPauseBtnClick(QObject* sender);
  // The glyph GoPauseBtn shows (7 while the animation runs, 6 while held).
  int GoPauseGlyph() const { return goPauseGlyph_; }

  // Opens a file as the open dialog does (a dropped file). A relative name is
  // taken from the current directory.
  void OpenFile(const std::string& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateToolBar();
  void CreateStatusBar();
  void CreateClientArea();
  void CreateActions();
  QToolButton* AddButton(int x, int glyph, const char* hint);
  QFrame* AddSeparator(int x);
  // The one place that hands the enabled states to buttons and keys.
  void ApplyActionStates();
  // Mirrors the browser's names and selection into the drop-down list.
  void SyncCombo();
  void CompleteLoad(int index);
  void ShowStatus(const TPictureStatus& status);
  void ShowPauseGlyph(int glyph, const char* hint);
  void Guarded(const std::function<void()>& body);

  TViewerServices& services_;
  std::vector<std::string> arguments_;
  TFolderBrowser browser_;
  TActionStates actions_;
  std::string shownFile_;
  std::vector<std::string> comboMirror_;
  QAction* openAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* prevAction_ = nullptr;
  QAction* nextAction_ = nullptr;
  QAction* goPauseAction_ = nullptr;
  int goPauseGlyph_ = 7;
};

}  // namespace pixolo
