#pragma once
// The end of the program from outside, met as the user's closing of its window: the signals
// SIGTERM (log-off, shutdown, kill), SIGHUP (the terminal or session went away) and SIGINT
// (Ctrl+C) close the program's windows through the message loop, without a question, so that
// the loop ends, the forms are destroyed and the exit code is 0. The handler only writes a byte
// into a pipe; a socket notifier on the pipe's other end does the closing, so a signal that comes
// while the windows are closing, or after, asks for nothing more than what is under way.
//
// A session manager's end of session needs nothing here: Qt asks no question on its request to
// save (commitDataRequest has no handler), and its "die" message reaches Qt as a quit event,
// which closes the windows and ends the loop in the same way.

class QApplication;

// Installs the handlers for the life of application; from its end on, the signals are ignored,
// since the program is ending already. A signal that the program was started with ignored (as
// nohup does with SIGHUP) stays ignored. Without a pipe (no file descriptors left) or without
// memory for the notifier, the signals keep their default action.
void CloseWindowsOnTerminationSignals(QApplication& application) noexcept;
