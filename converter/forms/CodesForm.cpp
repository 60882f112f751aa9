/*
 * Turns nodes that come in tree order into records of path codes. For each one, Node has it
 * compared with the nodes before it, cuts the running code back to where the parent's ends, adds
 * the node's own segment and writes the record after a look at how it reads back. Refusals go
 * through one place that either throws or hands them on and returns, so the state kept for each
 * level is brought up to date for refused nodes too.
 */
#include "converter/forms/CodesForm.h"

#include <pathtree/SegmentText.h>
#include "converter/convert/CodeDepth.h"
#include "converter/read/CsvRecords.h"

namespace pathtree::converter {

UnspellableNode::UnspellableNode(std::uint64_t node, const std::string& message, bool ofLabel)
    : std::runtime_error(message), node_(node), ofLabel_(ofLabel) {}

namespace {

std::string_view RecordEnd(const CodeSpelling& spelling) {
  // The length is given, as a view made from the literal alone would end before the NUL and be
  // empty.
  if (spelling.nulRecords) return std::string_view("\0", 1);
  return spelling.csv ? "\r\n" : "\n";
}

}  // namespace

// joiner_ may view the separator inside spelling_, so spelling_ has to be declared before it.
CodesForm::CodesForm(ByteSink& out, const CodePage& codePage, CodeSpelling spelling)
    : out_(out), codePage_(codePage), spelling_(std::move(spelling)),
      joiner_(spelling_.separator.empty() ? CodeJoiner(spelling_.labelSeparator) : std::string_view(spelling_.separator)),
      recordEnd_(RecordEnd(spelling_)), match_(spelling_.caseSensitive) {}

void CodesForm::Check(const NodeLine& node) {
  const auto shown = [&] { return "node \"" + Printable(node.text, codePage_) + "\""; };
  // Depth counts from 0, so a node at depth kMostCodeLevels would already be one level too many.
  if (node.depth >= kMostCodeLevels)
    Refuse(UnspellableNode(node.number, TooDeepText("node", Printable(node.text, codePage_), node.depth + 1)));
  std::string scratch;
  if (!SpellSegmentBetween(node.text, spelling_.separator, !node.hasChildren, codePage_, scratch))
    Refuse(UnspellableNode(node.number, shown() + " cannot stand in a path code"));
  // Forgets the siblings below this level: after nodes at depths 0, 1 and 0, a next one at depth 1
  // finds an empty entry and is not compared with another parent's child.
  lastSibling_.resize(node.depth + 1);
  bool merged = false;
  if (node.depth == 0) {
    merged = !topKeys_.insert(std::string(match_.Key(node.text, key_))).second;
  } else if (const auto& before = lastSibling_[node.depth]) {
    merged = match_.Equal(*before, node.text);
  }
  if (merged) Refuse(UnspellableNode(node.number, shown() + " would merge with an equal node before it in path codes"));
  lastSibling_[node.depth] = std::string(node.text);
}

void CodesForm::Refuse(const UnspellableNode& refused) const {
  if (!takeRefusal_) throw refused;
  takeRefusal_(refused);
}

std::string_view CodeJoiner(const std::optional<std::string>& labelSeparator) {
  if (!labelSeparator || labelSeparator->find('-') == std::string::npos) return "-";
  return labelSeparator->find(',') == std::string::npos ? "," : " ";
}

std::optional<std::string> LabelSeparatorMisplaced(std::string_view code, std::string_view record, bool labelled,
                                                   const std::optional<std::string>& labelSeparator,
                                                   const CodePage& codePage) {
  if (!labelSeparator) return std::nullopt;
  const std::size_t at = FindSeparator(record, *labelSeparator, codePage);
  // A labelled record needs its first separator right at the code's end, an unlabelled one none at
  // all: code "a-b" with separator "::" and label "x" gives "a-b::x", found at 3, the code's
  // length.
  if (at == (labelled ? code.size() : std::string_view::npos)) return std::nullopt;
  const std::string separator = "the label separator \"" + Printable(*labelSeparator, codePage) + "\"";
  const std::string shown = "code \"" + Printable(code, codePage) + "\"";
  // npos is greater than any length, so a separator that is not found gets the second message.
  if (at < code.size()) return shown + " holds " + separator;
  return shown + " ends in a character that takes the first byte of " + separator;
}

// Read back, a record is cut at the first label separator, which must stand where the code
// ends, and a line that ends in CR would lose it to the CR LF that ends it.
void CodesForm::CheckReadsBack(const NodeLine& node, std::string_view code, bool labelled) const {
  if (const std::optional<std::string> why =
          LabelSeparatorMisplaced(code, record_, labelled, spelling_.labelSeparator, codePage_))
    return Refuse(UnspellableNode(node.number, *why));
  if (spelling_.nulRecords || spelling_.csv || !record_.ends_with('\r')) return;
  const std::string what = labelled ? "label \"" + Printable(*node.label, codePage_)
                                    : "segment \"" + Printable(node.text, codePage_);
  Refuse(UnspellableNode(node.number, what + "\" cannot end a line of path codes (-z can carry it)", labelled));
}

void CodesForm::Node(const NodeLine& node) {
  Check(node);
  // Where "a-b" was the last code and "c" is b's sibling, ends_ holds 1 and 3: the code is cut to
  // "a" and grows to "a-c". A node may be at most one level deeper than the one before it, or its
  // parent's end is not there to read.
  code_.resize(node.depth == 0 ? 0 : ends_[node.depth - 1]);
  if (node.depth > 0) code_.append(joiner_);
  SpellSegmentBetween(node.text, spelling_.separator, !node.hasChildren, codePage_, code_);
  ends_.resize(node.depth);
  ends_.push_back(code_.size());
  record_.clear();
  if (spelling_.csv) {
    AppendCsvField(code_, record_);
    if (node.label) AppendCsvField(*node.label, record_.append(","));
  } else {
    record_.assign(code_);
  }
  const bool labelled = spelling_.labelSeparator && node.label;
  if (labelled) record_.append(*spelling_.labelSeparator).append(*node.label);
  // Has to come before the record end is added, as the check for a closing CR looks at the
  // record's last character.
  CheckReadsBack(node, code_, labelled);
  record_.append(recordEnd_);
  out_.Write(record_);
}

}  // namespace pathtree::converter
