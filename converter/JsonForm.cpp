#include "converter/JsonForm.h"

namespace pathtree::converter {

void AppendJsonString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Runs of bytes that stand as they are go in whole.
  const auto plain = [](char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; };
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && plain(text[run])) ++run;
    out.append(text.data(), run);
    text.remove_prefix(run);
    if (text.empty()) break;
    const char c = text.front();
    text.remove_prefix(1);
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      switch (c) {
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        default:
          out.append("\\u00");
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 15]);
      }
    }
  }
  out.push_back('"');
}

// Closes the objects of the open path below depth: each its children's array, then itself.
void JsonForm::CloseTo(std::size_t depth) {
  // Going from depth 2 to 0 shrinks firstChild_ from 3 to 1, writing "]}" at indents 4 and 2.
  while (firstChild_.size() > depth + 1) {
    firstChild_.pop_back();
    line_.push_back('\n');
    line_.append(2 * firstChild_.size(), ' ');
    line_.append("]}");
  }
}

void JsonForm::Node(const NodeLine& node) {
  line_.clear();
  if (!started_) line_.push_back('[');
  started_ = true;
  CloseTo(node.depth);
  line_.append(firstChild_.back() ? "\n" : ",\n");
  firstChild_.back() = false;
  line_.append(2 * (node.depth + 1), ' ');
  line_.append("{\"name\": ");
  converted_.clear();
  if (!utf8_.Append(node.text, converted_)) throw UndecodableText(node.number, utf8_.Encoding());
  AppendJsonString(converted_, line_);
  // A node's "label" goes here, after its name, where its line gives one.
  if (node.hasChildren) {
    line_.append(", \"children\": [");
    firstChild_.push_back(true);
  } else {
    line_.push_back('}');
  }
  out_.Write(line_);
}

void JsonForm::End() {
  if (!started_) return out_.Write("[]\n");
  line_.clear();
  CloseTo(0);
  line_.append("\n]\n");
  out_.Write(line_);
}

}  // namespace pathtree::converter
