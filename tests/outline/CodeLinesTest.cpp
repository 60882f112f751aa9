// Cutting a text of codes into lines: one table of line cases, read by the cutter in each of its
// forms, by the builder's line count and by the plain reading of the rule.
#include <pathtree/OutlineBuilder.h>
#include "outline/CodeLines.h"

#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace {

using namespace std::string_literals;

struct LineCase {
  std::string text;
  std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"", {}},
    {"a", {"a"}},                                 // a last line without an end is a line
    {"a\n", {"a"}},                               // and an end at the very end makes none after it
    {"a\r\n", {"a"}},
    {"\n", {""}},
    {"\n\n", {"", ""}},
    {"\r\n\r\n", {"", ""}},
    {"a\n\nb", {"a", "", "b"}},
    {"a\nb\r\nc", {"a", "b", "c"}},               // both ends in one text
    {"a\r", {"a\r"}},                             // a CR that no LF follows is a byte of its line
    {"\r", {"\r"}},
    {"a\rb\n", {"a\rb"}},
    {"a\r\r\n", {"a\r"}},                         // only the CR just before the LF is part of the end
    {"a\r\n\rb", {"a", "\rb"}},
    {"\n\r", {"", "\r"}},
    {"a\0b\nc"s, {"a\0b"s, "c"}},                 // a NUL ends a code, never a line
    {"\"a\nb\"\n", {"\"a", "b\""}},               // nor does a quote hide a line end
};

// The lines as FirstCodeLine cuts them, one after another.
std::vector<std::string> CutOneByOne(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const CodeLine line = FirstCodeLine(text);
    lines.emplace_back(line.code);
    text.remove_prefix(line.next);
  }
  return lines;
}

// The lines as CodeLineCutter gives them from the text in two pieces, cut at `at`.
std::vector<std::string> CutInPieces(std::string_view text, std::size_t at) {
  std::vector<std::string> lines;
  const auto take = [&](std::string_view line) { lines.emplace_back(line); };
  CodeLineCutter cutter;
  const std::string_view first = text.substr(0, at);
  cutter.Feed(first, take);
  // What is held back is the begun line: all after the last LF.
  EXPECT_EQ(cutter.PendingBytes(), first.size() - WholeCodeLines(first).size());
  cutter.Feed(text.substr(at), take);
  cutter.Finish(take);
  return lines;
}

// The lines as CodeLineCutter gives them from the text fed one byte at a time.
std::vector<std::string> CutByteByByte(std::string_view text) {
  std::vector<std::string> lines;
  const auto take = [&](std::string_view line) { lines.emplace_back(line); };
  CodeLineCutter cutter;
  for (std::size_t at = 0; at < text.size(); ++at) cutter.Feed(text.substr(at, 1), take);
  cutter.Finish(take);
  return lines;
}

TEST(CodeLines, CutsEachTextIntoTheSameLinesInEveryForm) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(reference::LinesOf(c.text), c.lines);
    EXPECT_EQ(CutOneByOne(c.text), c.lines);
    EXPECT_EQ(CountCodeLines(c.text), c.lines.size());
    for (std::size_t at = 0; at <= c.text.size(); ++at) EXPECT_EQ(CutInPieces(c.text, at), c.lines) << "cut at " << at;
    EXPECT_EQ(CutByteByByte(c.text), c.lines);
    // The whole lines of a piece end where a line ends, and what follows them is the rest.
    const std::string_view whole = WholeCodeLines(c.text);
    EXPECT_TRUE(whole.empty() || whole.back() == '\n');
    EXPECT_EQ(CutOneByOne(c.text.substr(whole.size())).size() + CountCodeLines(whole), c.lines.size());
    // The builder cuts them alike: each line is the code that Add would be given.
    OutlineWriter writer;
    EXPECT_EQ(writer.AddLines(c.text), c.lines.size());
    EXPECT_EQ(writer.Finish()->DataString(), BuildOutline(c.lines)->DataString());
  }
}

TEST(CodeLines, FindsALineEndOnlyAtLfOrCrLf) {
  struct EndCase {
    std::string_view text;
    std::size_t at;
    std::size_t length;  // of the line end there
  };
  const EndCase cases[] = {
      {"a\nb", 1, 1}, {"a\r\nb", 1, 2}, {"a\r\nb", 2, 1}, {"a\rb", 1, 0}, {"a\r", 1, 0}, {"ab", 0, 0},
  };
  for (const EndCase& c : cases) EXPECT_EQ(CodeLineEndAt(c.text, c.at), c.length) << testing::PrintToString(std::string(c.text)) << " at " << c.at;
  EXPECT_EQ(NextCodeLine("a\r\nb", 1), 3u);
  EXPECT_EQ(NextCodeLine("ab", 2), 2u);  // the end of the text
}

}  // namespace

}  // namespace pathtree
