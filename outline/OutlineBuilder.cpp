#include <pathtree/OutlineBuilder.h>

#include <pathtree/detail/BlockArray.h>
#include "outline/ShortBytes.h"
#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace pathtree {

using detail::BlockArray;

namespace {

static_assert(kConversionMemoryBudget < (std::size_t{1} << 32), "offsets into the text are 32 bits");

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Tabs enough for most depths, written as one word.
constexpr std::array<char, 16> kTabs = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                        '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};

// The longest code kept to compare the next one with.
constexpr std::size_t kLongestKept = 4096;

// Where a line's segment stands in the text written so far.
struct Segment {
  std::uint32_t offset;
  std::uint32_t length;
};

// A line of the open path of the group being written: its segment, with the segment's bytes at
// hand when they stand in one block.
struct OpenLine {
  const char* bytes;  // nullptr when the segment spans two blocks
  std::uint32_t offset;
  std::uint32_t length;
};

// The codes that share one root. Its text begins with its root line, at the root's offset.
struct Group {
  std::uint32_t rootOffset;
  std::uint32_t rootLength;
  // Where the group's open path below the root is kept in the saved paths while another group
  // is being written, or kNone while it is the root alone.
  std::uint32_t savedPath;
};

// Where a stretch of text starts that one group wrote with no other group writing in between;
// it ends where the next stretch starts.
struct Run {
  std::uint32_t group;
  std::uint32_t offset;
};

// Writes every line once, at the end of one text, in the order of writing. As long as no group
// writes again after another group has written, that text is the outline itself; from the first
// group that does on, each stretch is noted as a run and the outline is put together from the
// groups' pieces at the end. Only the group being written has its open path (the line it last
// wrote at each depth) at hand; another group's path is kept, below its root, in a shared list.
class OutlineBuilder {
public:
  explicit OutlineBuilder(std::size_t budget = kConversionMemoryBudget) : budget_(std::min(budget, kConversionMemoryBudget)) {}

  // A code that holds nothing but separators and ordinary one-byte characters, as most do, is
  // read where it stands, its segments ending at its separators; any other is split.
  void Add(std::string_view code) {
    if (code.empty()) return;
    const std::size_t count = ReadPlain(code);
    if (count > 0 && stopped_ == code.size()) {
      AddPlain(code, count);
      KeepPrevious();
    } else {
      SplitPathCode(code, segments_, codePage_);
      AddSegments(segments_, 0);
    }
  }

  // Each line read in place where it is plain, so that cutting the lines and reading the codes
  // take one pass over the bytes.
  std::size_t AddLines(std::string_view text) {
    std::size_t lines = 0;
    while (!text.empty()) {
      ++lines;
      const std::size_t count = ReadPlain(text);
      std::size_t end = stopped_;  // where the code ends
      if (count == 0 || (end == kLongestKept && end < text.size())) {
        end = std::min(text.find('\n'), text.size());
        const std::string_view code = text.substr(0, end > 0 && end < text.size() && text[end - 1] == '\r' ? end - 1 : end);
        SplitPathCode(code, segments_, codePage_);
        AddSegments(segments_, 0);
      } else if (end > 0) {
        AddPlain(std::string_view(text.data(), end), count);
      }
      // Past the line end: LF, or CR LF.
      if (end < text.size() && text[end] == '\r') ++end;
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    // Within the text, each code is compared with the one before where it stands; only the
    // last is copied, for the next call.
    KeepPrevious();
    return lines;
  }

  std::size_t Size() const noexcept { return text_.Size(); }

  std::unique_ptr<TStringStream> Write() {
    ReleaseLookup();
    Charge(text_.Size());  // the lines written and the outline are both held while it is copied
    std::string outline;
    if (!runsStarted_) {
      groups_.Clear();
      outline.reserve(text_.Size());
      text_.ForEachPiece(0, text_.Size(), [&](const char* bytes, std::size_t n) { outline.append(bytes, n); });
    } else {
      CopyByGroup(outline);
    }
    text_.Clear();
    return std::make_unique<TStringStream>(std::move(outline));
  }

  void WriteInPieces(const std::function<void(std::string_view)>& take) {
    if (runsStarted_) {
      const auto stream = Write();
      if (stream->Size() > 0) take(stream->DataString());
      return;
    }
    ReleaseLookup();
    text_.ForEachPiece(0, text_.Size(), [&](const char* bytes, std::size_t n) { take(std::string_view(bytes, n)); });
    text_.Clear();
  }

  // Whether a root of other's codes equals one of these, letter case ignored.
  bool SharesARootWith(OutlineBuilder& other) {
    // Another builder's roots never stand in this one's scratch_, which the lookup uses.
    if (&other == this) return groups_.Size() > 0;
    for (std::uint32_t group = 0; group < other.groups_.Size(); ++group)
      if (FindGroup(other.TextAt(other.RootOf(group))) != kNone) return true;
    return false;
  }

private:
  // Reads text from its start as a plain code, up to its end or its first line end, and no
  // further than the longest code kept; gives the number of its segments, or 0 where it is not
  // plain, and notes where the reading stopped and how many segments the code before shares.
  // The ends of the code before are written over, so it counts as plain no more until the
  // code read is added.
  std::size_t ReadPlain(std::string_view text) {
    shared_ = previousPlain_ ? SharedSegments(text) : 0;
    previousPlain_ = false;
    const std::size_t from = shared_ == 0 ? 0 : plainEnds_[shared_ - 1] + 1;
    const std::string_view start(text.data(), std::min(text.size(), kLongestKept));
    return FindPlainSegmentEnds(start, from, plainEnds_.data(), shared_, codePage_, stopped_);
  }

  // Adds the plain code just read, and notes it for the next one to be compared with, where it
  // stands, which lasts as long as the text it is part of: KeepPrevious copies it.
  void AddPlain(std::string_view code, std::size_t count) {
    AddSegments(PlainSegments{code, plainEnds_.data(), count}, shared_);
    previous_ = code;
    previousCount_ = count;
    previousPlain_ = true;
  }

  void KeepPrevious() noexcept {
    if (!previousPlain_ || previous_.data() == kept_.data()) return;
    CopyShort(kept_.data(), previous_.data(), previous_.size());
    previous_ = std::string_view(kept_.data(), previous_.size());
  }

  // Adds a code's segments, the first `shared` of which are, byte for byte, those of the code
  // before: the open path of the group being written holds those (after any code, it equals its
  // segments), so they are present without a comparison.
  template <class Segments>
  void AddSegments(const Segments& segments, std::size_t shared) {
    if (segments.Count() == 0) return;
    // A root that is the previous code's, byte for byte, is that of the group being written.
    const std::uint32_t group = shared > 0 ? current_ : GroupOf(segments[0]);
    // The code's segments down to the first one that the group's open path does not hold are
    // present; from there on every segment is new in that branch.
    std::size_t depth = std::max<std::size_t>(1, shared);
    while (depth < segments.Count() && depth < openPath_.size() && folder_.Equal(TextOf(openPath_[depth]), segments[depth]))
      ++depth;
    if (depth == segments.Count()) return;
    ChargeLines(segments, depth);
    StartWriting(group, false);
    for (; depth < segments.Count(); ++depth) AppendLine(depth, segments[depth]);
  }

  // The segments of a plain code where they stand in it, each ending where the next one's
  // separator stands, the last at the code's end.
  struct PlainSegments {
    std::string_view code;
    const std::size_t* ends;
    std::size_t count;
    std::size_t Count() const noexcept { return count; }
    std::string_view operator[](std::size_t index) const noexcept {
      const std::size_t begin = index == 0 ? 0 : ends[index - 1] + 1;
      return std::string_view(code.data() + begin, ends[index] - begin);
    }
  };

  // The first segments of the previous code, which was plain, whose bytes and the separator
  // after them begin code too.
  std::size_t SharedSegments(std::string_view code) const noexcept {
    const std::size_t same = CommonStart(code, previous_);
    // The segments whose separator is shared are the first ones, since the ends grow; counted
    // from the last, as neighbours mostly share all but their last segment or two.
    std::size_t shared = previousCount_ - 1;
    while (shared > 0 && plainEnds_[shared - 1] >= same) --shared;
    return shared;
  }

  // What only the lookup and the open paths needed goes first, to make room for the outline.
  void ReleaseLookup() noexcept {
    std::vector<std::uint32_t>().swap(slots_);
    std::vector<Segment>().swap(paths_);
    std::vector<OpenLine>().swap(openPath_);
  }

  // The slot of the lookup table that holds the group whose root equals root with letter case
  // ignored, or the free slot where it would go. root must not stand in scratch_, which the
  // comparisons use.
  std::size_t SlotOf(std::string_view root) {
    folder_.Fold(root, key_);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::hash<std::string_view>()(key_) & mask;
    while (slots_[slot] != 0 && !folder_.Equal(TextAt(RootOf(slots_[slot] - 1)), root)) slot = (slot + 1) & mask;
    return slot;
  }

  // The group whose root equals root with letter case ignored, or kNone.
  std::uint32_t FindGroup(std::string_view root) {
    if (slots_.empty()) return kNone;
    const std::uint32_t entry = slots_[SlotOf(root)];
    return entry == 0 ? kNone : entry - 1;
  }

  // The group whose root equals root with letter case ignored, made when there is none; it
  // becomes the group being written.
  std::uint32_t GroupOf(std::string_view root) {
    // Neighbouring codes mostly share their root; the same bytes are surely the same group.
    if (current_ != kNone && SameBytes(root, lastRoot_)) return current_;
    if (4 * (groups_.Size() + 1) > 3 * slots_.size()) GrowSlots();
    const std::size_t slot = SlotOf(root);
    std::uint32_t group = slots_[slot] - 1;
    if (slots_[slot] != 0) {
      SwitchTo(group);
    } else {
      group = CreateGroup(root);
      slots_[slot] = group + 1;
    }
    lastRoot_.assign(root);
    return group;
  }

  std::uint32_t CreateGroup(std::string_view root) {
    Charge(root.size() + 2 + sizeof(Group));
    SavePath();
    const auto group = static_cast<std::uint32_t>(groups_.Size());
    groups_.PushBack({static_cast<std::uint32_t>(text_.Size()), static_cast<std::uint32_t>(root.size()), kNone});
    current_ = group;
    StartWriting(group, true);
    AppendLine(0, root);
    return group;
  }

  // Makes group the one being written, with its own open path.
  void SwitchTo(std::uint32_t group) {
    if (group == current_) return;
    SavePath();
    current_ = group;
    openPath_.assign(1, OpenLineAt(RootOf(group)));
    const std::uint32_t saved = groups_[group].savedPath;
    if (saved == kNone) return;
    for (std::uint32_t depth = 1; depth <= paths_[saved].length; ++depth) openPath_.push_back(OpenLineAt(paths_[saved + depth]));
  }

  OpenLine OpenLineAt(Segment segment) const {
    const bool whole = segment.length == 0 || text_.ContiguousFrom(segment.offset) >= segment.length;
    return {whole && segment.length > 0 ? text_.Data(segment.offset) : nullptr, segment.offset, segment.length};
  }

  std::string_view TextOf(const OpenLine& line) {
    if (line.bytes || line.length == 0) return {line.bytes, line.length};
    return TextAt({line.offset, line.length});
  }

  // Keeps the open path of the group being written below its root. A place is reused when the
  // path fits; a new one has room for twice the old, so the list stays within twice what the
  // paths need.
  void SavePath() {
    if (current_ == kNone || openPath_.size() <= 1) return;
    const std::size_t below = openPath_.size() - 1;
    Group& group = groups_[current_];
    std::uint32_t& place = group.savedPath;
    if (place == kNone || paths_[place].offset < below) {
      const std::size_t room = std::max(below, place == kNone ? below : 2 * std::size_t{paths_[place].offset});
      Charge((paths_.size() + room + 1) * sizeof(Segment));  // the list may move while it grows
      place = static_cast<std::uint32_t>(paths_.size());
      paths_.resize(paths_.size() + room + 1);
      paths_[place].offset = static_cast<std::uint32_t>(room);  // the header: room, then length
    }
    paths_[place].length = static_cast<std::uint32_t>(below);
    for (std::size_t depth = 1; depth <= below; ++depth) paths_[place + depth] = {openPath_[depth].offset, openPath_[depth].length};
  }

  // Notes where a group starts writing, unless its lines simply follow its own last ones or, in
  // a new group, the texts of all groups before it.
  void StartWriting(std::uint32_t group, bool creating) {
    if (group == tailOwner_) return;
    if (!runsStarted_ && creating) {
      tailOwner_ = group;
      return;
    }
    if (!runsStarted_) {
      runsStarted_ = true;
      primaryEnd_ = static_cast<std::uint32_t>(text_.Size());
      primaryGroups_ = static_cast<std::uint32_t>(groups_.Size());
    }
    Charge(sizeof(Run));
    runs_.PushBack({group, static_cast<std::uint32_t>(text_.Size())});
    tailOwner_ = group;
  }

  void AppendLine(std::size_t depth, std::string_view segment) {
    openPath_.resize(depth);
    const auto length = static_cast<std::uint32_t>(segment.size());
    const std::size_t lineLength = depth + segment.size() + 2;
    // Mostly the line fits the newest block with room to spare and is written in one go, its
    // tabs as one word: those past the depth are written over by the segment, or stay in the
    // room beyond the text.
    const bool roomToSpare = depth <= kTabs.size() && text_.TailRoom() >= lineLength + kTabs.size();
    if (char* line = text_.Extend(lineLength)) {
      if (roomToSpare) {
        std::memcpy(line, kTabs.data(), kTabs.size());
        CopyShort(line + depth, segment.data(), segment.size());
      } else {
        std::memset(line, '\t', depth);
        std::memcpy(line + depth, segment.data(), segment.size());
      }
      line[depth + segment.size()] = '\r';
      line[depth + segment.size() + 1] = '\n';
      openPath_.push_back({line + depth, static_cast<std::uint32_t>(text_.Size() - segment.size() - 2), length});
      return;
    }
    text_.AppendFill(depth, '\t');
    const char* bytes = text_.TailRoom() >= segment.size() && length > 0 ? text_.Tail() : nullptr;
    openPath_.push_back({bytes, static_cast<std::uint32_t>(text_.Size()), length});
    text_.Append(segment.data(), segment.size());
    text_.Append("\r\n", 2);
  }

  // Counts the lines of a code from depth `from` on against the budget, failing before
  // anything is written when they would take the conversion past it.
  template <class Segments>
  void ChargeLines(const Segments& segments, std::size_t from) {
    std::size_t bytes = 0;
    for (std::size_t depth = from; depth < segments.Count(); ++depth) {
      bytes += depth + segments[depth].size() + 2;
      if (bytes > budget_) throw std::bad_alloc();  // also keeps the sum from overflowing
    }
    // Lines that fit the newest block take no new memory (the open path grows with the code
    // only), so the budget is looked at only when a block is about to be added.
    if (bytes > text_.TailRoom()) Charge(bytes + (segments.Count() - from) * sizeof(OpenLine));
  }

  // Fails with std::bad_alloc when bytes more would take the working memory past the budget.
  void Charge(std::size_t bytes) const {
    const std::size_t held = WorkingBytes();
    if (held > budget_ || bytes > budget_ - held) throw std::bad_alloc();
  }

  std::size_t WorkingBytes() const noexcept {
    return text_.MemoryUsage() + groups_.MemoryUsage() + slots_.capacity() * sizeof(std::uint32_t) +
           paths_.capacity() * sizeof(Segment) + openPath_.capacity() * sizeof(OpenLine) + runs_.MemoryUsage() +
           scratch_.capacity() + key_.capacity() + lastRoot_.capacity();
  }

  // Doubles the lookup table, which keeps at least a quarter of its slots free.
  void GrowSlots() {
    const std::size_t size = slots_.empty() ? 16 : 2 * slots_.size();
    Charge(size * sizeof(std::uint32_t));
    std::vector<std::uint32_t> slots(size, 0);
    for (std::uint32_t group = 0; group < groups_.Size(); ++group) {
      folder_.Fold(TextAt(RootOf(group)), key_);
      std::size_t slot = std::hash<std::string_view>()(key_) & (size - 1);
      while (slots[slot] != 0) slot = (slot + 1) & (size - 1);
      slots[slot] = group + 1;
    }
    slots_.swap(slots);
  }

  Segment RootOf(std::uint32_t group) const { return {groups_[group].rootOffset, groups_[group].rootLength}; }

  // The text of a segment; one that spans two blocks is copied, and the copy lasts until the
  // next call.
  std::string_view TextAt(Segment segment) {
    if (segment.length == 0) return {};
    if (text_.ContiguousFrom(segment.offset) >= segment.length) return {text_.Data(segment.offset), segment.length};
    scratch_.resize(segment.length);
    text_.CopyOut(segment.offset, segment.length, scratch_.data());
    return scratch_;
  }

  std::uint32_t RunEnd(std::size_t run) const {
    return static_cast<std::uint32_t>(run + 1 < runs_.Size() ? runs_[run + 1].offset : text_.Size());
  }
  std::uint32_t PrimaryEnd(std::uint32_t group) const {
    return group + 1 < primaryGroups_ ? groups_[group + 1].rootOffset : primaryEnd_;
  }

  // Each group's piece of the text before the first run, then its runs in the order written,
  // copied to where the group's text goes in the outline.
  void CopyByGroup(std::string& outline) {
    Charge(groups_.Size() * sizeof(std::uint32_t));
    // First each group's size, then where its next piece goes.
    std::vector<std::uint32_t> place(groups_.Size(), 0);
    for (std::uint32_t group = 0; group < primaryGroups_; ++group) place[group] = PrimaryEnd(group) - groups_[group].rootOffset;
    for (std::size_t run = 0; run < runs_.Size(); ++run) place[runs_[run].group] += RunEnd(run) - runs_[run].offset;
    std::uint32_t next = 0;
    for (std::uint32_t& at : place) next += std::exchange(at, next);  // sizes become places
    outline.resize(text_.Size());
    for (std::uint32_t group = 0; group < primaryGroups_; ++group) {
      const std::uint32_t length = PrimaryEnd(group) - groups_[group].rootOffset;
      text_.CopyOut(groups_[group].rootOffset, length, outline.data() + place[group]);
      place[group] += length;
    }
    for (std::size_t run = 0; run < runs_.Size(); ++run) {
      const std::uint32_t length = RunEnd(run) - runs_[run].offset;
      text_.CopyOut(runs_[run].offset, length, outline.data() + place[runs_[run].group]);
      place[runs_[run].group] += length;
    }
  }

  const CaseFolder folder_;
  const CodePage codePage_ = CodePage::Current();
  SegmentList segments_;
  BlockArray<char> text_;                // every line written, in the order of writing
  BlockArray<Group> groups_;             // in the order in which their roots first occur
  std::vector<std::uint32_t> slots_;     // open addressing on the folded root: group + 1, or 0
  std::vector<OpenLine> openPath_;       // of the group being written, from its root down
  std::vector<Segment> paths_;           // the open paths of the other groups, below their roots
  BlockArray<Run> runs_;                 // from the first group that wrote again on
  bool runsStarted_ = false;
  std::uint32_t primaryEnd_ = 0;         // where the text before the first run ends
  std::uint32_t primaryGroups_ = 0;      // groups whose text begins before the first run
  std::uint32_t current_ = kNone;        // the group being written
  std::uint32_t tailOwner_ = kNone;      // the group that wrote the text's last line
  std::string key_;                      // a folded root, while it is looked up
  std::string scratch_;
  std::string lastRoot_;
  const std::size_t budget_;  // the most that the working memory and the outline may take
  std::string_view previous_;     // the code before, where it was plain: in kept_, or in the text being added
  std::vector<char> kept_ = std::vector<char>(kLongestKept);
  std::size_t shared_ = 0;        // segments that the code last read shares with the one before
  std::size_t stopped_ = 0;       // where reading it stopped
  std::size_t previousCount_ = 0; // its segments
  bool previousPlain_ = false;    // whether previous_ and plainEnds_ hold the code before
  // Where each segment of the last plain code ends: room for one segment a byte, and one more.
  std::vector<std::size_t> plainEnds_ = std::vector<std::size_t>(kLongestKept + 1);
};

}  // namespace

std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string> pathCodes) {
  OutlineBuilder builder;
  for (const std::string& code : pathCodes) builder.Add(code);
  return builder.Write();
}

struct OutlineWriter::State {
  explicit State(std::size_t budget) : builder(budget) {}
  OutlineBuilder builder;
};

OutlineWriter::OutlineWriter(std::size_t memoryBudget) : state_(std::make_unique<State>(memoryBudget)) {}
OutlineWriter::~OutlineWriter() = default;
void OutlineWriter::Add(std::string_view code) { state_->builder.Add(code); }
std::size_t OutlineWriter::AddLines(std::string_view text) { return state_->builder.AddLines(text); }
std::size_t OutlineWriter::Size() const noexcept { return state_->builder.Size(); }
bool OutlineWriter::SharesARootWith(OutlineWriter& other) { return state_->builder.SharesARootWith(other.state_->builder); }
std::unique_ptr<TStringStream> OutlineWriter::Finish() { return state_->builder.Write(); }
void OutlineWriter::FinishInPieces(const std::function<void(std::string_view)>& take) {
  state_->builder.WriteInPieces(take);
}

}  // namespace pathtree
