#pragma once
// The texts of a file's parts written in order while the parts after them are still being built,
// ahead of the checks that need every part (a root that two parts share, a refused line, a part
// out of its share of the budget): where a check then fails, what was written is taken back, so
// that the run leaves written what it would have left had it waited for every part. Only a
// regular file can be so taken back, and only one written at its end, without O_APPEND, without
// seals and with no limit on its size, whose signal would end the run before a check could take
// the writing back. A reader that watches the file as it grows may see bytes taken back.

#include "converter/out/Output.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace pathtree::converter {

// Where the writing to a regular file began: what is written after it can be taken back.
class TakeBackMark {
public:
  // The mark where the writing on fd begins, where it can be taken back; none elsewhere.
  static std::optional<TakeBackMark> Of(int fd);
  // Cuts the file back to the mark, where the writing goes on; raises WriteError where it cannot.
  void TakeBack() const;

private:
  TakeBackMark(int fd, off_t start) : fd_(fd), start_(start) {}
  int fd_;
  off_t start_;
};

// Where a run's outline text may be written ahead: the regular file marked, and the sink that
// writes to it.
struct AheadTarget {
  TakeBackMark mark;
  FdSink& sink;
};

class WritingAhead {
public:
  // Writes each piece of text with write, which writes to out, the sink of the file marked.
  WritingAhead(const TakeBackMark& mark, FdSink& out, std::function<void(std::string_view)> write)
      : mark_(mark), out_(out), write_(std::move(write)) {}

  // Before the parts are built: there are parts of them.
  void Start(std::size_t parts);
  // From the thread that built it: the part is built, or failed, and is no longer touched there.
  void Built(std::size_t part, bool failed);

  // Shows a part's text, as it stands, to take; false, having shown nothing, where it cannot be.
  using ShowText = std::function<bool(std::size_t part, const std::function<void(std::string_view)>& take)>;
  // On the writing thread: writes each part's text, in order, as soon as it and every part before
  // it are built, until a part failed or cannot be shown, or a write fails (kept for Keep); then
  // waits until every part is built. Calls waiting before each wait.
  void WriteAsBuilt(const ShowText& show, const std::function<void()>& waiting);
  // The parts written whole, from the first on.
  std::size_t Written() const noexcept { return written_; }

  // Every check passed: the writing stands. Raises the failure of a write, if one failed.
  void Keep();
  // A check failed: cuts the file back to where the writing began, and drops what out holds.
  void TakeBack();

private:
  TakeBackMark mark_;
  FdSink& out_;
  std::function<void(std::string_view)> write_;
  std::mutex mutex_;
  std::condition_variable built_;
  std::vector<char> done_;    // for each part: 0 while it is built, 1 built, 2 failed
  bool shown_ = false;  // whether a part was given to write
  std::size_t written_ = 0;
  std::exception_ptr writeFailure_;
};

}  // namespace pathtree::converter
