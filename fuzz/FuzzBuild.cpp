// BuildOutline over codes cut from the input at newlines: it agrees with the reference builder,
// every line ends with CR LF, and when no segment can disturb the lines, the text loads without
// failure into a tree that holds every code's whole path.
#include "tests/support/Reference.h"
#include "outline/OutlineBuilder.h"
#include "outline/OutlineLoader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    __builtin_printf("invariant broken: %s\n", what);
    std::abort();
  }
}

// A segment with a tab, CR or LF, or a leading blank, changes how its line reads back.
bool DisturbsLines(std::string_view segment) {
  return segment.find_first_of("\t\r\n") != std::string_view::npos || segment.starts_with(' ');
}

// Whether some chain of nodes below parent (below the top when parent is no node) spells the
// segments from index `at` on, letter case ignored.
bool HasPath(TTreeNode parent, const TTreeNodes& tree, const std::vector<std::string>& segments, std::size_t at) {
  if (at == segments.size()) return true;
  const int count = parent ? parent.Count() : tree.TopCount();
  for (int i = 0; i < count; ++i) {
    const TTreeNode child = parent ? parent.Item(i) : tree.TopItem(i);
    if (reference::EqualIgnoringCase(child.Text(), segments[at]) && HasPath(child, tree, segments, at + 1)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> codes;
  std::string code;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      codes.push_back(code);
      code.clear();
    } else {
      code += static_cast<char>(data[i]);
    }
  }
  codes.push_back(code);

  const auto stream = BuildOutline(codes);
  Check(stream->Position() == 0, "handed on at its start");
  const std::string text = stream->DataString();
  Check(text == reference::Build(codes), "agrees with the reference builder");
  Check(text.empty() || text.ends_with("\r\n"), "the last line ends with CR LF");

  bool undisturbed = true;
  SegmentList segments;
  std::vector<std::vector<std::string>> paths;
  for (const std::string& each : codes) {
    SplitPathCode(each, segments, LeadBytes());
    for (std::size_t i = 0; i < segments.Count(); ++i) undisturbed = undisturbed && !DisturbsLines(segments[i]);
    if (!segments.Empty()) paths.push_back(segments.ToVector());
  }
  if (!undisturbed) return 0;

  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  TTreeNodes tree;
  LoadOutline(tree, *stream);  // raises, and so fails the target, if any line is too deep
  Check(tree.Count() == lines, "one node per line");
  // Paths are searched with backtracking; keep that cheap on long inputs.
  if (tree.Count() > 2000) return 0;
  for (const std::vector<std::string>& path : paths) Check(HasPath(TTreeNode(), tree, path, 0), "every code's path is in the tree");
  return 0;
}
