#include "converter/read/GroupStarts.h"

#include "converter/read/Input.h"
#include "outline/CodeLines.h"
#include "outline/SegmentMatch.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unistd.h>

namespace pathtree::converter {

namespace {

constexpr std::size_t kWindowBytes = std::size_t{64} << 10;

class RootReader {
public:
  RootReader(const CodeReading& reading, const CodePage& codePage)
      : separator_(reading.separator), match_(reading.caseSensitive), codePage_(codePage) {}

  // The root of a line, as the reading splits it, and its key into key; false where the line
  // holds no code.
  bool Read(std::string_view line, std::string& key, std::string* root = nullptr) {
    SplitAtSeparator(line, separator_, segments_, codePage_);
    if (segments_.Empty()) return false;
    std::string scratch;
    key.assign(match_.Key(segments_[0], scratch));
    if (root) root->assign(segments_[0]);
    return true;
  }

private:
  const std::string& separator_;
  const SegmentMatch match_;
  const CodePage& codePage_;
  SegmentList segments_;
};

// Whether a root may be one of the roots that come back to one another in a list sorted by its
// bytes: a root comes back only after roots that extend it with a byte before the separator (the
// hyphen in the window's reading; a separator of several bytes, or letters in either case, may
// also sort after such a byte), and only so can the root after it be one that an earlier root
// comes back after.
bool MayComeBack(std::string_view root, std::string_view separator) {
  if (separator.empty()) separator = "-";
  const auto stop = static_cast<unsigned char>(separator[0]);
  return std::any_of(root.begin(), root.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    const auto least = std::min({byte, static_cast<unsigned char>(std::tolower(byte)), static_cast<unsigned char>(std::toupper(byte))});
    return least < stop || (separator.size() > 1 && least == stop);
  });
}

}  // namespace

std::optional<GroupStart> FindGroupStart(int fd, std::size_t from, std::size_t to, std::size_t size,
                                         const CodeReading& reading, const CodePage& codePage) {
  RootReader roots(reading, codePage);
  std::string text;                // from the start of a line, or from `from` at first
  std::size_t textAt = from;       // where text begins in the file
  std::size_t readAt = from;
  bool atLineStart = false;        // the line that holds the byte at from is not known whole
  bool hasPrevious = false;
  std::string previous;            // the line before, without its end
  std::string previousKey;
  std::string previousRoot;
  std::string key;
  GroupStart start;
  for (;;) {
    std::size_t at = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', at)) {
      const std::size_t lineAt = at;
      const CodeLine line = FirstCodeLine(std::string_view(text).substr(at, lf + 1 - at));
      at = lf + 1;
      if (!atLineStart) {
        atLineStart = true;
        continue;
      }
      if (textAt + lineAt >= to) return std::nullopt;
      // A line whose root bytes are the line before's is not split: most lines of a group are
      // such, and a group start passed over so costs only a later cut, never a wrong one.
      // Nor is a list cut between roots that may be siblings that come back (CanComeBackAfter).
      const std::string& separator = reading.separator;
      if (hasPrevious && RootBytesOf(previous, separator) != RootBytesOf(line.code, separator) &&
          roots.Read(previous, previousKey, &previousRoot) && roots.Read(line.code, key, &start.root) &&
          key != previousKey && !MayComeBack(previousRoot, separator) && !MayComeBack(start.root, separator)) {
        start.offset = textAt + lineAt;
        start.key = std::move(key);
        return start;
      }
      previous.assign(line.code);
      hasPrevious = true;
    }
    text.erase(0, at);
    textAt += at;
    if (textAt >= to || readAt >= size || text.size() > kMaxLineBytes) return std::nullopt;
    const std::size_t kept = text.size();
    text.resize(kept + kWindowBytes);
    const ssize_t got = ::pread(fd, text.data() + kept, kWindowBytes, static_cast<off_t>(readAt));
    if (got <= 0) return std::nullopt;
    text.resize(kept + static_cast<std::size_t>(got));
    readAt += static_cast<std::size_t>(got);
  }
}

}  // namespace pathtree::converter
