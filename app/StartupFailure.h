#pragma once
// Start-up that cannot end in a window. When Qt can open no platform (no display, or one that
// refuses the connection) it ends the process through its fatal-message path, which aborts with
// exit status 134. While a StartupFailure is armed, that end becomes one clear line on standard
// error and exit code 1, and Qt's other messages of the start are held back: they are passed on
// as usual once the application object exists.
//
// A thread that Qt cannot start while the application object is made (the X connection's reader,
// when a process limit or the address space is exhausted) ends the start the same way.
//
// A start can also wait forever: on a display that accepts the connection and never answers,
// or on a session bus that the accessibility bridge asks while the window is made and that never
// answers (or whose thread could not start). A display may also be slow (a loaded remote one, or
// one that is paused for a while). So a watchdog runs from the start until the window is shown:
// after kNoticeSeconds it says once on standard error that the display (or the window) has not
// answered yet, and after kStartupSeconds it ends the program with such a line and exit code 1.
// It is a timer signal, not a thread, since a thread may be what is missing.
//
// Test hook: PATHTREE_TEST_HOOK_STARTUP_SECONDS, a whole number of seconds, takes the place of
// kStartupSeconds, so that the end-to-end tests of hanging starts need not wait a minute each.

#include <QString>

class StartupFailure {
public:
  // When the start, up to the window shown, is noted as slow: it takes well under a second,
  // also in sanitizer builds on a loaded machine.
  static constexpr unsigned kNoticeSeconds = 5;
  // How long the start may take before the program gives up: long enough for a display that is
  // slow to answer, short enough that one that never answers ends the program.
  static constexpr unsigned kStartupSeconds = 60;

  // Arms: takes Qt's messages from now on, and starts the watchdog.
  StartupFailure();
  // Disarms, as Passed and WindowShown do, if still armed.
  ~StartupFailure();
  StartupFailure(const StartupFailure&) = delete;
  StartupFailure& operator=(const StartupFailure&) = delete;

  // The application object exists: passes on the messages held back and stops taking them.
  void Passed();
  // The main window has been shown and the message loop runs: stops the watchdog.
  void WindowShown();

  // Writes "<program>: the main window cannot be created: <reason>" on standard error and gives
  // the exit code 1.
  static int Report(const QString& reason);
};
