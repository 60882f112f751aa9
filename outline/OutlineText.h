#pragma once
// The outline text: the lines as written, and the outline put together from them.
//
// The outline text as the builder writes it: every line once, at the end of one text in blocks
// that never move, in the order of writing. As long as no group writes again after another
// group has written, that text is the outline itself; from the first group that does on, each
// stretch one group writes is noted as a run, and the outline is put together from the groups'
// pieces at the end.

#include <pathtree/detail/BlockArray.h>
#include "outline/WorkingMemory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pathtree {

// Where some bytes stand in the text: offsets are 32 bits, as the budget is below 4 GiB.
struct TextPlace {
  std::uint32_t offset;
  std::uint32_t length;
};

// A segment as written: its place, with its bytes at hand where they stand in one block.
struct WrittenSegment {
  const char* bytes;  // nullptr where the segment does not stand in one block
  TextPlace place;
};

class OutlineText : public MemoryHolder {
public:
  // A text whose lines end with lineEnd ("\r\n" or "\n"), charged against memory.
  OutlineText(std::string_view lineEnd, WorkingMemory& memory);

  std::size_t Size() const noexcept { return text_.Size(); }  // Bytes written so far.
  // The bytes of a line at a depth: its tabs, its segment and its line end.
  std::size_t LineLength(std::size_t depth, std::size_t segment) const noexcept { return depth + segment + endLength_; }
  // Bytes that fit the newest block, which lines take without new memory.
  std::size_t TailRoom() const noexcept { return text_.TailRoom(); }

  // Notes that group is about to write, where it does not simply go on from its own last line
  // or, being a group just made, from the texts of all groups before it (of which there are
  // groups in all, this one included).
  void StartWriting(std::uint32_t group, bool made, std::uint32_t groups) {
    if (group != tailOwner_) StartStretch(group, made, groups);
  }
  // Writes a line: depth tabs, the segment, the line end; gives where the segment stands.
  WrittenSegment WriteLine(std::size_t depth, std::string_view segment);
  // The same with a label: depth tabs, the segment, a tab, the label, the line end. Its length
  // is LineLength(depth, segment + 1 + label).
  WrittenSegment WriteLabelledLine(std::size_t depth, std::string_view segment, std::string_view label);
  // Whether the line of a segment written at a place holds a label: a tab follows the segment,
  // which holds none.
  bool Labelled(TextPlace segment) const noexcept {
    return segment.offset + segment.length < Size() && *text_.Data(segment.offset + segment.length) == '\t';
  }

  // A place as a written segment, with its bytes at hand where they stand in one block.
  WrittenSegment SegmentAt(TextPlace place) const noexcept {
    const bool whole = place.length > 0 && text_.ContiguousFrom(place.offset) >= place.length;
    return {whole ? text_.Data(place.offset) : nullptr, place};
  }
  // The bytes at a place. Those of a place that spans two blocks are copied, and the copy lasts
  // until the next call; so a text given in must not be one that this call gave.
  std::string_view TextAt(TextPlace place);
  std::string_view TextOf(const WrittenSegment& segment) {
    if (segment.bytes || segment.place.length == 0) return {segment.bytes, segment.place.length};
    return TextAt(segment.place);
  }

  // Whether runs were noted, so that the outline must be put together from pieces.
  bool HasRuns() const noexcept { return runsStarted_; }
  // Gives the outline of groups groups and empties the text. rootOffset gives where a group's
  // root line stands, asked only where there are runs. Where there are none, the outline begins
  // at from: the bytes before it were written only to be compared with.
  std::string TakeOutline(std::uint32_t groups, const std::function<std::uint32_t(std::uint32_t group)>& rootOffset,
                          std::size_t from = 0);
  // Gives the outline from from on, where it has no runs, to take in pieces as they stand, and
  // empties the text, keeping its first block.
  void TakeInPieces(const std::function<void(std::string_view piece)>& take, std::size_t from = 0);
  // Gives the same pieces, where it has no runs, and keeps the text.
  void ShowInPieces(const std::function<void(std::string_view piece)>& take, std::size_t from = 0) const;

  // Empties the text, keeping its first block, and forgets its runs, as a text just made.
  void Clear() noexcept;

  std::size_t MemoryUsage() const noexcept override {
    return text_.MemoryUsage() + runs_.MemoryUsage() + scratch_.capacity();
  }

private:
  // Where a stretch of text starts that one group wrote with no other group writing in
  // between; it ends where the next stretch starts.
  struct Run {
    std::uint32_t group;
    std::uint32_t offset;
  };

  void StartStretch(std::uint32_t group, bool made, std::uint32_t groups);
  std::uint32_t RunEnd(std::size_t run) const;
  void CopyByGroup(std::string& outline, std::uint32_t groups,
                   const std::function<std::uint32_t(std::uint32_t)>& rootOffset);

  WorkingMemory& memory_;
  detail::BlockArray<char> text_;
  detail::BlockArray<Run> runs_;
  bool runsStarted_ = false;
  std::uint32_t primaryEnd_ = 0;      // where the text before the first run ends
  std::uint32_t primaryGroups_ = 0;   // groups whose text begins before the first run
  std::uint32_t tailOwner_ = 0xFFFFFFFF;  // the group that wrote the last line, if any
  char end_[2];                       // the line end, and room past a one-byte one
  std::size_t endLength_;
  std::string scratch_;
};

}  // namespace pathtree
