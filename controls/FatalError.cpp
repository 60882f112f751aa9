#include "controls/FatalError.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PATHTREE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PATHTREE_ASAN 1
#endif
#endif

namespace {

// Only write(2): it allocates nothing and may be called from a signal handler.
void Write(const char* text) noexcept {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The message of the exception being handled, as the error box would show it: what() is already
// in the locale's encoding, which standard error takes as it is.
const char* CurrentMessage() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "An unknown error occurred.";
  }
}

[[noreturn]] void End(const char* message, const char* where) noexcept {
  Write(program_invocation_short_name);
  Write(": ");
  Write(message);
  Write(" ");
  Write(where);
  Write("; the program cannot go on and ends\n");
  std::_Exit(1);
}

[[noreturn]] void OnTerminate() noexcept {
  // Entered for an exception that found no handler, that exception counts as being handled.
  if (std::current_exception()) EndAfterUntrustedFailure("reached code that cannot pass it on");
  End("A fatal error occurred:", "std::terminate was called");
}

#ifndef PATHTREE_ASAN
const char* SignalName(int signal) noexcept {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    default: return "a signal";
  }
}

[[noreturn]] void OnFault(int signal) noexcept {
  Write(program_invocation_short_name);
  Write(": a fault (");
  Write(SignalName(signal));
  Write("), most likely where an allocation had failed; the program cannot go on and ends\n");
  _exit(1);
}

// A stack of its own, so that a fault from a stack that ran out is still reported.
alignas(16) char faultStack[64 * 1024];

void EndFaultsCleanly() {
  stack_t stack{};
  stack.ss_sp = faultStack;
  stack.ss_size = sizeof faultStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = OnFault;
  sigemptyset(&action.sa_mask);
  // A second fault, inside the handler, ends the program as the system would.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}
#endif

}  // namespace

void EndAfterUntrustedFailure(const char* where) noexcept {
  const char* message = CurrentMessage();
  End(message, where);
}

void EndFatalErrorsCleanly() {
  std::set_terminate(OnTerminate);
#ifndef PATHTREE_ASAN
  EndFaultsCleanly();
#endif
}
