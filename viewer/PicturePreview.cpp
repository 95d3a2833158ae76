/*
 * Draws a small picture of a file and shows it with its dimensions. MakePreview loads the file,
 * paints it scaled onto a white bitmap and hands the pixels over as a QImage; the widget puts that
 * image and its caption into two labels. A failure on the way ends in the "none" result the
 * function started with, so the widget needs no error handling of its own.
 */
#include "viewer/PicturePreview.h"

#include <QFileInfo>
#include <QPixmap>
#include <QVBoxLayout>
#include <exception>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Picture.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

constexpr QSize kPreviewBox(160, 160);

// A 320x240 picture becomes 160x120 in a 160x160 box. A very flat one, 4000x10, would scale to
// 160x0, so each side is kept at 1 or more.
QSize FitInto(QSize size, QSize box) {
  if (size.width() <= box.width() && size.height() <= box.height()) return size;
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

TPreview MakePreview(const std::string& path, QSize box) {
  TPreview preview{QImage(), txt::SPreviewNone};
  try {
    TPicture picture;
    picture.LoadFromFile(path);
    if (picture.Graphic() == nullptr || picture.Width() <= 0 || picture.Height() <= 0) return preview;
    const QSize size = FitInto(QSize(picture.Width(), picture.Height()), box);
    TBitmap thumb(size.width(), size.height(), TPixelFormat::pf32bit);
    TCanvas canvas(thumb);
    // White shows through wherever the picture does not paint, for example in transparent areas.
    canvas.Brush().Color = clWhite;
    canvas.FillRect(Rect(0, 0, size.width(), size.height()));
    picture.Graphic()->Draw(canvas, Rect(0, 0, size.width(), size.height()));
    // The QImage constructor only wraps the bitmap's memory, and thumb is gone once the block
    // ends, so the copy is needed.
    preview.Picture =
        QImage(thumb.ScanLine(0), size.width(), size.height(), thumb.Stride(), QImage::Format_RGB32).copy();
    preview.Caption = Format(txt::SPreviewSize, picture.Width(), picture.Height());
  } catch (const std::exception&) {
    // A file the viewer cannot read has no preview; choosing it shows why.
  }
  return preview;
}

TPicturePreview::TPicturePreview(QWidget* parent)
    : QWidget(parent), picture_(new QLabel(this)), caption_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  // Two pixels more on each side leave room for the frame around a full-sized preview.
  picture_->setFixedSize(kPreviewBox + QSize(4, 4));
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  caption_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(picture_);
  layout->addWidget(caption_);
  layout->addStretch();
  // Starts with an empty picture and the "none" caption.
  ShowFile(QString());
}

void TPicturePreview::ShowFile(const QString& path) {
  TPreview preview;
  if (!path.isEmpty() && QFileInfo(path).isFile())
    preview = MakePreview(QFile::encodeName(path).toStdString(), kPreviewBox);
  else
    preview.Caption = txt::SPreviewNone;
  picture_->setPixmap(preview.Picture.isNull() ? QPixmap() : QPixmap::fromImage(preview.Picture));
  caption_->setText(QString::fromStdString(preview.Caption));
}

}  // namespace pixolo
