#include "outline/OutlineBuilder.h"

#include "outline/PathCode.h"
#include "outline/TextCompare.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The codes that share one root: their lines, already in outline form, and the way down to the
// line the group received last.
struct Group {
  // Where a line's segment text stands in the group's text.
  struct Segment {
    std::size_t offset;
    std::size_t length;
  };

  // Every line of the group, each followed by CR LF; it begins with the root line.
  std::string text;
  // One entry per depth from the root line down to the last line written.
  std::vector<Segment> openPath;

  std::string_view OpenSegment(std::size_t depth) const {
    return std::string_view(text).substr(openPath[depth].offset, openPath[depth].length);
  }

  void AppendLine(std::size_t depth, std::string_view segment) {
    text.append(depth, '\t');
    openPath.resize(depth);
    openPath.push_back({text.size(), segment.size()});
    text.append(segment);
    text.append("\r\n");
  }
};

class OutlineBuilder {
public:
  void Add(std::string_view code) {
    SplitPathCode(code, segments_, leadBytes_);
    if (segments_.Empty()) return;
    Group& group = GroupOf(segments_[0]);
    // The code's segments down to the first one that the group's open path does not hold are
    // present; from there on every segment is new in that branch.
    std::size_t depth = 1;
    while (depth < segments_.Count() && depth < group.openPath.size() &&
           folder_.Equal(group.OpenSegment(depth), segments_[depth]))
      ++depth;
    CheckRoomFor(depth);
    for (; depth < segments_.Count(); ++depth) group.AppendLine(depth, segments_[depth]);
  }

  std::unique_ptr<TStringStream> Write() {
    auto stream = std::make_unique<TStringStream>();
    stream->Reserve(outlineBytes_);
    for (Group& group : groups_) {
      stream->Seek(0, TSeekOrigin::soEnd);
      stream->Write(group.text);
      group.text = std::string();  // released as soon as it is written, to keep the peak low
    }
    stream->Seek(0, TSeekOrigin::soBeginning);
    return stream;
  }

private:
  // Counts the lines of the current code from depth `from` on into the outline's size, failing
  // before anything is written when they would take it past the limit.
  void CheckRoomFor(std::size_t from) {
    std::size_t bytes = 0;
    for (std::size_t depth = from; depth < segments_.Count(); ++depth) {
      bytes += depth + segments_[depth].size() + 2;
      if (bytes > kMaxOutlineBytes) throw std::bad_alloc();  // also keeps the sum from overflowing
    }
    CountBytes(bytes);
  }

  void CountBytes(std::size_t bytes) {
    if (bytes > kMaxOutlineBytes - outlineBytes_) throw std::bad_alloc();
    outlineBytes_ += bytes;
  }

  // The group whose root equals root with letter case ignored, made when there is none.
  Group& GroupOf(std::string_view root) {
    // Neighbouring codes mostly share their root; the same bytes are surely the same group.
    if (lastGroup_ < groups_.size() && root == lastRoot_) return groups_[lastGroup_];
    folder_.Fold(root, key_);
    auto found = groupIndex_.find(key_);
    if (found == groupIndex_.end()) {
      CountBytes(root.size() + 2);
      groups_.emplace_back();
      groups_.back().AppendLine(0, root);
      found = groupIndex_.emplace(key_, static_cast<std::uint32_t>(groups_.size() - 1)).first;
    }
    lastGroup_ = found->second;
    lastRoot_.assign(root);
    return groups_[lastGroup_];
  }

  const CaseFolder folder_;
  const CodePage leadBytes_ = CodePage::Current();
  std::vector<Group> groups_;
  std::unordered_map<std::string, std::uint32_t> groupIndex_;  // folded root -> group
  SegmentList segments_;
  std::string key_;
  std::string lastRoot_;
  std::size_t lastGroup_ = static_cast<std::size_t>(-1);
  std::size_t outlineBytes_ = 0;  // of all groups together
};

}  // namespace

std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string> pathCodes) {
  OutlineBuilder builder;
  for (const std::string& code : pathCodes) builder.Add(code);
  return builder.Write();
}

struct OutlineWriter::State {
  OutlineBuilder builder;
};

OutlineWriter::OutlineWriter() : state_(std::make_unique<State>()) {}
OutlineWriter::~OutlineWriter() = default;
void OutlineWriter::Add(std::string_view code) { state_->builder.Add(code); }
std::unique_ptr<TStringStream> OutlineWriter::Finish() { return state_->builder.Write(); }
