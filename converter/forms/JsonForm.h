#pragma once
// The tree as JSON: an array of the top-level nodes, each node an object with its "name", its
// "label" where it has one, and its "children" where it has any, one node a line, indented by
// its depth.

#include "converter/forms/PartForm.h"
#include "converter/out/Output.h"
#include "converter/read/Utf8Text.h"

#include <string>
#include <vector>

namespace pathtree::converter {

// Writes JSON as RFC 8259 has it: texts converted to UTF-8, with the quote, the backslash and
// control characters escaped. Raises UndecodableText, with the node's number, for a text that
// does not decode in the locale's encoding.
class JsonForm : public PartForm {
public:
  // After the nodes of an earlier part, the array is open, and so are the objects down to the
  // part's first node, which comes after a comma.
  explicit JsonForm(ByteSink& out, const FormPart& part = {});

private:
  void Add(const NodeLine& node) override;
  void Open() override;
  void CloseTo(std::size_t depth) override;
  void Close(const TreeSummary& whole) override;
  void Flush() override { out_.Flush(); }
  void AppendConverted(std::string_view text, std::uint64_t node);  // as a JSON string, to line_
  void AppendNode(const NodeLine& node);

  GatheredText out_;
  Utf8Text utf8_;
  std::string& line_;  // out_'s text
  std::string converted_;
  // For each level of the open path that has children: none of them written yet.
  std::vector<bool> firstChild_;
};

// Appends text, which is UTF-8, to out as a JSON string with its quotes.
void AppendJsonString(std::string_view text, std::string& out);

}  // namespace pathtree::converter
