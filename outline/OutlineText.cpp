// The outline text: lines written at the end of one text, put together by group at the end.
#include "outline/OutlineText.h"

#include "outline/ShortBytes.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace pathtree {

namespace {

static_assert(kConversionMemoryBudget < (std::size_t{1} << 32), "offsets into the text are 32 bits");

// Tabs enough for most depths, written as one word.
constexpr std::array<char, 16> kTabs = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                        '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};

}  // namespace

OutlineText::OutlineText(std::string_view lineEnd, WorkingMemory& memory)
    : memory_(memory), end_{lineEnd[0], lineEnd.size() > 1 ? lineEnd[1] : '\0'}, endLength_(lineEnd.size()) {}

// A stretch of another group than the one that wrote the last line.
void OutlineText::StartStretch(std::uint32_t group, bool made, std::uint32_t groups) {
  if (!runsStarted_ && made) {
    tailOwner_ = group;
    return;
  }
  if (!runsStarted_) {
    runsStarted_ = true;
    primaryEnd_ = static_cast<std::uint32_t>(Size());
    primaryGroups_ = groups;
  }
  memory_.Charge(sizeof(Run));
  runs_.PushBack({group, static_cast<std::uint32_t>(Size())});
  tailOwner_ = group;
}

WrittenSegment OutlineText::WriteLine(std::size_t depth, std::string_view segment) {
  const auto length = static_cast<std::uint32_t>(segment.size());
  const std::size_t lineLength = LineLength(depth, segment.size());
  // Mostly the line fits the newest block with room to spare and is written in one go, its
  // tabs as one word and its line end as two bytes: what passes the line is written over by
  // the next one, or stays in the room beyond the text.
  const bool roomToSpare = depth <= kTabs.size() && text_.TailRoom() >= lineLength + kTabs.size();
  if (char* line = text_.Extend(lineLength)) {
    if (roomToSpare) {
      std::memcpy(line, kTabs.data(), kTabs.size());
      CopyShort(line + depth, segment.data(), segment.size());
      std::memcpy(line + depth + segment.size(), end_, sizeof end_);
    } else {
      std::memset(line, '\t', depth);
      std::memcpy(line + depth, segment.data(), segment.size());
      std::memcpy(line + depth + segment.size(), end_, endLength_);
    }
    return {line + depth, {static_cast<std::uint32_t>(Size() - segment.size() - endLength_), length}};
  }
  text_.AppendFill(depth, '\t');
  const char* bytes = text_.TailRoom() >= segment.size() && length > 0 ? text_.Tail() : nullptr;
  const TextPlace place{static_cast<std::uint32_t>(Size()), length};
  text_.Append(segment.data(), segment.size());
  text_.Append(end_, endLength_);
  return {bytes, place};
}

WrittenSegment OutlineText::WriteLabelledLine(std::size_t depth, std::string_view segment, std::string_view label) {
  const auto length = static_cast<std::uint32_t>(segment.size());
  const std::size_t lineLength = LineLength(depth, segment.size() + 1 + label.size());
  // As WriteLine writes a line, where the newest block has room to spare.
  const bool roomToSpare = depth <= kTabs.size() && text_.TailRoom() >= lineLength + kTabs.size();
  if (char* line = text_.Extend(lineLength)) {
    if (roomToSpare) std::memcpy(line, kTabs.data(), kTabs.size());
    else std::memset(line, '\t', depth);
    CopyShort(line + depth, segment.data(), segment.size());
    line[depth + segment.size()] = '\t';
    CopyShort(line + depth + segment.size() + 1, label.data(), label.size());
    if (roomToSpare) std::memcpy(line + lineLength - endLength_, end_, sizeof end_);
    else std::memcpy(line + lineLength - endLength_, end_, endLength_);
    return {line + depth, {static_cast<std::uint32_t>(Size() - lineLength + depth), length}};
  }
  text_.AppendFill(depth, '\t');
  const char* bytes = text_.TailRoom() >= segment.size() && !segment.empty() ? text_.Tail() : nullptr;
  const TextPlace place{static_cast<std::uint32_t>(Size()), length};
  text_.Append(segment.data(), segment.size());
  text_.Append("\t", 1);
  text_.Append(label.data(), label.size());
  text_.Append(end_, endLength_);
  return {bytes, place};
}

std::string_view OutlineText::TextAt(TextPlace place) {
  if (place.length == 0) return {};
  if (text_.ContiguousFrom(place.offset) >= place.length) return {text_.Data(place.offset), place.length};
  scratch_.resize(place.length);
  text_.CopyOut(place.offset, place.length, scratch_.data());
  return scratch_;
}

std::string OutlineText::TakeOutline(std::uint32_t groups, const std::function<std::uint32_t(std::uint32_t)>& rootOffset,
                                     std::size_t from) {
  std::string outline;
  if (!runsStarted_) {
    outline.reserve(Size() - from);
    text_.ForEachPiece(from, Size() - from, [&](const char* bytes, std::size_t n) { outline.append(bytes, n); });
  } else {
    CopyByGroup(outline, groups, rootOffset);
  }
  text_.Clear();
  return outline;
}

void OutlineText::TakeInPieces(const std::function<void(std::string_view)>& take, std::size_t from) {
  ShowInPieces(take, from);
  text_.Empty();
}

void OutlineText::ShowInPieces(const std::function<void(std::string_view)>& take, std::size_t from) const {
  text_.ForEachPiece(from, Size() - from, [&](const char* bytes, std::size_t n) { take(std::string_view(bytes, n)); });
}

void OutlineText::Clear() noexcept {
  text_.Empty();
  runs_.Clear();
  runsStarted_ = false;
  primaryEnd_ = 0;
  primaryGroups_ = 0;
  tailOwner_ = 0xFFFFFFFF;
}

std::uint32_t OutlineText::RunEnd(std::size_t run) const {
  return static_cast<std::uint32_t>(run + 1 < runs_.Size() ? runs_[run + 1].offset : Size());
}

// Each group's piece of the text before the first run, then its runs in the order written,
// copied to where the group's text goes in the outline.
void OutlineText::CopyByGroup(std::string& outline, std::uint32_t groups,
                              const std::function<std::uint32_t(std::uint32_t)>& rootOffset) {
  memory_.Charge(groups * sizeof(std::uint32_t));
  const auto primaryEnd = [&](std::uint32_t group) {
    return group + 1 < primaryGroups_ ? rootOffset(group + 1) : primaryEnd_;
  };
  // First each group's size, then where its next piece goes.
  std::vector<std::uint32_t> place(groups, 0);
  for (std::uint32_t group = 0; group < primaryGroups_; ++group) place[group] = primaryEnd(group) - rootOffset(group);
  for (std::size_t run = 0; run < runs_.Size(); ++run) place[runs_[run].group] += RunEnd(run) - runs_[run].offset;
  std::uint32_t next = 0;
  for (std::uint32_t& at : place) next += std::exchange(at, next);  // sizes become places
  outline.resize(Size());
  for (std::uint32_t group = 0; group < primaryGroups_; ++group) {
    const std::uint32_t start = rootOffset(group);
    const std::uint32_t length = primaryEnd(group) - start;
    text_.CopyOut(start, length, outline.data() + place[group]);
    place[group] += length;
  }
  for (std::size_t run = 0; run < runs_.Size(); ++run) {
    const std::uint32_t length = RunEnd(run) - runs_[run].offset;
    text_.CopyOut(runs_[run].offset, length, outline.data() + place[runs_[run].group]);
    place[runs_[run].group] += length;
  }
}

}  // namespace pathtree
