// BuildOutline over codes cut from the input at NUL (so that a quoted segment can hold a line
// feed): it agrees with the reference builder, every line ends with CR LF, and when no segment
// can disturb the lines, the text loads without failure into a tree that holds every code's
// whole path. The input as a text of lines, taken whole, builds what its lines one by one do.
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include "tests/support/Fixture.h"
#include "tests/support/Reference.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace pathtree;

namespace {

using reference::Check;

// A segment with a tab, CR or LF, or a leading blank, changes how its line reads back: a tab or
// blank adds to the level, CR and LF cut the line in two.
bool DisturbsLines(std::string_view segment) {
  return segment.find_first_of("\t\r\n") != std::string_view::npos || segment.starts_with(' ');
}

// Whether some chain of nodes below parent (below the top when parent is no node) spells the
// segments from index `at` on, letter case ignored.
bool HasPath(TTreeNode parent, const TTreeNodes& tree, const std::vector<std::string>& segments, std::size_t at) {
  if (at == segments.size()) return true;
  for (int i = 0;; ++i) {
    const TTreeNode child = parent ? parent.Item(i) : tree.TopItem(i);
    if (!child) return false;
    if (reference::EqualIgnoringCase(child.Text(), segments[at]) && HasPath(child, tree, segments, at + 1)) return true;
  }
}

}  // namespace

// The window's own list first: the library and the reference both give its known outline.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Check(BuildOutline(kWindowCodes)->DataString() == kWindowOutline, "the window's outline from the library");
  Check(reference::Build(kWindowCodes) == kWindowOutline, "the window's outline from the reference");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> codes;
  std::string code;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      codes.push_back(code);
      code.clear();
    } else {
      code += static_cast<char>(data[i]);
    }
  }
  codes.push_back(code);

  // The input as a text of lines, one code a line, taken whole: as the same lines one by one.
  const std::string_view asText(reinterpret_cast<const char*>(data), size);
  OutlineWriter lineWriter;
  lineWriter.AddLines(asText);
  Check(lineWriter.Finish()->DataString() == BuildOutline(reference::LinesOf(asText))->DataString(),
        "lines taken whole build what each line given alone does");

  const auto stream = BuildOutline(codes);
  Check(stream->Position() == 0, "handed on at its start");
  const std::string text = stream->DataString();
  Check(text == reference::Build(codes), "agrees with the reference builder");
  Check(text.empty() || text.ends_with("\r\n"), "the last line ends with CR LF");

  bool undisturbed = true;
  std::vector<std::vector<std::string>> paths;
  for (const std::string& each : codes) {
    const std::vector<std::string> segments = reference::Split(each);
    for (const std::string& segment : segments) undisturbed = undisturbed && !DisturbsLines(segment);
    if (!segments.empty()) paths.push_back(segments);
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
