#pragma once
// Where a file of codes may be cut so that the part after the cut begins a root's group of its
// own: at a line whose root, as the reading splits and compares it, differs from the root of the
// line before. A list whose roots stand together is converted in such parts, on
// a few threads side by side.

#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>

#include <cstddef>
#include <optional>
#include <string>

namespace pathtree::converter {

// A line that begins a root's group: where it begins in the file, and its root, as written and
// as its key (SegmentMatch::Key under the reading).
struct GroupStart {
  std::size_t offset = 0;
  std::string root;
  std::string key;
};

// The first line of the open file fd (of size bytes) that begins past from and before to, whose
// root bytes (RootBytesOf) differ from the line before's, and whose root, split and compared as
// the reading does, differs from that line's root, both lines holding a code: in a list whose
// roots stand together, that line begins a group. None
// where there is no such line, where a line is longer than kMaxLineBytes, or where the file
// cannot be read.
std::optional<GroupStart> FindGroupStart(int fd, std::size_t from, std::size_t to, std::size_t size,
                                         const CodeReading& reading, const CodePage& codePage);

}  // namespace pathtree::converter
