// The incremental builder gives what BuildOutline gives for the same list, errors included.
#include <pathtree/OutlineBuilder.h>

#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

namespace pathtree {

namespace {

std::string Written(const std::vector<std::string>& codes) {
  OutlineWriter writer;
  for (const std::string& code : codes) writer.Add(code);
  const auto stream = writer.Finish();
  EXPECT_EQ(stream->Position(), 0u);
  return stream->DataString();
}

TEST(OutlineWriter, GivesTheTextOfBuildOutlineForTheSameCodes) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {"", "  "},
      {"1-1", "1-2-1", "1-2-2-1", "1-2-2-2", "1-2-2-3", "1-3-1", "1-3-2-1", "1-3-2-2", "2", "3-1", "3-2"},
      {"1-2", "2-1", "1-3", "Ab-c", "aB-C", "-1", "1-2-1", "1-3", "1-2-2"},
  };
  for (const auto& codes : lists) EXPECT_EQ(Written(codes), BuildOutline(codes)->DataString());
}

std::string WrittenFromLines(const std::vector<std::string>& pieces, std::size_t& lines) {
  OutlineWriter writer;
  lines = 0;
  for (const std::string& piece : pieces) lines += writer.AddLines(piece);
  return writer.Finish()->DataString();
}

TEST(OutlineWriter, TakesLinesOfCodesAsEachLineGivenToAdd) {
  using namespace std::string_literals;
  // Each text is given whole, and in pieces that each end with a line end.
  const std::vector<std::vector<std::string>> texts = {
      {""},
      {"\n", "\r\n", "\n"},                             // empty lines add nothing
      {"1-1\n1-2\r\n", "1-2-1\n", "1-2-1-1"},            // a last line without an end
      {"1-1\r\r\n", "1-1\r2\n"},                        // a CR before CR LF, and one alone, are blanks
      {"1-\"a\nb\"\n", "1-c\n"},                        // a quote is no line of its own: LF ends it
      {"1-2\0-3\n1-2-4\n"s},                             // a NUL ends the code, not the line
      {"A-b\n", "a-B-c\n", "  a - b - d\n"},             // letter case and blanks, plain and not
      {std::string(5000, 'x') + "-1\n" + std::string(5000, 'x') + "-2\n", "1\n"},  // longer than a code kept
      {"1-2-3\n1-2\r\n1-2-3\n", "1-2-3-4\n"},
  };
  for (const auto& pieces : texts) {
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    const std::vector<std::string> lines = reference::LinesOf(whole);
    std::size_t count = 0;
    EXPECT_EQ(WrittenFromLines(pieces, count), BuildOutline(lines)->DataString()) << whole;
    EXPECT_EQ(count, lines.size()) << whole;
    EXPECT_EQ(WrittenFromLines({whole}, count), BuildOutline(lines)->DataString()) << whole;
  }
}

TEST(OutlineWriter, TakesRandomLinesAsEachLineGivenToAdd) {
  // Neighbouring lines begin alike, so that the shared start, the line ends and the bytes that
  // need the whole scan meet in every order.
  static const std::vector<std::string> kPieces = {"1", "2", "a", "A", "-", "-", ",", " ", "\"", "\r", "\n", "\r\n", "\t", "\xa1"};
  std::mt19937 random(11);
  auto pick = [&](std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random); };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::string line;
    for (std::size_t n = pick(40); n > 0; --n) {
      line.resize(pick(line.size() + 1));
      line += kPieces[pick(kPieces.size())];
      text += line;
    }
    const std::vector<std::string> lines = reference::LinesOf(text);
    std::size_t count = 0;
    ASSERT_EQ(WrittenFromLines({text}, count), BuildOutline(lines)->DataString()) << "round " << round;
    ASSERT_EQ(count, lines.size()) << "round " << round;
  }
}

TEST(OutlineWriter, CountsRootsAndTellsWhetherTwoListsShareOneAndWhenTheirTextsJoin) {
  struct Case {
    std::vector<std::string> first, second;
    std::size_t firstRoots, secondRoots;
    bool shared;
  };
  const Case cases[] = {
      {{"1-1", "2-1"}, {"3-1", "4"}, 2, 2, false},
      {{"1-1", "2-1"}, {"3-1", "1-2"}, 2, 2, true},      // a root of the first comes back in the second
      {{"Ab-1"}, {"aB-2"}, 1, 1, true},                 // letter case ignored
      {{"1-1"}, {"11-1", "\"1\"-2"}, 1, 2, true},      // the same root, quoted
      {{"Ab-1", "2", "aB-2", "ab"}, {"3"}, 2, 1, false},  // a root that comes back counts once
      {{}, {"1"}, 0, 1, false},
      {{"1"}, {"", "  "}, 1, 0, false},                 // codes of no segment have no root
  };
  for (const Case& c : cases) {
    OutlineWriter first;
    OutlineWriter second;
    for (const std::string& code : c.first) first.Add(code);
    for (const std::string& code : c.second) second.Add(code);
    EXPECT_EQ(first.Roots(), c.firstRoots) << c.first.size();
    EXPECT_EQ(second.Roots(), c.secondRoots) << c.second.front();
    ASSERT_EQ(first.SharesARootWith(second), c.shared) << c.second.front();
    if (c.shared) continue;
    std::vector<std::string> both = c.first;
    both.insert(both.end(), c.second.begin(), c.second.end());
    EXPECT_EQ(first.Finish()->DataString() + second.Finish()->DataString(), BuildOutline(both)->DataString());
  }
}

TEST(OutlineWriter, WritesTheLineEndAskedForWholeAndInPieces) {
  const std::vector<std::vector<std::string>> lists = {
      {"1-1", "1-2-1", "1-2-2-1", "1-2-2-2", "1-2-2-3", "1-3-1", "1-3-2-1", "1-3-2-2", "2", "3-1", "3-2"},
      {"1-2", "2-1", "1-3", "\"a\rb\"-c"},  // a group that comes back; a segment that holds a CR
  };
  for (const auto& codes : lists) {
    const std::string expected = reference::Build(codes, "\n");
    std::string text;
    for (const std::string& code : codes) text += code + "\n";
    OutlineWriter whole(kConversionMemoryBudget, LineEnd::Lf);
    whole.AddLines(text);
    EXPECT_EQ(whole.Size(), expected.size());
    EXPECT_EQ(whole.Finish()->DataString(), expected);
    OutlineWriter inPieces(kConversionMemoryBudget, LineEnd::Lf);
    for (const std::string& code : codes) inPieces.Add(code);
    std::string pieces;
    inPieces.FinishInPieces([&](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, expected);
  }
}

TEST(OutlineWriter, FailsPastABudgetOfItsOwn) {
  // About 1.5 MB of outline: within the library's limit, past this writer's.
  OutlineWriter writer(std::size_t{1} << 20);
  EXPECT_THROW(
      for (int i = 0; i < 100000; ++i) writer.Add("root-" + std::to_string(i) + "-x"), std::bad_alloc);
}

// A writer reset takes the budget it is given: past a smaller one it fails as a new writer of
// that budget does, and with room again it writes what a new writer writes.
TEST(OutlineWriter, TakesTheBudgetOfItsReset) {
  std::vector<std::string> codes;
  for (int i = 0; i < 100000; ++i) codes.push_back("root-" + std::to_string(i) + "-x");
  OutlineWriter writer;
  for (const std::string& code : codes) writer.Add(code);
  const std::string text = writer.Finish()->DataString();
  writer.Reset(std::size_t{1} << 20);
  EXPECT_THROW(for (const std::string& code : codes) writer.Add(code), std::bad_alloc);
  writer.Reset(kConversionMemoryBudget);
  for (const std::string& code : codes) writer.Add(code);
  EXPECT_EQ(writer.Finish()->DataString(), text);
  EXPECT_EQ(text, Written(codes));
}

TEST(OutlineWriter, FailsAsIfMemoryRanOutPastTheSizeLimit) {
  // Depth costs a tab per level on each line, so this one code asks for more than the limit.
  std::string code = "1";
  while (code.size() < 200000) code += "-1";
  OutlineWriter writer;
  EXPECT_THROW(writer.Add(code), std::bad_alloc);
}

}  // namespace

}  // namespace pathtree
