#include "app/StartupFailure.h"

#include "controls/LocaleText.h"

#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

bool armed = false;
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt's default platform here is X11 (xcb), also when QT_QPA_PLATFORM lists it among others.
bool UsesX11() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return !platform || !*platform || std::string(platform).find("xcb") != std::string::npos;
}

// Why no platform opened, in the words that help most: the missing display when none is set,
// else the platform's own complaint (such as "could not connect to display :9"), else Qt's.
QString Reason(const QString& fatalText) {
  if (UsesX11() && !IsSet("DISPLAY")) return QStringLiteral("no display (DISPLAY is not set)");
  const HeldMessage* platformMessage = nullptr;
  for (const HeldMessage& held : heldMessages) {
    if (held.category.rfind("qt.qpa", 0) != 0) continue;
    if (held.text.contains(QStringLiteral("display"))) return held.text;
    if (!platformMessage) platformMessage = &held;
  }
  if (platformMessage) return platformMessage->text;
  return fatalText.section(QLatin1Char('\n'), 0, 0);
}

// The watchdog's lines, made before it can fire, since its handler may only write them: while
// the display's connection is being opened, and while the window is being made, the notice that
// it is slow and the end.
char displayNotice[512];
char windowNotice[512];
char displayLine[512];
char windowLine[512];
volatile std::sig_atomic_t displayOpened = 0;
volatile std::sig_atomic_t noticeGiven = 0;
unsigned secondsAfterNotice = 0;
bool watching = false;

constexpr const char* kTestHook = "PATHTREE_TEST_HOOK_STARTUP_SECONDS";

// The start-up limit in seconds: the test hook's when it is set to a whole number above 0.
unsigned StartupLimit() {
  const char* hook = std::getenv(kTestHook);
  if (!hook || !*hook) return StartupFailure::kStartupSeconds;
  char* end = nullptr;
  const unsigned long seconds = std::strtoul(hook, &end, 10);
  if (*end || seconds == 0 || seconds > 3600) return StartupFailure::kStartupSeconds;
  return static_cast<unsigned>(seconds);
}

void Format(char (&line)[512], const char* reason, unsigned limit) {
  std::snprintf(line, sizeof line, "%s: the main window cannot be created: %s within %u seconds\n",
                program_invocation_short_name, reason, limit);
}

void FormatNotice(char (&line)[512], const char* what, unsigned limit) {
  std::snprintf(line, sizeof line, "%s: %s not answered yet; waiting up to %u seconds\n",
                program_invocation_short_name, what, limit);
}

void Write(const char* line) { (void)!write(STDERR_FILENO, line, std::strlen(line)); }

void OnWatchdog(int /*signal*/) {
  if (!noticeGiven && secondsAfterNotice > 0) {
    noticeGiven = 1;
    Write(displayOpened ? windowNotice : displayNotice);
    alarm(secondsAfterNotice);
    return;
  }
  Write(displayOpened ? windowLine : displayLine);
  _exit(1);
}

void StartWatchdog() {
  const unsigned limit = StartupLimit();
  const char* display = std::getenv("DISPLAY");
  const char* shown = display && *display ? display : "";
  char reason[256];
  std::snprintf(reason, sizeof reason, "the display %s did not answer", shown);
  Format(displayLine, UsesX11() ? reason : "the platform did not answer", limit);
  Format(windowLine, "the window was not shown", limit);
  char what[256];
  std::snprintf(what, sizeof what, "the display %s has", shown);
  FormatNotice(displayNotice, UsesX11() ? what : "the platform has", limit);
  FormatNotice(windowNotice, "the main window has", limit);
  struct sigaction action {};
  action.sa_handler = OnWatchdog;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  // A limit at or below the notice's time ends the start without a notice.
  const unsigned first = std::min(limit, StartupFailure::kNoticeSeconds);
  secondsAfterNotice = limit - first;
  alarm(first);
}

void StopWatchdog() {
  alarm(0);
  signal(SIGALRM, SIG_DFL);
}

// Qt goes on when a thread of its own cannot start, but the X connection's reader thread is one:
// without it the window would never see an event.
constexpr QLatin1StringView kThreadError("QThread::start: Thread creation error");

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) std::_Exit(StartupFailure::Report(Reason(text)));
  if (text.startsWith(kThreadError))
    std::_Exit(StartupFailure::Report(QStringLiteral("a thread could not be created") + text.mid(kThreadError.size())));
  heldMessages.push_back({type, context.category ? context.category : "", text});
}

}  // namespace

StartupFailure::StartupFailure() {
  armed = true;
  previousHandler = qInstallMessageHandler(HoldOrFail);
  watching = true;
  StartWatchdog();
}

StartupFailure::~StartupFailure() {
  Passed();
  WindowShown();
}

void StartupFailure::WindowShown() {
  if (!watching) return;
  watching = false;
  StopWatchdog();
}

void StartupFailure::Passed() {
  displayOpened = 1;
  if (!armed) return;
  armed = false;
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> held;
  held.swap(heldMessages);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
}

int StartupFailure::Report(const QString& reason) {
  std::fprintf(stderr, "%s: the main window cannot be created: %s\n", program_invocation_short_name,
               ToLocaleBytes(reason).c_str());
  std::fflush(stderr);
  return 1;
}
