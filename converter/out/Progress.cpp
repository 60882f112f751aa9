#include "converter/out/Progress.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pathtree::converter {

namespace {

// A run shorter than this shows nothing; past it, the line is redrawn at most this often.
constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);

// Progress is a courtesy: a terminal that refuses it does not end the run.
void WriteQuietly(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// Whether fd is a terminal, and not the terminal that output is.
bool OwnTerminal(int fd, int output) {
  if (::isatty(fd) != 1) return false;
  if (::isatty(output) != 1) return true;
  struct stat ours{};
  struct stat theirs{};
  if (::fstat(fd, &ours) != 0 || ::fstat(output, &theirs) != 0) return false;
  return ours.st_rdev != theirs.st_rdev;
}

}  // namespace

Progress::Progress(int fd, int output) : fd_(fd), enabled_(OwnTerminal(fd, output)), start_(Clock::now()) {}

void Progress::Update(std::string_view phase, std::size_t done, std::size_t total) {
  if (!enabled_) return;
  const auto now = Clock::now();
  if (now - start_ < kQuietPeriod || (shown_ && now - lastDrawn_ < kRedrawPeriod)) return;
  char amount[48];
  if (total > 0)
    std::snprintf(amount, sizeof amount, "%3u%%", static_cast<unsigned>(done * 100.0 / static_cast<double>(total)));
  else
    std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(done) / 1e6);
  // Back to the line's start, and the rest of the line erased, so each report replaces the last.
  WriteQuietly(fd_, "\rpathtree-outline: " + std::string(phase) + " " + amount + "\x1b[K");
  shown_ = true;
  lastDrawn_ = now;
}

void Progress::Clear() {
  if (!shown_) return;
  WriteQuietly(fd_, "\r\x1b[K");
  shown_ = false;
}

}  // namespace pathtree::converter
