#pragma once
// The end of the program when an error leaves Qt's own state in doubt: an exception that unwound
// through Qt's event handling (an allocation that failed inside a paint, say, skipping Qt's own
// clean-ups), an exception that met a frame that cannot pass it on, or a fault in library code
// that used a failed allocation without checking it. Such an end is one line on standard error
// and exit code 1, never an abort or a crash. Writing that line allocates nothing, since memory
// running out is the likeliest cause.

// Call inside a catch block: writes "<program>: <message of the exception> <where>; the program
// cannot go on and ends" on standard error and ends the process with exit code 1 at once.
[[noreturn]] void EndAfterUntrustedFailure(const char* where) noexcept;

// From now on std::terminate, and the fault signals SIGSEGV, SIGBUS, SIGILL and SIGFPE, end the
// program the same way. Builds with AddressSanitizer keep its own report of faults instead.
void EndFatalErrorsCleanly();
