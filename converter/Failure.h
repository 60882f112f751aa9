#pragma once
// The one report of the failure that ended a run: its message on standard error and the exit
// status that goes with it.

#include <exception>
#include <stdexcept>
#include <string>

namespace pathtree::converter {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;  // the input cannot become an outline
inline constexpr int kExitFailure = 2;   // a bad command line, a failed read or write, no memory

// Input that cannot become an outline, or a part of it past the memory budget; what() is the
// whole message, its place first, and Status() the exit status.
class InputContentError : public std::runtime_error {
public:
  InputContentError(const std::string& message, int status) : std::runtime_error(message), status_(status) {}
  int Status() const noexcept { return status_; }

private:
  int status_;
};

// Writes to err the message of the failure that ended a run, "pathtree-outline: " first, and
// gives its exit status. Every failure is told of: one that no part of the program raises on
// purpose as its what() with exit status 2, as anything else raised. A message that cannot be
// put together for want of memory gives way to "out of memory", which needs none.
int ReportFailure(const std::exception_ptr& failure, int err) noexcept;

}  // namespace pathtree::converter
