#include "converter/forms/OutlineLineWriter.h"

#include <cstring>

namespace pathtree::converter {

namespace {

constexpr std::size_t kHeld = FdSink::kBufferBytes;

std::size_t FirstLineLength(std::string_view lines) {
  const std::size_t end = lines.find('\n');
  return end == std::string_view::npos ? lines.size() : end + 1;
}

}  // namespace

void OutlineLineWriter::Add(std::string_view piece) {
  const std::size_t last = piece.rfind('\n');
  if (last == std::string_view::npos) {
    waiting_.append(piece);
    return;
  }
  // The line begun in waiting_ ends in this piece, and so the line waiting before it goes.
  const std::size_t firstEnd = piece.find('\n') + 1;
  WriteLines(std::string_view(waiting_).substr(0, lastLine_));
  line_.assign(waiting_, lastLine_).append(piece.substr(0, firstEnd));
  const std::size_t lastStart = piece.rfind('\n', last == 0 ? 0 : last - 1);
  if (firstEnd == last + 1) {
    // That line is the piece's last whole line.
    waiting_.swap(line_);
  } else {
    WriteLines(line_);
    WriteLines(piece.substr(firstEnd, lastStart + 1 - firstEnd));
    waiting_.assign(piece.substr(lastStart + 1, last - lastStart));
  }
  lastLine_ = waiting_.size();
  waiting_.append(piece.substr(last + 1));
}

void OutlineLineWriter::End() {
  if (!waiting_.empty()) out_.Write(waiting_);
  waiting_.clear();
  lastLine_ = 0;
}

// The form writes each line alone, and the sink appends it unless it would then hold more than
// kHeld: then it writes out what it holds first, and a line of kHeld or more goes out at once.
// So each run written here holds the lines that the sink takes between two write-outs, and one
// of exactly kHeld bytes goes as its first line and the rest, as a run that large would go out.
void OutlineLineWriter::WriteLines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t first = FirstLineLength(lines);
    const std::size_t held = held_ + first > kHeld ? 0 : held_;
    if (first >= kHeld) {
      out_.Write(lines.substr(0, first));
      held_ = 0;
      lines.remove_prefix(first);
      continue;
    }
    std::size_t run = lines.size();
    if (held + run > kHeld) {
      const void* end = ::memrchr(lines.data(), '\n', kHeld - held);
      run = static_cast<std::size_t>(static_cast<const char*>(end) - lines.data()) + 1;
    }
    if (held + run == kHeld && run > first) {
      out_.Write(lines.substr(0, first));
      out_.Write(lines.substr(first, run - first));
    } else {
      out_.Write(lines.substr(0, run));
    }
    held_ = held + run;
    lines.remove_prefix(run);
  }
}

}  // namespace pathtree::converter
