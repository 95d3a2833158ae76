// The viewer's entry: the application object, the main window with the
// command line (its first argument may name a picture to show), and the
// message loop until the window closes (or a quit request ends it).
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gif/model/GIFUnit.h"
#include "viewer/DisplayCheck.h"
#include "viewer/QtServices.h"
#include "viewer/QtThreadBinding.h"
#include "viewer/Texts.h"
#include "viewer/uGifForm.h"

int main(int argc, char* argv[]) {
  if (!pixolo::HasDisplay()) {
    std::fprintf(stderr, "%s\n", pixolo::txt::SNoDisplay);
    return 1;
  }
  // GIF pictures are registered with the picture container before the window exists.
  const pixolo::TGIFUnit gifUnit;
  std::optional<pixolo::TDisplayStart> starting(std::in_place);
  QApplication application(argc, argv);
  starting.reset();
  QApplication::setApplicationName(QStringLiteral("pixolo"));
  // Qt's own words in the dialogs and boxes (buttons, labels) in German too,
  // where Qt's translations are installed.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  // The file names exactly as the shell passed them (Qt's own copy of the
  // arguments has been through a text conversion).
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // The GIF unit (above) and the threads' binding to Qt's event loop outlive
  // the window: closing it stops its painters, which still hand work over.
  pixolo::TQtThreadBinding threadBinding;
  pixolo::TQtServices services;
  pixolo::TGifForm GifForm(services, std::move(arguments));
  GifForm.show();
  return QApplication::exec();
}
