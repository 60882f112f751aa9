// Start-up: the user's locale, the application object, the main window from its layout, the
// message loop. Exit code 0 once the window is closed, 1 when it cannot be made.

#include "app/Program.h"
#include "app/StartupFailure.h"
#include "app/Unit1.h"
#include "controls/Application.h"
#include "controls/FatalError.h"

#include <QMetaObject>

#include <clocale>

int main(int argc, char* argv[]) {
  // The builder compares texts, and the list's texts are encoded, by the user's locale.
  std::setlocale(LC_ALL, "");
  EndFatalErrorsCleanly();
  StartupFailure guard;
  TApplication application(argc, argv);
  guard.Passed();
  IdentifyProgram(application);
  try {
    application.CreateForm(Form1);
  } catch (...) {
    return StartupFailure::Report(CurrentExceptionMessage());
  }
  // Queued now, run once the loop runs, after the window has been shown.
  QMetaObject::invokeMethod(&application, [&guard] { guard.WindowShown(); }, Qt::QueuedConnection);
  try {
    return application.Run();
  } catch (...) {
    // Past every handler's boundary and past Qt's dispatch: nothing of the window can be trusted.
    EndAfterUntrustedFailure("in the message loop");
  }
}
