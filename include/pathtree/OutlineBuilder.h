#pragma once
// Turning path codes into outline text: one line per tree node, the node's depth in leading tab
// characters, CR LF (or LF, where asked) after every line. Codes are grouped by their first
// segment (the root); groups stand in the order in which their roots first occur, and lines
// within a group in the order in which they were written.

#include <pathtree/MemoryBudget.h>
#include <pathtree/StringStream.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

enum class SiblingOrder : unsigned char;  // how a list's siblings are sorted (ListTree.h)

// How each line of the outline text ends: CR LF, as the window's tree reads it, or LF.
enum class LineEnd { CrLf, Lf };

// Builds the outline text of codes and gives it in a new stream positioned at its start, also
// when the text is empty. Raises nothing of its own; std::bad_alloc passes through, and is raised
// before anything more is written when the build's working memory and its outline together would
// pass kConversionMemoryBudget (depth costs one tab per level on every line, so a single code of
// many short segments asks for a text that grows with the square of its length).
//
// Memory: the lines are written once, in blocks that never move, and copied out into the
// outline at the end. Besides the lines, each group costs 12 bytes and one or two 4-byte slots
// of a lookup table; a group with lines below its root keeps its open path, 8 bytes a depth,
// once another group's code has been read after it; and a group that writes again after
// another group costs 8 bytes per stretch. Going back to a group costs what its codes change,
// not its depth. Sorted lists, lists of millions of distinct roots of a few characters and
// groups that take turns stay within 3 times the outline; lists made of groups of a single two-
// or three-byte root, or that come back to nearly every group, take up to about 5 times. The
// budget bounds every list.
//
// A segment at depth d is written unless all segments above it were already written and the
// line the group last wrote at depth d has the same text (letter case ignored, current locale).
// So codes of one branch that stand together share their prefix, and a branch that comes back
// after another is written again, so that no node ever gets a wrong parent.
//
// Each of these three takes the codes as strings (a std::vector<std::string>, an array), as
// string views (a std::vector<std::string_view>) or as a braced list ({"1-1", "1-2"}), and gives
// the same text for the same codes.
std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string> pathCodes, LineEnd lineEnd = LineEnd::CrLf);
std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string_view> pathCodes,
                                            LineEnd lineEnd = LineEnd::CrLf);
inline std::unique_ptr<TStringStream> BuildOutline(std::initializer_list<std::string_view> pathCodes,
                                                   LineEnd lineEnd = LineEnd::CrLf) {
  return BuildOutline(std::span<const std::string_view>(pathCodes.begin(), pathCodes.size()), lineEnd);
}
// The same text as a string.
std::string BuildOutlineText(std::span<const std::string> pathCodes, LineEnd lineEnd = LineEnd::CrLf);
std::string BuildOutlineText(std::span<const std::string_view> pathCodes, LineEnd lineEnd = LineEnd::CrLf);
inline std::string BuildOutlineText(std::initializer_list<std::string_view> pathCodes, LineEnd lineEnd = LineEnd::CrLf) {
  return BuildOutlineText(std::span<const std::string_view>(pathCodes.begin(), pathCodes.size()), lineEnd);
}

// The same text, for callers who need the tree that LoadOutline reads from it to be the tree of
// the codes: raises EUncarriedSegment, before building anything, for the first segment that an
// outline line cannot carry (FitsOutlineLine), which would load as another level or as more
// than one line. Only a code that holds a quote, a CR or an LF can give such a segment.
std::string BuildCheckedOutlineText(std::span<const std::string> pathCodes, LineEnd lineEnd = LineEnd::CrLf);
std::string BuildCheckedOutlineText(std::span<const std::string_view> pathCodes, LineEnd lineEnd = LineEnd::CrLf);
inline std::string BuildCheckedOutlineText(std::initializer_list<std::string_view> pathCodes,
                                           LineEnd lineEnd = LineEnd::CrLf) {
  return BuildCheckedOutlineText(std::span<const std::string_view>(pathCodes.begin(), pathCodes.size()), lineEnd);
}

// What stopped an OutlineWriter that watches its codes (OutlineWriter::Watch): the first code
// that it did not add, and why.
struct WatchStop {
  enum class Reason {
    None,             // nothing has stopped it
    OtherRoot,        // watching one root: the code's root is another
    RootComesBack,    // merging: the code's root has a group that another group's codes followed
    BranchComesBack,  // merging: the code goes back to a branch that its group left for another
    OutOfOrder,       // merging in an order: the code's new root or child does not come after the last
    // Reading labels (CodeReading::labelSeparator), watched or not:
    LabelComesLate,   // the code gives a label to a node written before without one
    LabelUncarried,   // the code's new node, labelled, has an empty segment or a label that
                      // holds a CR, an LF or a NUL, which its line would not read back as
  };
  Reason reason = Reason::None;
  std::string segment;      // the code's segment that stopped it, as the code spells it
  std::size_t line = 0;     // with AddLines: the code's line in the text given last, from 0
  std::size_t offset = 0;   // and where that line begins in the text
};

// How an OutlineWriter reads its codes: where a code's segments end, and when two segments are
// the same node (for a root's group, for a prefix shared with the line before, for merging).
// The defaults are the window's reading, that of BuildOutline; a list's reading (ListTree's
// BuildOptions) gives the same tree as ListTree without merging or sorting.
struct CodeReading {
  // What ends a segment. Empty: the window's splitting (SplitPathCode); else only this text
  // does, and empty segments are skipped (SplitAtSeparator).
  std::string separator;
  // Segments are the same only byte for byte; else where they are equal with letter case
  // ignored under the locale in force when the writer is made (CaseFolder).
  bool caseSensitive = false;
  // Where set, each code is a code, this text and a label (the first place where whole
  // characters spell it; a code without it has no label). The label goes to the node the code
  // names, the first given standing, whose line is then its segment, a tab and the label. A
  // node's line is written once: a label given to a node written before without one, which
  // ListTree gives it, stops the writer there, watched or not (LabelComesLate), and so does a
  // new labelled line that would not load as its node and label (LabelUncarried). The caller
  // refuses a segment that holds a tab, which would load as the start of a label.
  std::optional<std::string> labelSeparator;
};

// The branches of a group that a writer has open: the segment it wrote last at each depth, the
// root first, and, merging, the other children that each open node has had (children[d]: of
// the node at path[d - 1]), each as first spelled.
struct OpenBranches {
  std::vector<std::string> path;
  std::vector<std::vector<std::string>> children;
};

// Builds outline text one code at a time, for lists too long to hold: the codes given to Add in
// turn give the text that BuildOutline gives for them as one list, with the same errors (past
// the writer's own budget, where it is given a smaller one). Read another way (CodeReading),
// the same rule holds with that reading's segments and sameness: "letter case ignored" below
// then means "as the reading compares segments".
class OutlineWriter {
public:
  // A writer whose working memory and outline together may take memoryBudget bytes at the most
  // (kConversionMemoryBudget at the most), so that several can share one budget, whose lines
  // end with lineEnd, and which reads codes as reading says.
  explicit OutlineWriter(std::size_t memoryBudget = kConversionMemoryBudget, LineEnd lineEnd = LineEnd::CrLf,
                         CodeReading reading = {});
  ~OutlineWriter();
  OutlineWriter(const OutlineWriter&) = delete;
  OutlineWriter& operator=(const OutlineWriter&) = delete;
  void Add(std::string_view code);           // Adds the next code of the list.
  // Adds each line of text as the next code, as Add does, and gives the number of lines. A line
  // ends at LF or CR LF, which are no part of it; a last line without an end is a line too.
  std::size_t AddLines(std::string_view text);
  std::size_t Size() const noexcept;         // Bytes of outline text the codes so far give, not given yet.
  std::size_t Roots() const noexcept;        // Roots of the codes so far, letter case ignored; before Finish.
  // Whether a root of other's codes equals a root of these, letter case ignored: where none
  // does, the outline of this writer's codes followed by other's is this one's text followed
  // by other's. Before Finish of either.
  bool SharesARootWith(OutlineWriter& other);
  std::unique_ptr<TStringStream> Finish();   // The text, as BuildOutline gives it; call once.
  // Gives the same text in pieces, in order, to a function that takes each as it comes, without
  // putting the text together where it can be given as written (a list whose codes of one root
  // stand together); call once, instead of Finish. What the function raises passes through.
  void FinishInPieces(const std::function<void(std::string_view piece)>& take);
  // Gives the pieces that FinishInPieces would give, keeping the text and the roots, so that the
  // text can be written before SharesARootWith is asked; false, having given nothing, where
  // FinishInPieces would put the text together first. Before Finish.
  bool ShowInPieces(const std::function<void(std::string_view piece)>& take) const;

  // Watching, for a caller that writes every branch once (merged) or one root's group at a time.
  // From the first code that one of these stops on, Add and AddLines add nothing more, and
  // Stopped says which code it was and why:
  // - oneRoot: a code whose root differs, letter case ignored, from the root of the first code.
  // - merged: a code whose root has a group that another group's codes came after; or a code
  //   that, at the first depth d where it leaves its group's open path, names (letter case
  //   ignored) a child that the open node at depth d - 1 already had. Up to such a code the text
  //   is the merged tree's, whose nodes are the distinct segment prefixes of the codes, each
  //   once, as first spelled, children in the order of their first code; from it on it would
  //   not be, as the branch would be written again.
  // Merging costs, on top of the text, 24 bytes for each child that the nodes of the open path
  // of the group being written have had, and up to 20 more for each child of a node of 16 or more.
  // Call before the first code.
  void Watch(bool merged, bool oneRoot);
  const WatchStop& Stopped() const noexcept;
  // Merging, also the order of the siblings (none where order is SiblingOrder::Input): the watch
  // stops on a code that makes a root, or a child of a node that has children, which does not
  // come after the root, or the node's child, made last, in that order as ListTree sorts them
  // (detail::CompareSiblings on their texts as first spelled, under the locale in force when
  // this is called). Up to such a code the text is the merged tree's with its siblings sorted.
  // Call after Watch, before the first code; Reset keeps it.
  void WatchOrder(SiblingOrder order);
  // Watching an order, whether every root of this writer's codes comes before every root of
  // other's in it, as the last root of these comes before the first of other's: where it does
  // and no root is shared (SharesARootWith), the sorted tree of this writer's codes followed by
  // other's is this one's text followed by other's. True where either has no root, or where no
  // order is watched. Before Finish of either.
  bool RootsComeBefore(OutlineWriter& other);

  // Begins a new text, as a new writer of this one's line end, reading and watch would, whose
  // working memory and outline together may take memoryBudget bytes: the codes so far and the
  // text not yet given are gone. What a writer makes for its reading (the locale's letter case,
  // its code page) is kept, so that a writer for each of many small groups costs what they
  // hold. At any time, before Finish or after it.
  void Reset(std::size_t memoryBudget);

  // Writing as the codes come, for a writer that watches one root: every line it has written is
  // final, as the codes after can only add lines below the open branches. The branches open.
  OpenBranches Open();
  // The bytes of the segments that Open would give, counted without copying them.
  std::size_t OpenBytes();
  // Gives the text written so far (since the last call) to take, in pieces, and lets it go: the
  // writer keeps only its open branches, open (as Open gave them, no code added since), and goes
  // on from them as if it held it all. Size and the text given later count from here. Call
  // between codes, before it stopped.
  void GiveWritten(const OpenBranches& open, const std::function<void(std::string_view piece)>& take);
  // Opens branches as another writer (or a tree) left them, before the first code, as lines that
  // the text leaves out: the codes after give the lines that would follow them.
  void Reopen(const OpenBranches& open);

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pathtree
