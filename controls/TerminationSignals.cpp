#include "controls/TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe stays open until the process ends: a handler may run on any of Qt's threads, even
// while the application object goes, and must never write into a descriptor that was reused.
int signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
  const int savedErrno = errno;
  const char request = 1;
  // A full pipe holds requests enough; the write end does not block.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &request, 1);
  errno = savedErrno;
}

// The signals that the program was started with ignored stay ignored: nohup ignores SIGHUP so
// that a program outlives its terminal, and a shell starts background jobs with SIGINT ignored
// so that Ctrl+C leaves them alone.
bool StartedIgnored(int signal) {
  struct sigaction current = {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

class TerminationNotifier : public QObject {
public:
  explicit TerminationNotifier(QApplication& application)
      : QObject(&application), notifier_(signalPipe[0], QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, &TerminationNotifier::CloseWindows);
    for (const int signal : kSignals) {
      if (!StartedIgnored(signal)) handled_.push_back(signal);
    }
    for (const int signal : handled_) SetHandler(signal, OnTerminationSignal);
  }

  ~TerminationNotifier() override {
    for (const int signal : handled_) SetHandler(signal, SIG_IGN);
  }

private:
  void CloseWindows() noexcept {
    char requests[64];
    while (::read(signalPipe[0], requests, sizeof requests) > 0) {
    }
    // Modal boxes first, then every window, as a user closing them would; the main form's
    // close ends the message loop. Windows closed already are left alone.
    try {
      QApplication::closeAllWindows();
    } catch (...) {
      // Closing failed for want of memory; the loop ends anyway, as after the close.
      QCoreApplication::exit(0);
    }
  }

  QSocketNotifier notifier_;
  std::vector<int> handled_;
};

}  // namespace

void CloseWindowsOnTerminationSignals(QApplication& application) noexcept {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  try {
    new TerminationNotifier(application);
  } catch (...) {
    // No memory for the notifier: the handlers were not installed yet, the defaults stay.
  }
}
