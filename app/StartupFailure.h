#pragma once
// Start-up without a display. When Qt can open no platform (no display, or one that does not
// answer) it ends the process through its fatal-message path, which aborts with exit status
// 134. While a StartupFailure is armed, that end becomes one clear line on standard error and
// exit code 1, and Qt's other messages of the start are held back: they are passed on as usual
// once the application object exists.

#include <QString>

class StartupFailure {
public:
  // Arms: takes Qt's messages from now on.
  StartupFailure();
  // Disarms, as Passed does, if still armed.
  ~StartupFailure();
  StartupFailure(const StartupFailure&) = delete;
  StartupFailure& operator=(const StartupFailure&) = delete;

  // The application object exists: passes on the messages held back and disarms.
  void Passed();

  // Writes "<program>: the main window cannot be created: <reason>" on standard error and gives
  // the exit code 1.
  static int Report(const QString& reason);
};
