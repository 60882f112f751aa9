#pragma once
// A line of codes that the run refuses (exit status 1): a segment that no outline line carries,
// a code that does not decode where the form needs UTF-8, a code deeper than --codes writes.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace pathtree::converter {

// The refused line at its place in the input; what() says why.
class RefusedLine : public std::runtime_error {
public:
  RefusedLine(std::string file, std::size_t line, const std::string& why)
      : std::runtime_error(why), file_(std::move(file)), line_(line) {}
  std::string Message() const { return file_ + ":" + std::to_string(line_) + ": " + what(); }
  // The same line, found in a part of the file that begins that many lines in.
  RefusedLine After(std::size_t lines) const { return RefusedLine(file_, line_ + lines, what()); }

private:
  std::string file_;
  std::size_t line_;
};

}  // namespace pathtree::converter
