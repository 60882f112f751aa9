#pragma once
// A --sorted group of the grouped reading that goes back to a sibling it left, as a list sorted
// by its bytes does (lib, lib.so, lib/x): the outline builder writes a group's lines in the
// order they come and cannot go back, so such a group is built as a ListTree, whose siblings
// that can still come back (CanComeBackAfter) are taken back, and written from it. The group
// takes in, besides its first root, the roots that come while one of its roots can still come
// back.

#include <pathtree/ListTree.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree::converter {

class HeldGroup {
public:
  // The codes read as the list's options say (a separator, letter case kept, merged or not;
  // siblings in the order they come).
  HeldGroup(const BuildOptions& list, LineEnd lineEnd);

  // What became of a code given to Add.
  enum class Added {
    Taken,
    Ends,           // it begins a root after which none of the group's can come back: the group ends before it
    RootComesBack,  // it goes back to a root of the group that cannot come back; nothing added
  };
  // Opens the branches of a group whose text was written up to them, as they were, before the
  // first Add: Write leaves their lines out. Their nodes' place is line of file.
  void Reopen(const OpenBranches& open, const std::string& file, std::size_t line);

  // Adds the next code, read from line of file. Raises ListRefusal where it goes back to a
  // branch that cannot come back.
  Added Add(std::string_view code, const std::string& file, std::size_t line);

  // The branches open, where the group can go on in an outline writer from them (reopened as
  // they are, OutlineWriter::Reopen) after its text so far is written: where no root nor
  // sibling left can still come back, and each node of the open path is the last of its
  // siblings in tree order, so that every later code adds lines below the open path, after
  // all that is written. Looks through the whole group: the caller asks now and then.
  std::optional<OpenBranches> HandBack() const;

  // Where a node whose segment no outline line carries stands, the first line in the input
  // that holds one, as the default reading refuses it: the FILE:LINE of the code that made it,
  // and the segment.
  struct Uncarried {
    std::string place;
    std::string segment;
  };
  std::optional<Uncarried> FirstUncarried() const;

  // Gives the group's outline text, in pieces, to take.
  void Write(const std::function<void(std::string_view)>& take) const;

  std::size_t Count() const noexcept { return list_.Count(); }  // nodes
  const std::vector<std::string>& Roots() const noexcept { return roots_; }  // as first spelled

private:
  Added AddSplit(const std::string& file, std::size_t line);  // the code in segments_
  std::string PlaceOf(std::uint64_t origin) const;
  bool IsRoot(std::string_view root, const std::vector<std::string>& roots) const;

  const BuildOptions options_;
  ListTree list_;
  const CaseFolder folder_;
  const std::string_view lineEnd_;
  SegmentList segments_;
  std::vector<std::string> files_;  // by their number in origins
  std::vector<std::string> roots_;
  std::optional<std::string> current_;  // the root of the code before
  bool currentHasChildren_ = false;
  std::vector<std::string> heldRoots_;  // left without children, and can still come back
  std::size_t reopenedLines_ = 0;       // written before, which Write leaves out
  // The segment last written at each depth of the current root, as OutlineWriter keeps it.
  std::vector<std::string> openPath_;
  void Opens();  // the code in segments_, just added
};

}  // namespace pathtree::converter
