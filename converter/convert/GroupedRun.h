#pragma once
// The grouped reading of a list, or of a part of its one file, into outline writers: each
// root's group (where the roots stand together) or the whole merged tree, its text written to a
// GroupSink; with --sorted as it is read, a group that goes back to a sibling it left built
// apart (HeldGroup) until nothing it holds can come back.

#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>
#include "converter/Options.h"
#include "converter/convert/CodeDepth.h"
#include "converter/convert/Conversion.h"
#include "converter/convert/GroupSinks.h"
#include "converter/convert/GroupedConversion.h"
#include "converter/convert/HeldGroup.h"
#include "converter/convert/ListConversion.h"
#include "converter/convert/WrittenRoots.h"
#include "converter/read/Input.h"
#include "converter/read/Utf8Text.h"
#include "outline/SegmentMatch.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree::converter::grouped {

// Thrown out of the reading where the list is to go the tree path.
struct FallBack {};
// Thrown out of a reading that takes only plain lines (GroupedRun::TakeOnlyPlainLines) where it
// meets another root, a branch that comes back or a line to refuse.
struct NotPlain {};

// The files the options name, standard input where they name none.
std::vector<std::string> InputsOf(const Options& options);
// How the builder reads the list's codes, as the options say.
CodeReading ReadingOf(const Options& options);
// The refusal of a root that comes back, at a place (FILE:LINE).
ListRefusal RootComesBack(const std::string& place, std::string_view root, const CodePage& codePage);

// The reading of the list, or of a part of its one file, into builders.
class GroupedRun : public Conversion {
public:
  // A part is read as if it were the file, its lines numbered on from linesBefore, and holding
  // lines of up to maxLineBytes.
  GroupedRun(const Options& options, GroupSink& output, std::optional<ByteRange> part = std::nullopt,
             std::size_t budget = kConversionMemoryBudget - kReadingBudget, std::size_t linesBefore = 0,
             std::size_t maxLineBytes = kMaxLineBytes);

  // The keys of the roots of groups written before this reading's (SegmentMatch::Key): each is
  // refused where it comes back. Before Read.
  void KnowRoots(WrittenRoots roots) { roots_ = std::move(roots); }
  // With --sorted, a group's text goes out once this much has been written since (see
  // GiveWrittenText). Before Read.
  void GiveTextFrom(std::size_t bytes) noexcept { givenFrom_ = bytes; }
  // Calls begins(root, key, line) where a group after the first begins, before its text is
  // written: its root as written and its key, and the line of its first code.
  using GroupBegins = std::function<void(std::string_view root, const std::string& key, std::size_t line)>;
  void OnGroupBegins(GroupBegins begins) { groupBegins_ = std::move(begins); }

  // The reading goes on in a group whose text was written up to the code of these segments, a
  // code after which it leaves that code's path above its last segment, so that it writes as the
  // group's own writer would from there on. Before Read.
  void GoOnAfter(const std::vector<std::string>& code);
  // Raises NotPlain rather than end a group, build one apart or refuse a line. Before Read.
  void TakeOnlyPlainLines() noexcept { plainOnly_ = true; }

  // Reads the whole input, writing each root's group as the next begins where the roots stand
  // together; merging without them, the text is written by Finish. Gives the lines read.
  std::size_t Read(const ReadProgress& progress) override;

  // Writes what is left; the output ends after it.
  void Finish();

  // The keys of the roots of the groups written, those known before included; after Finish.
  WrittenRoots TakeRoots() { return std::move(roots_); }

  // The builder of the group being read; merging without the roots together, all of the text.
  OutlineWriter* Text() noexcept override { return writer_.get(); }

private:
  // A run of lines in which no line holds a quote: in the window's reading, no segment needs
  // checking; in a list's, a line whose segment may need it is read alone, and checked.
  std::size_t AddRun(std::string_view lines, const std::string& file, std::size_t number);

  // With --sorted, the lines are given to the writer in slices of about the bytes after which
  // a group's text is given, so that it is given that often.
  std::size_t SliceEnd(std::string_view lines) const noexcept;

  std::size_t AddSlice(std::string_view lines, const std::string& file, std::size_t number);

  // With --sorted, where a group begins at the slice's start: the whole groups that follow one
  // another from there, each of a root with children, their keys in increasing order and none
  // written before, made by one writer, as their own writers one after another would make them
  // (a root's group follows only its own lines: roots that do not come back are the groups in
  // turn), and written group by group as EndGroup writes each; then the group after them is
  // begun. Gives the lines taken and sets bytes to their size: none where the slice does not
  // begin such a run, and the groups are left to a writer each. A group stopped in it is read
  // by a writer of its own, as its place says.
  std::size_t AddWholeGroups(std::string_view lines, const std::string& file, std::size_t number, std::size_t& bytes);
  // A group of such a run: where it begins in the slice, its line there and its root.
  struct WholeGroup {
    std::size_t at = 0;
    std::size_t line = 0;
    std::string root;
    std::string key;
    std::size_t textAt = 0;  // in the run's text
  };
  // Finds the run's groups in lines: gives their count, the group after them in wholeGroups_
  // past it; none where there is no such run.
  std::size_t FindWholeGroups(std::string_view lines);
  // Makes the text of the run's first groups into wholeText_, as many as one writer takes
  // without stopping; gives their count.
  std::size_t MakeWholeText(std::string_view lines, std::size_t groups);

  // Lines none of whose segments needs checking.
  std::size_t AddCarried(std::string_view lines, const std::string& file, std::size_t number);

  // Whether the form is --codes and -L lets it show more levels than it writes: only a code at
  // least that long can have more.
  bool WritesCodesDeeperThanTheirLimit() const noexcept {
    return options_.form == OutputForm::Codes && options_.maxDepth > kMostCodeLevels;
  }

  void AddCode(std::string_view code, const std::string& file, std::size_t number);

  // The bytes of a code that may make a segment no outline line carries: in the window's reading
  // a segment can begin with a blank, or hold a CR or an LF, only where it is quoted or a CR is a
  // character's second byte; in a list's, blanks, tabs, CRs and the LFs of NUL records are text.
  static std::array<bool, 256> SuspectBytes(const CodeReading& reading);

  // The group's first code whose segment no outline line carries made that segment's node,
  // the first such node of the group in tree order, which the outline forms refuse once the
  // group has been read. Every other form shows it, which only the tree path can.
  void CheckSegments(std::string_view code, const std::string& file, std::size_t number);
  // A record's code, without the label that the reading cuts off.
  std::string_view CodeOf(std::string_view record) const;

  // Where the writer stopped on a code: merging without the roots together, the tree path takes
  // the list; with them together, the group ends where a code begins another root, and a branch
  // or root that comes back is refused.
  // A group that goes back to a sibling it left, as a list sorted by its bytes can, is built
  // apart (HeldGroup), which takes back only the siblings that can come back.
  void NextGroup(const WatchStop& stop, const std::string& file, std::size_t line);

  void Split(std::string_view code) { SplitAtSeparator(code, reading_.separator, segments_, codePage_); }
  std::string KeyOf(std::string_view root) const;

  void BeginGroup(std::string_view root, const std::string& file, std::size_t line);

  // Keeps the lines, or the code, that the group's writer took, for a HeldGroup to read again.
  void Keep(std::string_view text, const std::string& file, std::size_t line, bool code);

  // Whether the group's root had no children and can still come back after this root.
  bool RootCanComeBackAfter(std::string_view next);

  // The root of the group's first code, as the group's writer took it.
  std::optional<std::string> KeptRoot();

  // Builds the group read so far apart, from the codes its writer took.
  void StartHeld();

  // The group built apart takes the lines up to the first that begins another group, which
  // goes to a writer with the lines after it, or up to where it hands its branches back to a
  // writer, which takes the lines after it; gives the number of lines.
  std::size_t AddHeldLines(std::string_view lines, const std::string& file, std::size_t number);

  // Gives the code to the group built apart: false where it took it; where the code begins
  // another group, that group ends, and true.
  bool AddHeld(std::string_view code, const std::string& file, std::size_t line);

  // Now and then, so that looking costs a share of what the group holds: where the group built
  // apart can go on in a writer (HeldGroup::HandBack), its text is written and a writer reopens
  // its branches, and is taken for the held group's codes on, from the line of the next code.
  void HandBackIfDone(const std::string& file, std::size_t nextLine);

  // Gives a code to the group built apart; a branch that comes back is refused after an
  // earlier line that the outline forms refuse (RefuseUncarried).
  HeldGroup::Added AddToHeld(std::string_view code, const std::string& file, std::size_t line);
  void RefuseUncarried(const HeldGroup& held) const;
  // Writes the group built apart, or refuses the first line in the input that holds a segment
  // that no outline line carries, which only the tree path shows in the other forms.
  // A group that goes on (in a writer) is noted at its end.
  void EndHeld(std::string_view goesOn = {}, bool anyGoesOn = false);

  OutlineWriter& Writer();

  // With --sorted the writer shares the budget with the codes kept for a HeldGroup and the roots
  // written.
  std::size_t SortedWriterBudget() const noexcept { return budget_ - KeptBudget() - roots_.MemoryUsage(); }

  // Notes a root written, to refuse it where it comes back; past the budget, the memory runs out.
  void NoteRoot(const std::string& key);
  static constexpr std::size_t kLeastWriterBudget = std::size_t{1} << 20;

  // Writes the group read so far, or refuses its segment; its root is kept, to refuse it where
  // it comes back.
  void EndGroup();

  // Writes a piece of the group's text, whose first line, its root, is read on the way.
  void GiveText(std::string_view piece);
  void ForgetGivenText() noexcept;

  // With --sorted the group's text goes out as it grows, so that only its open branches are
  // held: every line written is final, once no sibling left without children can still be
  // taken back (CanComeBackAfter), nor a segment is to be refused at the group's end. The codes
  // kept for a HeldGroup begin again from the open branches, which is all it needs to go on.
  void GiveWrittenText(const std::string& file, std::size_t nextLine);

  // Whether a child of an open node, other than the one on the path, can still come back.
  bool SiblingCanComeBack(const OpenBranches& open) const;

  const Options& options_;
  GroupSink& output_;
  const std::optional<ByteRange> part_;  // of the one file, where only a part is read
  const std::size_t budget_;             // of each builder
  const std::size_t linesBefore_;        // of the file, before the part
  const std::size_t maxLineBytes_;
  GroupBegins groupBegins_;
  bool plainOnly_ = false;
  const LineEnd lineEnd_;
  const CodeReading reading_;
  const SegmentMatch match_;               // of the reading: which roots are the same
  std::unique_ptr<OutlineWriter> writer_;  // of the group being read
  std::unique_ptr<OutlineWriter> spare_;   // of a group written, to be reset for the next
  std::unique_ptr<HeldGroup> held_;        // in its place, for a group that goes back to a sibling
  std::unique_ptr<OutlineWriter> wholeWriter_;  // of a run of whole groups (AddWholeGroups)
  std::vector<WholeGroup> wholeGroups_;
  std::string wholeText_;
  // With --sorted, what the group's writer took, to be read again by a HeldGroup.
  struct KeptText {
    std::size_t begin;
    std::size_t size;
    std::string file;
    std::size_t line;
    bool code;  // one code, else lines
  };
  std::vector<KeptText> kept_;
  std::string keptText_;
  bool keptTooMuch_ = false;  // the group's codes passed KeptBudget, and are kept no more
  std::size_t KeptBudget() const noexcept { return std::min(kMostKeptBytes, budget_ / 8); }
  static constexpr std::size_t kMostKeptBytes = std::size_t{64} << 20;
  std::optional<std::string> refusal_;     // of the group being read, where it has a segment to refuse
  // Of the group's text given so far: its first line, whether it was read whole, and whether any was given.
  std::string groupRoot_;
  bool rootRead_ = false;
  bool textGiven_ = false;
  // The branches open when the group's text was last given, from which a HeldGroup goes on,
  // and the place of the code after.
  struct Reopened {
    OpenBranches branches;
    std::string file;
    std::size_t line;
  };
  std::optional<Reopened> reopened_;
  std::size_t givenFrom_ = kGivenFromBytes;
  std::size_t giveAt_ = kGivenFromBytes;  // the writer's size at which its text is next looked at
  WrittenRoots roots_;  // the keys of the roots of the groups written
  std::optional<Utf8Text> utf8_;           // for the forms in UTF-8, which refuse what does not decode
  const CodePage codePage_ = CodePage::Current();
  const CaseFolder folder_;
  SegmentList segments_;
  const std::array<bool, 256> suspects_ = SuspectBytes(reading_);
  // Of the group built apart: how many codes it took since it was last asked whether it can
  // hand back, and how many nodes it had then.
  static constexpr std::size_t kHeldLookedFrom = 16;
  std::size_t heldSinceLooked_ = 0;
  std::size_t heldLookedAt_ = 0;
};

}  // namespace pathtree::converter::grouped
