// Reading the input files: lines of codes across chunks and files, and outline text read whole.
#include "converter/read/Input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

using namespace std::string_literals;

class InputFilesTest : public ::testing::Test {
protected:
  std::string File(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_ = [] {
    auto dir = std::filesystem::temp_directory_path() / ("pathtree-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }();
};

// Every line the reading gives, as "file:number:text", and which way it came: "run" for a line
// of a run handed on whole, "line" for one handed on alone.
struct SeenLines {
  std::vector<std::string> lines;
  std::vector<std::string> ways;

  void Add(const std::string& file, std::size_t number, std::string_view text, const char* way) {
    lines.push_back(std::filesystem::path(file).filename().string() + ":" + std::to_string(number) + ":" + std::string(text));
    ways.push_back(way);
  }
};

SeenLines Read(const std::vector<std::string>& files, bool crAlone = false) {
  SeenLines seen;
  InputFiles input(files);
  if (crAlone) input.HandOnLinesWithCrAlone();
  input.ForEachLine(
      [&](std::string_view run, const std::string& file, std::size_t number) {
        std::size_t count = 0;
        CodeLineCutter cutter;
        auto take = [&](std::string_view line) { seen.Add(file, number + count++, line, "run"); };
        cutter.Feed(run, take);
        EXPECT_FALSE(cutter.Pending()) << "a run of whole lines";
        return count;
      },
      [&](std::string_view line, const std::string& file, std::size_t number) { seen.Add(file, number, line, "line"); },
      {});
  return seen;
}

TEST_F(InputFilesTest, GivesTheLinesOfEveryFileInTurnNumberedPerFile) {
  const SeenLines seen = Read({File("a", "1-1\r\n1-2"), File("b", "2\n\"3\"\n4\n")});
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"a:1:1-1", "a:2:1-2", "b:1:2", "b:2:\"3\"", "b:3:4"}));
}

// Where a CR can be the second byte of a character, a line that holds one is handed on alone; a
// CR before the LF that ends a line is no part of it.
TEST_F(InputFilesTest, HandsOnLinesWithACrAloneWhereAskedTo) {
  const std::string crInside = File("inside", "1-\x81\r2\n3\n");
  const std::string crLf = File("crlf", "1-\x81\r\n3\r\n");
  EXPECT_EQ(Read({crInside}).ways, (std::vector<std::string>{"run", "run"}));
  EXPECT_EQ(Read({crInside}, true).ways, (std::vector<std::string>{"line", "line"}));
  EXPECT_EQ(Read({crInside}, true).lines, (std::vector<std::string>{"inside:1:1-\x81\r2", "inside:2:3"}));
  EXPECT_EQ(Read({crLf}, true).ways, (std::vector<std::string>{"run", "run"}));
}

TEST_F(InputFilesTest, RefusesALineLongerThanTheReadingHolds) {
  const std::string longLine = File("long", "1\n2\n" + std::string(kMaxLineBytes + 1, 'x') + "\n");
  for (const std::string& path : {longLine, std::string("/dev/zero")}) {
    try {
      Read({path});
      ADD_FAILURE() << "no error for " << path;
    } catch (const InputOverBudget& error) {
      EXPECT_EQ(error.File(), path);
      EXPECT_EQ(error.Line(), path == longLine ? 3u : 1u);
      EXPECT_STREQ(error.what(), "line longer than 16 MiB");
    }
  }
  EXPECT_EQ(Read({File("fits", std::string(kMaxLineBytes, 'x'))}).lines.size(), 1u);
}

TEST_F(InputFilesTest, HandsOnEveryLineThatHoldsAQuoteAloneWhereverTheChunksOfTheFileEnd) {
  // For each chunk size that the reading could use, a file whose one quoted line crosses that
  // size with its quotes before it, and no other quote: where the line spans two chunks, the
  // second holds no quote of its own.
  for (std::size_t chunk = 4096; chunk <= (std::size_t{1} << 20); chunk *= 2) {
    std::string bytes(chunk - 4, '1');
    bytes += "\n\"a\"-" + std::string(100, 'b') + "\n";
    for (int i = 0; i < 150000; ++i) bytes += "1-" + std::to_string(i) + "\n";
    const SeenLines seen = Read({File("a", bytes)});
    ASSERT_EQ(seen.lines.size(), 150002u) << "chunk " << chunk;
    EXPECT_EQ(seen.lines[1], "a:2:\"a\"-" + std::string(100, 'b')) << "chunk " << chunk;
    EXPECT_EQ(seen.ways[1], "line") << "chunk " << chunk;
    EXPECT_EQ(seen.lines.back(), "a:150002:1-149999") << "chunk " << chunk;
    // Runs carry the lines of chunks with no quote.
    EXPECT_EQ(seen.ways.back(), "run") << "chunk " << chunk;
  }
}

TEST_F(InputFilesTest, GivesEveryLineOnceInOrderAcrossChunksAndFiles) {
  // Lines of every length around the chunk sizes, some quoted, some ended by CR LF, the last
  // one of a file without an end.
  std::mt19937 random(3);
  std::vector<std::string> expected;
  std::vector<std::string> files;
  for (const char* name : {"a", "b"}) {
    std::string bytes;
    std::size_t number = 0;
    while (bytes.size() < (3u << 20)) {
      const bool longLine = std::uniform_int_distribution<int>(0, 49)(random) == 0;
      std::string line(longLine ? 70000 : std::uniform_int_distribution<std::size_t>(0, 30)(random), 'x');
      line += std::to_string(number);
      if (number % 97 == 0) line += "\"q\"";
      expected.push_back(std::string(name) + ":" + std::to_string(++number) + ":" + line);
      bytes += line + (number % 5 == 0 ? "\r\n" : "\n");
    }
    bytes += "last";
    expected.push_back(std::string(name) + ":" + std::to_string(++number) + ":last");
    files.push_back(File(name, bytes));
  }
  EXPECT_EQ(Read(files).lines, expected);
}

TEST_F(InputFilesTest, ReadsAPartOfAFileAsIfItWereTheFile) {
  const std::string a = File("a", "1-1\n1-2\n2-1\r\n2-2\n3");
  const auto read = [&](ByteRange range) {
    std::vector<std::string> lines;
    const std::size_t count = InputFiles(a, range).ForEachLine(
        [&](std::string_view run, const std::string&, std::size_t) {
          std::size_t n = 0;
          CodeLineCutter cutter;
          cutter.Feed(run, [&](std::string_view line) { lines.emplace_back(line), ++n; });
          return n;
        },
        [&](std::string_view line, const std::string&, std::size_t number) {
          lines.push_back(std::to_string(number) + ":" + std::string(line));
        },
        {});
    EXPECT_EQ(count, lines.size());
    return lines;
  };
  EXPECT_EQ(read({0, 8}), (std::vector<std::string>{"1-1", "1-2"}));
  EXPECT_EQ(read({8, 22}), (std::vector<std::string>{"2-1", "2-2", "3:3"}));  // the last line has no end
}

TEST_F(InputFilesTest, CutsALargeFileBetweenTwoRootsNearItsMiddle) {
  std::string twoRoots;
  while (twoRoots.size() < 100000) twoRoots += "a-1-2\n";
  const std::size_t secondRoot = twoRoots.size() + 6000;
  while (twoRoots.size() < secondRoot) twoRoots += "a-1-3\n";
  const std::size_t split = twoRoots.size();
  while (twoRoots.size() < 200000) twoRoots += "b-1\n";
  EXPECT_EQ(FindSplitsBetweenRoots(File("two", twoRoots), twoRoots.size(), 2), std::vector<std::size_t>{split});

  // A root ends at a blank as at a separator; at a quote too, so that a quoted root differs.
  std::string quoted;
  while (quoted.size() < 80000) quoted += "x y\nx-1\n";
  const std::size_t quotedRoot = quoted.size();
  quoted += "\"x\"-2\n";
  EXPECT_EQ(FindSplitsBetweenRoots(File("quoted", quoted), quoted.size(), 2), std::vector<std::size_t>{quotedRoot});

  std::string oneRoot;
  while (oneRoot.size() < 200000) oneRoot += "a-" + std::to_string(oneRoot.size()) + "\n";
  EXPECT_TRUE(FindSplitsBetweenRoots(File("one", oneRoot), oneRoot.size(), 2).empty());
  EXPECT_TRUE(FindSplitsBetweenRoots((dir_ / "missing").string(), 1000, 2).empty());
}

TEST_F(InputFilesTest, CutsALargeFileIntoPartsAtTheFirstNewRootPastEachShare) {
  // Roots a, b, c, d of 25000 bytes each: a file in four parts is cut where b, c and d begin.
  std::string four;
  std::vector<std::size_t> rootStarts;
  for (const char root : {'a', 'b', 'c', 'd'}) {
    rootStarts.push_back(four.size());
    while (four.size() < rootStarts.back() + 25000) four += std::string(1, root) + "-1\n";
  }
  const std::string path = File("four", four);
  struct Case {
    std::size_t parts;
    std::vector<std::size_t> splits;
  };
  const std::vector<Case> cases = {
      {1, {}},
      // The share ends on c's first line, which the search takes for a line cut off: d begins the
      // first new root it sees.
      {2, {rootStarts[3]}},
      {3, {rootStarts[2], rootStarts[3]}},
      {4, {rootStarts[2], rootStarts[3]}},  // each share ends on a root's first line
      {5, {rootStarts[1], rootStarts[2], rootStarts[3]}},
      {40, {rootStarts[1], rootStarts[2], rootStarts[3]}},  // no cut twice, none out of order
  };
  for (const Case& c : cases) EXPECT_EQ(FindSplitsBetweenRoots(path, four.size(), c.parts), c.splits) << c.parts;

  // A root that runs on for more than the search's window past a share's end is searched past.
  std::string longRoot;
  while (longRoot.size() < 200000) longRoot += "a-1\n";
  while (longRoot.size() < 2700000) longRoot += "b-" + std::to_string(longRoot.size()) + "\n";
  const std::size_t afterLongRoot = longRoot.size();
  while (longRoot.size() < 3000000) longRoot += "c-1\n";
  EXPECT_EQ(FindSplitsBetweenRoots(File("long", longRoot), longRoot.size(), 2), std::vector<std::size_t>{afterLongRoot});

  std::string oneRoot;
  while (oneRoot.size() < 200000) oneRoot += "a-" + std::to_string(oneRoot.size()) + "\n";
  EXPECT_EQ(FindSplitsBetweenRoots(File("one", oneRoot), oneRoot.size(), 8), std::vector<std::size_t>{});
  EXPECT_EQ(FindSplitsBetweenRoots((dir_ / "missing").string(), 1000, 8), std::vector<std::size_t>{});
}

TEST_F(InputFilesTest, FindsWhereRootsChangeWithoutReadingEveryLine) {
  // Roots that differ only past the first few kilobytes of their lines are told apart.
  const std::string longRoot(6000, 'a');
  std::string longRoots;
  while (longRoots.size() < 130000) longRoots += longRoot + "-1\n";
  const std::size_t longerRoot = longRoots.size();
  while (longRoots.size() < 200000) longRoots += longRoot + "b-1\n";
  EXPECT_EQ(FindSplitsBetweenRoots(File("long", longRoots), longRoots.size(), 2), std::vector<std::size_t>{longerRoot});

  // A root's last line without an end, however long, is no other root.
  std::string unended;
  while (unended.size() < 100000) unended += "a-1\n";
  unended += "a-" + std::string(50000, '2');
  EXPECT_EQ(FindSplitsBetweenRoots(File("unended", unended), unended.size(), 2), std::vector<std::size_t>{});

  // Where a root comes back, the cut found is still between lines of two roots.
  std::string comesBack;
  while (comesBack.size() < 120000) comesBack += "a-1\n";
  comesBack += "b-1\n";
  while (comesBack.size() < 150000) comesBack += "a-2\n";
  while (comesBack.size() < 200000) comesBack += "c-1\n";
  const std::vector<std::size_t> splits = FindSplitsBetweenRoots(File("back", comesBack), comesBack.size(), 2);
  ASSERT_EQ(splits.size(), 1u);
  const std::size_t before = comesBack.rfind('\n', splits[0] - 2) + 1;
  EXPECT_NE(RootBytesOf(std::string_view(comesBack).substr(splits[0], 1)),
            RootBytesOf(std::string_view(comesBack).substr(before, 1)));
}

TEST_F(InputFilesTest, ReadsOutlineTextWholeWithNoLineRunningIntoTheNextFile) {
  const std::string a = File("a", "A\r\n\tB");           // last line without an end
  const std::string b = File("b", "C\rD\r");             // ends in a lone CR
  const std::string c = File("c", "\nE\0F\n"s);          // an LF first; a NUL ends this file's text
  const std::string d = File("d", "G\n");
  std::string text;
  const auto files = InputFiles({a, b, c, d}).ReadAll(text, {}, 1000);
  EXPECT_EQ(text, "A\r\n\tB\nC\rD\r\n\nE\nG\n");
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].lines, 2u);
  EXPECT_EQ(files[1].lines, 2u);
  EXPECT_EQ(files[2].lines, 2u);
  EXPECT_EQ(files[3].lines, 1u);
}

// Reading stops at the NUL that ends the text, so that an endless source of NULs ends at once.
TEST_F(InputFilesTest, ReadsOutlineTextOnlyUpToTheFirstNul) {
  std::string text;
  const auto files = InputFiles({"/dev/zero", File("a", "A\n")}).ReadAll(text, {}, 1000);
  EXPECT_EQ(text, "A\n");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].lines, 0u);
}

TEST_F(InputFilesTest, RefusesOutlineTextPastItsBudgetAtTheLineBeingRead) {
  const std::string a = File("a", "A\n\tB\n");
  const std::string b = File("b", "C\n" + std::string(200, 'x') + "\n");
  std::string text;
  try {
    InputFiles({a, b}).ReadAll(text, {}, 100);
    FAIL() << "no error";
  } catch (const InputOverBudget& error) {
    EXPECT_EQ(error.File(), b);
    EXPECT_EQ(error.Line(), 1u);  // the file's chunk is taken whole, from its first line
    EXPECT_STREQ(error.what(), "out of memory");
  }
  EXPECT_LE(text.capacity(), 100u);
  text.clear();
  text.shrink_to_fit();
  EXPECT_EQ(InputFiles({a, b}).ReadAll(text, {}, 300).size(), 2u);
}

TEST_F(InputFilesTest, AMissingFileIsAnErrorNamingIt) {
  const std::string missing = (dir_ / "missing").string();
  try {
    InputFiles({missing}).ForEachLine([](std::string_view, const std::string&, std::size_t) { return std::size_t{0}; },
                                      [](std::string_view, const std::string&, std::size_t) {}, {});
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.File(), missing);
    EXPECT_STREQ(error.what(), "No such file or directory");
  }
}

TEST_F(InputFilesTest, ReportsProgressInBytesAgainstTheTotal) {
  const std::string a = File("a", std::string(3000000, '\n'));
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  InputFiles({a}).ForEachLine([](std::string_view run, const std::string&, std::size_t) { return run.size(); },
                              [](std::string_view, const std::string&, std::size_t) {},
                              [&](std::size_t done, std::size_t total) { reports.emplace_back(done, total); });
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back(), std::make_pair(std::size_t{3000000}, std::size_t{3000000}));
}

}  // namespace

}  // namespace pathtree::converter
