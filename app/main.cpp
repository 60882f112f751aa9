// Start-up: the user's locale, the application object, the main window from its layout, the
// message loop. Exit code 0 once the window is closed, 1 when it cannot be made.

#include "app/Program.h"
#include "app/StartupFailure.h"
#include "app/Unit1.h"
#include "controls/Application.h"

#include <clocale>

int main(int argc, char* argv[]) {
  // The builder compares texts, and the list's texts are encoded, by the user's locale.
  std::setlocale(LC_ALL, "");
  StartupFailure guard;
  TApplication application(argc, argv);
  guard.Passed();
  IdentifyProgram(application);
  try {
    application.CreateForm(Form1);
  } catch (...) {
    return StartupFailure::Report(CurrentExceptionMessage());
  }
  return application.Run();
}
