// The viewer tests drive real widgets, so one QApplication lives for the whole
// run; without a display they use Qt's offscreen platform. The GIF unit and
// the threads' binding live as long as the application object.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "gif/model/GIFUnit.h"
#include "viewer/QtThreadBinding.h"

namespace {

// The offscreen platform cannot pass size hints on and says so for every
// window; that says nothing about the tests.
QtMessageHandler g_standardHandler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("does not support propagateSizeHints"))) return;
  if (g_standardHandler != nullptr)
    g_standardHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_standardHandler = qInstallMessageHandler(QuietMessages);
  QApplication application(argc, argv);
  // As the viewer's main: GIFs load through the picture container, and
  // painter threads hand their work to Qt's event loop.
  const pixolo::TGIFUnit gifUnit;
  const pixolo::TQtThreadBinding threadBinding;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
