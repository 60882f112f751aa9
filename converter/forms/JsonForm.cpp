/*
 * Writes JSON a node at a time without holding the tree. firstChild_ is a stack with one entry for
 * each array still open, so its size gives both the indent and how much is left to close. Each
 * node first closes what lies deeper than itself, then writes its separator and strings, and
 * leaves its array open if children follow. Close ends only the outermost array, so CloseTo has to
 * have closed the deeper ones before it.
 */
#include "converter/forms/JsonForm.h"

#include "converter/forms/Escaping.h"

namespace pathtree::converter {

namespace {

// Every byte but the quote, the backslash and the control characters.
constexpr PlainBytes kJsonPlain = [] {
  PlainBytes plain{};
  for (int byte = 0x20; byte < 256; ++byte) plain[byte] = byte != '"' && byte != '\\';
  return plain;
}();

void EscapeJson(char c, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  switch (c) {
    case '"': out.append("\\\""); break;
    case '\\': out.append("\\\\"); break;
    case '\t': out.append("\\t"); break;
    case '\n': out.append("\\n"); break;
    case '\r': out.append("\\r"); break;
    default:
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
  }
}

}  // namespace

void AppendJsonString(std::string_view text, std::string& out) {
  out.push_back('"');
  AppendEscaped(text, out, kJsonPlain, EscapeJson);
  out.push_back('"');
}

// A later part starting at depth 2 gets three levels, all false.
JsonForm::JsonForm(ByteSink& out, const FormPart& part)
    : PartForm(part), out_(out), line_(out_.Text()),
      firstChild_(part.afterNodes ? part.startDepth + 1 : 1, !part.afterNodes) {}

void JsonForm::AppendConverted(std::string_view text, std::uint64_t node) {
  converted_.clear();
  if (!utf8_.Append(text, converted_)) throw UndecodableText(node, utf8_.Refusal());
  AppendJsonString(converted_, line_);
}

// Closes the objects of the open path below depth: each its children's array, then itself.
void JsonForm::CloseTo(std::size_t depth) {
  // With three levels open and depth 1, one is popped and its bracket indented by 4, like the
  // object it closes.
  while (firstChild_.size() > depth + 1) {
    firstChild_.pop_back();
    line_.push_back('\n');
    line_.append(2 * firstChild_.size(), ' ');
    line_.append("]}");
  }
}

// The array opens with the first node's text, and is dropped with it where that raises.
void JsonForm::Add(const NodeLine& node) {
  out_.AddNode([&] {
    if (Opening()) Open();
    AppendNode(node);
  });
}

void JsonForm::Open() { line_.push_back('['); }

void JsonForm::AppendNode(const NodeLine& node) {
  CloseTo(node.depth);
  // The separator goes before a node, since only its arrival shows that the previous one needs a
  // comma.
  line_.append(firstChild_.back() ? "\n" : ",\n");
  firstChild_.back() = false;
  line_.append(2 * (node.depth + 1), ' ');
  line_.append("{\"name\": ");
  AppendConverted(node.text, node.number);
  if (node.label) {
    line_.append(", \"label\": ");
    AppendConverted(*node.label, node.number);
  }
  if (node.hasChildren) {
    line_.append(", \"children\": [");
    firstChild_.push_back(true);
  } else {
    line_.push_back('}');
  }
}

void JsonForm::Close(const TreeSummary& whole) { line_.append(whole.nodes == 0 ? "]\n" : "\n]\n"); }

}  // namespace pathtree::converter
