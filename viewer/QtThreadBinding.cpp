#include "viewer/QtThreadBinding.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>

#include "toolkit/Thread.h"
#include "viewer/ApplicationErrors.h"
#include "viewer/ViewerServices.h"

namespace pixolo {

namespace {

TViewerServices* g_errorServices = nullptr;
// While a synchronous painter pumps Qt's events, a quit request is its
// business: the queued wake-up call must leave it to the pump, or the painter
// would never learn that the application is to end.
int g_pumpDepth = 0;

void RunHandOvers() {
  CheckSynchronize();
  int exitCode = 0;
  if (g_pumpDepth == 0 && TakeQuitMessage(exitCode)) QCoreApplication::exit(exitCode);
}

void WakeMainThread() {
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, &RunHandOvers, Qt::QueuedConnection);
}

bool PumpQtEvents(int& exitCode) {
  ++g_pumpDepth;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  CheckSynchronize();
  --g_pumpDepth;
  return TakeQuitMessage(exitCode);
}

void ShowThreadFailure(const Exception& failure) {
  if (g_errorServices != nullptr) {
    RunGuarded([&failure] { failure.Rethrow(); },
               [](const std::string& text) { g_errorServices->ShowError(text); });
  } else {
    std::fprintf(stderr, "%s\n", failure.Message().c_str());
  }
}

}  // namespace

TQtThreadBinding::TQtThreadBinding() {
  SetWakeMainThread(&WakeMainThread);
  SetMessagePump(&PumpQtEvents);
  SetApplicationExceptionHandler(&ShowThreadFailure);
}

TQtThreadBinding::~TQtThreadBinding() {
  SetApplicationExceptionHandler(nullptr);
  SetMessagePump(nullptr);
  SetWakeMainThread(nullptr);
}

void TQtThreadBinding::SetErrorServices(TViewerServices* services) {
  g_errorServices = services;
}

TViewerServices* TQtThreadBinding::ErrorServices() {
  return g_errorServices;
}

}  // namespace pixolo
