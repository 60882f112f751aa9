// Cutting outline text into lines, as the loader does, and counting the line ends of a text that
// may be cut short: one table of cases read by both.
#include "outline/OutlineLineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace {

using namespace std::string_literals;

struct OutlineLineCase {
  std::string text;
  std::vector<std::string> lines;
  std::size_t lineEnds;
};

const OutlineLineCase kOutlineLineCases[] = {
    {"", {}, 0},
    {"a", {"a"}, 0},                        // a last line without an end is a line, with no end
    {"a\r\n", {"a"}, 1},
    {"a\n", {"a"}, 1},
    {"a\r", {"a"}, 1},                      // a lone CR ends a line too
    {"a\rb", {"a", "b"}, 1},
    {"a\r\rb", {"a", "", "b"}, 2},
    {"\n\n", {"", ""}, 2},
    {"a\r\n\tb", {"a", "\tb"}, 1},
    {"a\nb\0c\nd"s, {"a", "b"}, 1},         // a NUL ends the whole text
    {"\0a\n"s, {}, 0},
};

TEST(OutlineLineReader, CutsAndCountsEveryKindOfLineEnd) {
  for (const OutlineLineCase& row : kOutlineLineCases) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    std::vector<std::string> lines;
    OutlineLineReader cut(row.text);
    for (std::string_view line; cut.Next(line);) lines.emplace_back(line);
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(CountOutlineLineEnds(row.text), row.lineEnds);
  }
}

}  // namespace

}  // namespace pathtree
