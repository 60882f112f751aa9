#pragma once
// Progress of a long run, on a terminal only: the share of the input read, then of the output
// written, once the run has taken longer than a second. Nothing at all when the descriptor is
// not a terminal, so that logs and pipes stay clean, nor when the output goes to the same
// terminal, where the progress line would stand among the output's lines.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace pathtree::converter {

class Progress {
public:
  // Shows on fd when it is a terminal other than the one that output goes to.
  Progress(int fd, int output);
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Reports that a phase ("reading", "writing") has got done of total units; total 0 when it
  // is not known, and then the bytes done are shown instead of a share.
  void Update(std::string_view phase, std::size_t done, std::size_t total);
  // Takes the progress line off the terminal, if one is shown.
  void Clear();

private:
  using Clock = std::chrono::steady_clock;

  int fd_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
};

}  // namespace pathtree::converter
