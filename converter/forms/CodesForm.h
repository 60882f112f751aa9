#pragma once
// The codes form: every node's own path code, in tree order, spelled so that reading the codes
// back as they were read builds the same tree. The one writer of codes for every reading: the
// window's codes, a loaded outline, and a list read at its separator, with labels, NUL records
// or CSV.

#include "converter/forms/NodeFeed.h"
#include "converter/out/Output.h"
#include "outline/KeyedHash.h"
#include "outline/SegmentMatch.h"
#include <pathtree/PathCode.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree::converter {

// What joins the segments of a path code in the window's reading: a hyphen, or where the label
// separator holds one, a comma, or where it holds that too, a blank, so that no join is taken
// for the label separator when the codes are read back with it.
std::string_view CodeJoiner(const std::optional<std::string>& labelSeparator);

// Why a record of path codes, the code with its label after labelSeparator where labelled,
// would not read back with that separator as the same code and label: the first separator does
// not stand where the code ends (the code holds one, or its last character takes the
// separator's first byte), or, unlabelled, stands in the code; nothing where it reads back.
std::optional<std::string> LabelSeparatorMisplaced(std::string_view code, std::string_view record, bool labelled,
                                                   const std::optional<std::string>& labelSeparator,
                                                   const CodePage& codePage);

// A node that no list of path codes can build where it stands; Node() is its number in tree
// order, from 0, OfLabel() whether it is its label that cannot stand, and what() says why.
class UnspellableNode : public std::runtime_error {
public:
  UnspellableNode(std::uint64_t node, const std::string& message, bool ofLabel = false);
  std::uint64_t Node() const noexcept { return node_; }
  bool OfLabel() const noexcept { return ofLabel_; }

private:
  std::uint64_t node_;
  bool ofLabel_;
};

// How the codes are read back, and so how they are written: the list options of the reading.
struct CodeSpelling {
  std::string separator;  // a list's; empty for the window's splitting (SpellSegment, CodeJoiner)
  bool caseSensitive = false;                  // segments equal only byte for byte
  std::optional<std::string> labelSeparator;   // a label after the code and this, where it has one
  bool nulRecords = false;                     // each record ends with NUL, else with LF
  bool csv = false;                            // each a CSV record of the code and its label, CR LF
};

// Every node's own path code, one a record, in tree order: its path's texts joined by the
// separator (SpellSegmentBetween) or in the window's reading by CodeJoiner, each spelled by
// SpellSegment. Raises UnspellableNode at the first node whose record would not read back as
// it: its text has no spelling; the builder would merge it with one before it, as it does a
// top-level node equal to an earlier one and a node equal to the sibling just before it (as the
// reading compares them); its code holds the label separator, or its last character takes that
// separator's first byte; or a record on lines would end in CR, which the CR LF of a line end
// would take.
class CodesForm : public NodeForm {
public:
  CodesForm(ByteSink& out, const CodePage& codePage, CodeSpelling spelling = {});
  void Node(const NodeLine& node) override;
  void End() override {}

  // Hands each node that would not read back to take, in place of raising UnspellableNode, and
  // goes on as if it had been written: a second look at a tree, on a sink that discards the
  // codes, for every node refused, as a node's refusal stands where its code comes in the input.
  void HandRefusalsTo(std::function<void(const UnspellableNode&)> take) { takeRefusal_ = std::move(take); }

private:
  void Refuse(const UnspellableNode& refused) const;
  void Check(const NodeLine& node);
  void CheckReadsBack(const NodeLine& node, std::string_view code, bool labelled) const;

  ByteSink& out_;
  const CodePage& codePage_;
  const CodeSpelling spelling_;
  const std::string_view joiner_;
  const std::string_view recordEnd_;
  const SegmentMatch match_;
  detail::KeyedStringSet topKeys_;
  std::string key_;
  std::vector<std::optional<std::string>> lastSibling_;  // for each level of the open path
  std::string code_;               // the code so far
  std::vector<std::size_t> ends_;  // where it ends after the node at each level of the open path
  std::string record_;             // the record being written
  std::function<void(const UnspellableNode&)> takeRefusal_;
};

}  // namespace pathtree::converter
