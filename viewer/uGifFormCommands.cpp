// TGifForm's commands beyond the tool bar: zoom and full screen, the held
// animation's steps and speed, the picture's facts and export, help,
// quitting and the window's place between runs.
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <string>

#include "toolkit/Exceptions.h"
#include "viewer/FileNames.h"
#include "viewer/GifExport.h"
#include "viewer/Image.h"
#include "viewer/KeyNames.h"
#include "viewer/PictureFacts.h"
#include "viewer/PictureView.h"
#include "viewer/QtText.h"
#include "viewer/ScrollBox.h"
#include "viewer/Texts.h"
#include "viewer/uGifForm.h"

namespace pixolo {

namespace {

// How long the status bar says that an export was written.
constexpr int kExportMessageMs = 8000;
// How often the slideshow looks whether the picture on show has had its time.
constexpr int kSlideTickMs = 50;

}  // namespace

// --- the view ------------------------------------------------------------------------

const TZoom& TGifForm::Zoom() const {
  return view_->Zoom();
}

void TGifForm::ZoomInClick(QObject*) {
  view_->ZoomIn();
}

void TGifForm::ZoomOutClick(QObject*) {
  view_->ZoomOut();
}

void TGifForm::FitClick(QObject*) {
  view_->Fit();
}

void TGifForm::ActualSizeClick(QObject*) {
  view_->ActualSize();
}

void TGifForm::TurnRightClick(QObject*) {
  Guarded([this] { view_->Turn(+1); });
}

void TGifForm::TurnLeftClick(QObject*) {
  Guarded([this] { view_->Turn(-1); });
}

int TGifForm::QuarterTurns() const {
  return theImage->QuarterTurns();
}

void TGifForm::FullScreenClick(QObject*) {
  Guarded([this] {
    if (fullScreen_) {
      LeaveFullScreenClick(this);
      return;
    }
    fullScreen_ = true;
    wasMaximized_ = isMaximized();
    geometryBeforeFullScreen_ = saveGeometry();
    colorBeforeFullScreen_ = ScrollBox->Color();
    zoomBeforeFullScreen_ = view_->Zoom();
    ToolBar->hide();
    StatusBar->hide();
    ScrollBox->SetColor(clBlack);
    view_->SetCentred(true);
    showFullScreen();
    // A desktop without a window manager does not enlarge the window itself.
    if (QScreen* shown = screen()) setGeometry(shown->geometry());
    view_->Fit();
    actions_.LeaveFullScreen = true;
    ApplyActionStates();
  });
}

// --- the slideshow ---------------------------------------------------------------------

void TGifForm::SlideShowClick(QObject*) {
  Guarded([this] {
    if (slideShow_) {
      LeaveFullScreenClick(this);
      return;
    }
    if (theImage->Picture().Graphic() == nullptr) return;
    if (!fullScreen_) FullScreenClick(this);
    slideShow_ = true;
    slideClock_.start();
    if (slideTimer_ == nullptr) {
      slideTimer_ = new QTimer(this);
      connect(slideTimer_, &QTimer::timeout, this, [this] { SlideShowTick(); });
    }
    slideTimer_->start(std::min(kSlideTickMs, std::max(1, SlideMs)));
  });
}

void TGifForm::SlideShowTick() {
  Guarded([this] {
    if (slideClock_.elapsed() < SlideMs || !animation_.PlayedAPass()) return;
    // The end of the list ends the show, as browsing stops there.
    if (!actions_.Next) {
      EndSlideShow();
      return;
    }
    NextBtnClick(this);
    slideClock_.start();
  });
}

void TGifForm::EndSlideShow() {
  slideShow_ = false;
  if (slideTimer_ != nullptr) slideTimer_->stop();
}

void TGifForm::LeaveFullScreenClick(QObject*) {
  Guarded([this] {
    EndSlideShow();
    if (!fullScreen_) return;
    fullScreen_ = false;
    if (wasMaximized_) {
      showMaximized();
    } else {
      showNormal();
      restoreGeometry(geometryBeforeFullScreen_);
    }
    ToolBar->show();
    StatusBar->show();
    view_->SetCentred(false);
    ScrollBox->SetColor(colorBeforeFullScreen_);
    view_->SetZoom(zoomBeforeFullScreen_);
    actions_.LeaveFullScreen = false;
    ApplyActionStates();
  });
}

// --- the animation --------------------------------------------------------------------

void TGifForm::NextFrameClick(QObject*) {
  StepFrame(+1);
}

void TGifForm::PrevFrameClick(QObject*) {
  StepFrame(-1);
}

void TGifForm::StepFrame(int delta) {
  Guarded([this, delta] {
    if (animation_.Step(delta)) ShowViewStatus();
  });
}

void TGifForm::SlowerClick(QObject*) {
  ChangeSpeed(animation_.SpeedPercent() / 2);
}

void TGifForm::FasterClick(QObject*) {
  ChangeSpeed(animation_.SpeedPercent() * 2);
}

void TGifForm::NormalSpeedClick(QObject*) {
  ChangeSpeed(TAnimationControl::kNormalSpeed);
}

void TGifForm::ChangeSpeed(int percent) {
  Guarded([this, percent] {
    animation_.SetSpeedPercent(percent);
    ShowViewStatus();
  });
}

void TGifForm::ShowViewStatus() {
  // Only what differs from the picture as it opens, so that the status bar
  // is the five panels until there is more to tell.
  std::string text;
  const auto add = [&text](const std::string& part) {
    text += (text.empty() ? "" : txt::SViewSeparator) + part;
  };
  const TZoom& zoom = view_->Zoom();
  if (zoom.Fitting() || zoom.Factor() != 1.0) add(zoom.Text());
  if (theImage->QuarterTurns() != 0)
    add(txt::STurnPrefix + std::to_string(theImage->QuarterTurns() * 90) + txt::SDegreesSuffix);
  if (animation_.SteppedFrame() >= 0)
    add(txt::SFramePrefix + std::to_string(animation_.SteppedFrame() + 1) + txt::SFrameOf +
        std::to_string(animation_.FrameCount()));
  if (animation_.Animated() && animation_.SpeedPercent() != TAnimationControl::kNormalSpeed)
    add(txt::SSpeedPrefix + std::to_string(animation_.SpeedPercent()) + txt::SPercentSuffix);
  ViewPanel->setText(Text(text));
  ViewPanel->setVisible(!text.empty());
  if (!text.empty()) WidenForStatus();
}

void TGifForm::WidenForStatus() {
  // The five panels fill the window as it first opens, so the view's text
  // would be cut to "Bil". Better a wider window than a key whose effect
  // cannot be read; one the user has sized or maximised is left as it is
  // once the text fits.
  if (isFullScreen() || isMaximized()) return;
  StatusBar->layout()->activate();
  const int missing = StatusBar->minimumSizeHint().width() - StatusBar->width();
  if (missing <= 0) return;
  int width = this->width() + missing;
  if (const QScreen* shown = screen()) width = std::min(width, shown->availableGeometry().width());
  resize(width, height());
}

// --- facts, help, quitting, the window's place ------------------------------------------

void TGifForm::InfoClick(QObject*) {
  Guarded([this] {
    const TGraphic* graphic = theImage->Picture().Graphic();
    if (graphic == nullptr) return;
    services_.ShowPictureInfo(CollectPictureFacts(*graphic, shownFile_));
  });
}

void TGifForm::ExportClick(QObject*) {
  Guarded([this] {
    const TGraphic* graphic = theImage->Picture().Graphic();
    if (graphic == nullptr) return;
    if (ExportDlg.InitialDir.empty()) ExportDlg.InitialDir = ExtractFilePath(shownFile_);
    ExportDlg.FileName = ExportNameOf(shownFile_, ExportDlg.InitialDir);
    if (!services_.ExecuteExportDialog(ExportDlg)) return;
    const TCopyResult result = services_.ExportGif(*graphic, ExportDlg);
    ExportDlg.InitialDir = ExtractFilePath(ExportDlg.FileName);
    if (result == TCopyResult::crCopied)
      StatusBar->showMessage(Text(Format(txt::SExportDone, ExportDlg.FileName.c_str())), kExportMessageMs);
  });
}

void TGifForm::HelpClick(QObject*) {
  Guarded([this] {
    std::string text = std::string(txt::SHelpKeys) + "\n";
    for (const QAction* command : commands_)
      text += KeyNames(command->shortcuts()) + txt::SHelpKeySeparator + command->text().toStdString() + "\n";
    text += std::string("\n") + txt::SHelpMouse + "\n\n" + txt::SHelpAbout;
    services_.ShowHelp(text);
  });
}

void TGifForm::QuitClick(QObject*) {
  close();
}

void TGifForm::RestoreGeometry() {
  // The first run starts as the window was made; later runs where the last ended.
  const std::string geometry = services_.LoadWindowGeometry();
  if (!geometry.empty()) restoreGeometry(QByteArray::fromStdString(geometry));
}

void TGifForm::closeEvent(QCloseEvent* event) {
  if (fullScreen_) LeaveFullScreenClick(this);
  services_.SaveWindowGeometry(saveGeometry().toStdString());
  QMainWindow::closeEvent(event);
}

}  // namespace pixolo
