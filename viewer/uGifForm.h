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
// Beyond the tool bar: zoom (+, -, Strg+0 fit, Strg+1 or 1 actual size,
// Strg+mouse wheel), full screen (F11 or a double-click on the picture; Esc
// leaves it), a held animation stepped frame by frame (. and ,), its speed
// ([ halves, ] doubles, = resets), the picture's facts (Strg+I), its export
// as a GIF (Strg+E), help (F1) and quitting (Strg+Q). The window keeps its
// size and place between runs.
//
// The handlers carry the names of the controls and events they serve and stay
// thin: the folder state lives in TFolderBrowser, the enabled states in
// TActionStates (applied to buttons and keys in one place), the status texts
// come from DescribePicture, zoom and placing from TPictureView, the
// animation's controls from TAnimationControl, and everything that needs a
// person or the desktop goes through TViewerServices. A failure inside a
// handler is shown in the application's error box and the window goes on.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "viewer/ActionStates.h"
#include "viewer/AnimationControl.h"
#include "viewer/FolderBrowser.h"
#include "viewer/ImageList.h"
#include "viewer/Texts.h"
#include "viewer/ViewerServices.h"
#include "viewer/Zoom.h"

class QAction;
class QTimer;
class QComboBox;
class QFrame;
class QLabel;
class QStatusBar;
class QToolButton;

namespace pixolo {

class TImage;
class TLinkImage;
class TPictureView;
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
  // Starts up: the other pictures the toolkit reads (PNG, ICO, SVG, WebP, TIFF).
  QToolButton* OtherCheck = nullptr;
  QStatusBar* StatusBar = nullptr;
  std::array<QLabel*, 5> Panels{};
  // Right of the five panels, while there is something to tell: the zoom
  // (not at actual size), the frame stepped to, the speed (not normal).
  QLabel* ViewPanel = nullptr;
  TScrollBox* ScrollBox = nullptr;
  TImage* theImage = nullptr;
  TImageList ImageList;
  TFileDialog OpenDlg;
  TFileDialog SaveAs;
  TFileOperation FileOp;
  TGoToWeb GoToWeb;
  TExportSettings ExportDlg;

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

  // --- the view and the animation ---------------------------------------------
  void ZoomInClick(QObject* sender);
  void ZoomOutClick(QObject* sender);
  void FitClick(QObject* sender);
  void ActualSizeClick(QObject* sender);
  // F11 and a double-click on the picture: full screen (black, the picture
  // fitted and centred, no tool bar and no status bar) and back.
  void FullScreenClick(QObject* sender);
  void LeaveFullScreenClick(QObject* sender);
  bool InFullScreen() const { return fullScreen_; }
  // F5: the slideshow in full screen, from the picture on show to the last
  // of the list, each shown SlideMs (an animation at least one pass); F5
  // or Esc ends it, and so does the last picture (which stays on show).
  void SlideShowClick(QObject* sender);
  bool InSlideShow() const { return slideShow_; }
  int SlideMs = settings::SlideShowMs;
  // While held: the next and the previous frame.
  void NextFrameClick(QObject* sender);
  void PrevFrameClick(QObject* sender);
  void SlowerClick(QObject* sender);
  void FasterClick(QObject* sender);
  void NormalSpeedClick(QObject* sender);
  // Strg+R, Strg+Umschalt+R: the view a quarter clockwise and back; the
  // next picture is shown unturned.
  void TurnRightClick(QObject* sender);
  void TurnLeftClick(QObject* sender);
  // The quarter turns clockwise the picture is shown with.
  int QuarterTurns() const;
  void InfoClick(QObject* sender);
  // Strg+E: the picture on show as a GIF file (the dialog proposes its name).
  void ExportClick(QObject* sender);
  void HelpClick(QObject* sender);
  void QuitClick(QObject* sender);
  const TZoom& Zoom() const;
  const TAnimationControl& Animation() const { return animation_; }
  // Every command of the window, in the order the help box lists them.
  const std::vector<QAction*>& Commands() const { return commands_; }

  // Opens a file as the open dialog does (a dropped file). A relative name is
  // taken from the current directory.
  void OpenFile(const std::string& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateToolBar();
  void CreateStatusBar();
  void CreateClientArea();
  void CreateActions();
  void CreateViewCommands();
  QAction* AddCommand(const char* hint, const QList<QKeySequence>& keys, void (TGifForm::*handler)(QObject*));
  void RestoreGeometry();
  // The view panel: zoom, the frame stepped to, the speed when not normal.
  void ShowViewStatus();
  void WidenForStatus();
  void StepFrame(int delta);
  void SlideShowTick();
  void EndSlideShow();
  void ChangeSpeed(int percent);
  QToolButton* AddButton(int x, int glyph, const char* hint);
  QFrame* AddSeparator(int x);
  // The one place that hands the enabled states to buttons and keys.
  void ApplyActionStates();
  // Mirrors the browser's names and selection into the drop-down list.
  void SyncCombo();
  // Loads path into the picture control and sets buttons and panels from
  // what it then holds, index being the position in the list (-1: none).
  void ShowFile(const std::string& path, int index);
  void CompleteLoad(int index);
  void ShowStatus(const TPictureStatus& status);
  void SetPanelText(std::size_t index, const std::string& text);
  void ShowPauseGlyph(int glyph, const char* hint);
  void Guarded(const std::function<void()>& body);

  TViewerServices& services_;
  std::vector<std::string> arguments_;
  TFolderBrowser browser_;
  TActionStates actions_;
  TAnimationControl animation_;
  std::string shownFile_;
  std::vector<std::string> comboMirror_;
  QAction* openAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* prevAction_ = nullptr;
  QAction* nextAction_ = nullptr;
  QAction* goPauseAction_ = nullptr;
  QAction* leaveFullScreenAction_ = nullptr;
  QAction* nextFrameAction_ = nullptr;
  QAction* prevFrameAction_ = nullptr;
  QAction* slowerAction_ = nullptr;
  QAction* fasterAction_ = nullptr;
  QAction* normalSpeedAction_ = nullptr;
  QAction* infoAction_ = nullptr;
  QAction* turnRightAction_ = nullptr;
  QAction* turnLeftAction_ = nullptr;
  QAction* exportAction_ = nullptr;
  std::vector<QAction*> commands_;
  TPictureView* view_ = nullptr;
  int goPauseGlyph_ = 7;
  // Full screen, and what it replaced.
  bool fullScreen_ = false;
  bool wasMaximized_ = false;
  QByteArray geometryBeforeFullScreen_;
  TColor colorBeforeFullScreen_ = clWhite;
  TZoom zoomBeforeFullScreen_;
  // The slideshow, and how long the picture on show has been shown in it.
  bool slideShow_ = false;
  QTimer* slideTimer_ = nullptr;
  QElapsedTimer slideClock_;
};

}  // namespace pixolo
