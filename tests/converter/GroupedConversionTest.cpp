// The grouped path of --merge and --sorted against the tree path on random lists under the real
// locales: the same bytes written and the same refusal, for every form, whether the grouped path
// builds the list itself or falls back.
#include "converter/convert/GroupedConversion.h"

#include "converter/forms/FormTable.h"
#include <pathtree/ThreadCount.h>
#include "outline/SiblingOrder.h"
#include "tests/support/GeneratedLocales.h"

#include <pathtree/ThreadCount.h>
#include "converter/out/WritingAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>
#include <unistd.h>
#include <vector>

namespace pathtree::converter {

namespace {

// A named file of the given bytes, removed with the object.
class ListFile {
public:
  explicit ListFile(const std::string& bytes) {
    char name[] = "/tmp/pathtree-grouped-XXXXXX";
    const int fd = ::mkstemp(name);
    path_ = name;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  ~ListFile() { ::unlink(path_.c_str()); }
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// What a run wrote, and what it raised: the class and the message.
struct Outcome {
  std::string out;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "out \"" << outcome.out << "\", error \"" << outcome.error << "\"";
}

std::string ErrorOf(const std::exception& error) { return std::string(typeid(error).name()) + ": " + error.what(); }

// With grouped, by the grouped path, a sorted list read in parts of about sortedPartBytes, a
// group's text given each time givenFrom bytes of it are final.
Outcome Convert(const Options& options, bool grouped, std::size_t sortedPartBytes = kSortedPartBytes,
                std::size_t givenFrom = kGivenFromBytes) {
  Outcome outcome;
  StringSink sink;
  const CodePage codePage = CodePage::Current();
  const FormSetting setting{options, -1, false, codePage};
  const FormMaker makeForm = [&](ByteSink& out) { return RowOf(options.form).make(out, {}, setting); };
  try {
    const TreeConversion byTree = [&](ByteSink& out) { ConvertListByTree(options, out, makeForm, {}, {}); };
    if (!grouped || !ConvertGrouped(options, sink, makeForm, {}, byTree, sortedPartBytes, givenFrom)) byTree(sink);
  } catch (const std::exception& error) {
    outcome.error = ErrorOf(error);
  }
  outcome.out = sink.text;
  return outcome;
}

// As Convert, but written to a regular file, whose writing can be taken back, with threads or
// (with one thread) without: so a sorted file under one root is read in parts cut inside it
// where threads can be had, and as one without them.
Outcome ConvertToFile(const Options& options, std::size_t threads, std::size_t sortedPartBytes,
                      std::size_t givenFrom = kGivenFromBytes) {
  SetThreadCount(threads);
  const ListFile file("");
  const int fd = ::open(file.Path().c_str(), O_RDWR);
  Outcome outcome;
  {
    FdSink sink(fd);
    const CodePage codePage = CodePage::Current();
    const FormSetting setting{options, -1, false, codePage};
    const FormMaker makeForm = [&](ByteSink& out) { return RowOf(options.form).make(out, {}, setting); };
    const std::optional<TakeBackMark> mark = TakeBackMark::Of(fd);
    EXPECT_TRUE(mark.has_value());
    const AheadTarget ahead{*mark, sink};
    try {
      const TreeConversion byTree = [&](ByteSink& out) { ConvertListByTree(options, out, makeForm, {}, {}); };
      if (!ConvertGrouped(options, sink, makeForm, {}, byTree, sortedPartBytes, givenFrom, &ahead)) byTree(sink);
      sink.Flush();
    } catch (const std::exception& error) {
      outcome.error = ErrorOf(error);
    }
  }
  SetThreadCount(0);
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) outcome.out.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return outcome;
}

// A list of a few roots and branches, in any order or sorted so that its groups stand together,
// at times with a node of many children or an empty root, with hostile bytes in some segments: quotes, blanks, a lone CR, a NUL, bytes that are no UTF-8,
// double-byte lead bytes before a separator, a CR or a quote, letters that differ only in case.
std::string RandomList(std::mt19937& random) {
  // The empty root is that of a code that begins with a separator.
  // Sorted by bytes, a root or segment that another extends with a byte before the hyphen comes
  // back after it: a, a+b, a-x.
  static const std::vector<std::string> roots = {"a", "A", "b", "1", "\x81", "\xc3\xa9", "\xc3\x89", "", "a+b", "A(", "1+"};
  static const std::vector<std::string> plain = {"1", "2", "x", "X", "10", "\xc3\xa9", "\xc3\x89", "x+1", "X(", "1'"};
  static const std::vector<std::string> hostile = {
      "\" q\"", "\"\r\"", " y", "p q", "\x81", "\xa4\r", "\x81\"", "\xff", "\r", std::string(1, '\0'), ",", "\"\"",
      "\xa4-", "\x95"};
  std::vector<std::string> lines;
  for (int i = static_cast<int>(random() % 14); i > 0; --i) {
    std::string line = roots[random() % (random() % 4 == 0 ? roots.size() : 3)];
    for (int depth = static_cast<int>(random() % 4); depth > 0; --depth) {
      line += random() % 6 == 0 ? "," : "-";
      line += random() % 8 == 0 ? hostile[random() % hostile.size()] : plain[random() % (random() % 3 == 0 ? plain.size() : 3)];
    }
    lines.push_back(line);
  }
  // A node of many children, which are looked up by hash, some of them coming back.
  if (random() % 6 == 0) {
    const int wide = 14 + static_cast<int>(random() % 30);
    for (int child = 0; child < wide; ++child) lines.push_back("w-c" + std::to_string(child));
    for (int back = static_cast<int>(random() % 3); back > 0; --back)
      lines.push_back((random() % 2 ? "w-C" : "W-c") + std::to_string(random() % (wide + 2)) + "-z");
  }
  if (random() % 2 == 0) std::sort(lines.begin(), lines.end());
  // Sorted, the codes of the empty root come first: one after the others comes back.
  if (random() % 6 == 0) lines.push_back("-" + plain[random() % plain.size()]);
  std::string text;
  for (const std::string& line : lines) text += line + (random() % 10 == 0 ? "\r\n" : "\n");
  return text;
}

class GroupedAgainstTree : public ::testing::TestWithParam<const char*> {};

// Under the sanitizers a round costs some twenty times as much, most of it in starting threads;
// a fifth of the rounds still reaches every kind of list and every cut, which is what they watch.
#if PATHTREE_SANITIZED
constexpr int kRandomRounds = 300;
#else
constexpr int kRandomRounds = 1500;
#endif

TEST_P(GroupedAgainstTree, WritesAndRefusesExactlyWhatTheTreePathDoes) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  const std::vector<std::vector<std::string>> modes = {{"--merge"}, {"--sorted"}, {"--merge", "--sorted"}};
  // Every form but --codes, which the grouped path leaves to the tree path.
  std::vector<std::string> forms;
  for (const FormRow& row : FormTable())
    if (row.form != OutputForm::Codes) forms.push_back("--" + std::string(row.name));
  std::mt19937 random(18);
  for (int round = 0; round < kRandomRounds; ++round) {
    const std::string list = RandomList(random);
    const ListFile file(list);
    for (const std::vector<std::string>& mode : modes) {
      for (const std::string& form : forms) {
        std::vector<std::string> arguments = mode;
        arguments.push_back(form);
        if (random() % 8 == 0) arguments.push_back("-L" + std::to_string(1 + random() % 2));
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        arguments.push_back(file.Path());
        const Options options = ParseOptions(arguments);
        const Outcome byTree = Convert(options, false);
        ASSERT_EQ(Convert(options, true), byTree) << shown << "on \"" << list << "\"";
        // Cut into parts of a few lines, wherever a line begins a group: in a few rounds, as
        // each starts the threads.
        if (mode.back() != "--sorted" || random() % 4 != 0) continue;
        const std::size_t partBytes = 1 + random() % 24;
        ASSERT_EQ(Convert(options, true, partBytes), byTree) << shown << "in parts of " << partBytes << " on \"" << list << "\"";
        // Written to a file, where the parts may be cut inside a root, and taken back.
        ASSERT_EQ(ConvertToFile(options, 4, partBytes), ConvertToFile(options, 1, partBytes))
            << shown << "to a file in parts of " << partBytes << " on \"" << list << "\"";
      }
    }
  }
}

// Lists large enough to be merged in two parts: roots that stand apart, a root or a branch of
// the first half that comes back in the second, and a line longer than a part holds.
TEST(GroupedAgainstTree, MergesALargeFileInPartsOnlyWhereThePartsShareNoRoot) {
  std::string apart;
  for (int root = 0; root < 5000; ++root)
    for (int child = 0; child < 100; ++child) apart += "r" + std::to_string(root) + "-" + std::to_string(child) + "-x\n";
  ASSERT_GT(apart.size(), std::size_t{4} << 20);
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"roots apart", apart},
      {"a root comes back", apart + "R1-y\n"},
      {"a branch comes back", apart + "r4999-5-y\n"},
      {"a segment no outline line carries", apart + "r4999-\" y\"\n"},
      {"a line longer than a part holds", apart + "r4999-" + std::string(std::size_t{3} << 19, 'y') + "\n"},
  };
  for (const auto& [name, list] : lists) {
    const ListFile file(list);
    for (const char* form : {"--lf", "--tree"}) {
      const Options options = ParseOptions({"--merge", form, file.Path()});
      ASSERT_EQ(Convert(options, true), Convert(options, false)) << name << " " << form;
    }
  }
}

// Sorted lists cut into many parts, read side by side: where each part is a few roots' groups
// (with blank lines between them), a
// root of an earlier part comes back (after the first group of a part, or as its first), a root
// spelled in another case stands on both sides of a cut, or a part fails and is read again from
// its start with the rest (a segment no outline line carries, a branch that comes back).
TEST(GroupedAgainstTree, ReadsASortedFileInPartsAsWhole) {
  std::string apart;
  std::string blanks;  // the same, with blank lines between the groups and within them
  for (int root = 0; root < 400; ++root) {
    for (int child = 0; child < 20; ++child) {
      const std::string line = "r" + std::to_string(root) + "-" + std::to_string(child) + "-x\n";
      apart += line;
      blanks += (child % 7 == 0 ? "\n" : "") + line;
    }
  }
  const std::size_t middle = apart.find("r200-0-x\n");
  const std::string before = apart.substr(0, middle);
  const std::string after = apart.substr(middle);
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"roots apart", apart},
      {"blank lines", blanks},
      {"a root comes back after a part's first group", apart + "r5-y\n"},
      {"a root comes back as a part's first", apart + "z-1\n" + std::string(3000, 'q') + "\nr7-1\n"},
      {"a root in two spellings", "r1-a\nR1-b\n" + apart + "R399-a\nr399-b\n"},
      {"an empty root comes back", "-a\n" + apart + "-b\n"},
      {"an empty root comes back as a part's first", "-a\n" + apart + std::string(3000, 'q') + "\n-b\n"},
      {"a segment no outline line carries", apart + "r400-\" y\"\n" + apart.substr(0, 200)},
      {"a branch comes back", apart + "r401-a\nr401-b\nr401-a-c\n"},
      {"CR LF line ends", "s-1\r\ns-2\r\nt-1\r\n" + apart + "s-3\r\n"},
      // Among the many small groups that one writer makes at once: a root alone that comes
      // back after the next, a root that comes back, roots out of order, a branch that comes
      // back, a root in two spellings, blank lines and CR LF.
      {"a root alone among many", before + "r2\nr2+1-a\nr2-x\n" + after},
      {"a root comes back among many", before + "r5-y\n" + after},
      {"roots out of order among many", before + "b-1\na-1\n" + after},
      {"a branch comes back among many", before + "r2001-a\nr2001-b\nr2001-a-c\n" + after},
      {"a root in two spellings among many", before + "r2001-a\nR2001-b\n\n\nr2001-c\r\n" + after},
  };
  for (const auto& [name, list] : lists) {
    const ListFile file(list);
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--sorted"}, {"--merge", "--sorted"}}) {
      for (const char* form : {"--lf", "--tree"}) {
        std::vector<std::string> arguments = mode;
        arguments.insert(arguments.end(), {form, file.Path()});
        const Options options = ParseOptions(arguments);
        const Outcome whole = Convert(options, false);
        for (const std::size_t partBytes : {std::size_t{100}, std::size_t{5000}, kSortedPartBytes})
          ASSERT_EQ(Convert(options, true, partBytes), whole) << name << " " << mode.size() << " " << form << " " << partBytes;
      }
    }
  }
}

// What a --sorted reading that gives a group's text as it grows wrote, against the tree path's
// outcome: the same, or, where a line is refused, the same refusal after all the tree path
// wrote and what was given of the group before it.
void ExpectTreePaths(const Outcome& grouped, const Outcome& byTree, const std::string& shown) {
  ASSERT_EQ(grouped.error, byTree.error) << shown;
  if (byTree.error.empty()) ASSERT_EQ(grouped.out, byTree.out) << shown;
  else ASSERT_TRUE(grouped.out.starts_with(byTree.out)) << shown << ": " << grouped.out;
}

// A --sorted group's text given as it grows, down to a line at a time, and the reading going on
// from the branches left open, with or without merging, also where a list sorted by its bytes
// goes back to a sibling it left.
TEST_P(GroupedAgainstTree, GivesASortedGroupsTextAsItGrows) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  std::mt19937 random(29);
  for (int round = 0; round < kRandomRounds / 3; ++round) {
    const std::string list = RandomList(random);
    const ListFile file(list);
    for (const char* merge : {"--sorted", "--merge"}) {
      for (const char* form : {"--lf", "--tree"}) {
        const Options options = ParseOptions({"--sorted", merge, form, file.Path()});
        const std::size_t givenFrom = 1 + random() % 24;
        const std::size_t partBytes = random() % 3 == 0 ? 1 + random() % 24 : kSortedPartBytes;
        ExpectTreePaths(Convert(options, true, partBytes, givenFrom), Convert(options, false),
                        std::string(merge) + " " + form + " given from " + std::to_string(givenFrom) + " in parts of " +
                            std::to_string(partBytes) + " on \"" + list + "\"");
      }
    }
  }
}

// Lists past the size at which a group's text is given: one root with more text than that;
// lib, lib.so and lib/x (in the window's reading lib, lib+so, lib-x, sorted by bytes) under one
// root, with a piece given after each line in turn, and before more lines than the group built
// apart for them holds; and many roots of which one comes back at
// the end, in order of their folded keys and out of it. Each is the tree path's, refusals too.
TEST(GroupedAgainstTree, SortedListsLargerThanAGroupsPieceAreTheTreePaths) {
  std::string oneRoot;
  for (int child = 0; oneRoot.size() < 3 * kGivenFromBytes; ++child)
    oneRoot += "u-d" + std::to_string(child / 100) + "-f" + std::to_string(child) + "\n";
  std::string roots;
  for (int root = 0; root < 20000; ++root) roots += "r" + std::to_string(100000 + root) + "-x\n";
  const std::string lib = "u-a-1\nu-b\nu-lib\nu-lib+so\nu-lib+so-1\nu-lib-x\nu-lib-y-1\nu-lib-y+z\nu-m\n";
  struct Case {
    std::string name;
    std::string list;
    std::vector<std::size_t> givenFrom;
  };
  std::vector<std::size_t> everyLine;
  for (std::size_t bytes = 1; bytes < 80; bytes += 3) everyLine.push_back(bytes);
  const std::vector<Case> cases = {
      {"one root", oneRoot, {kGivenFromBytes, 1000}},
      {"lib, lib.so, lib/x", lib, everyLine},
      {"lib, lib.so, lib/x, and lib once more", lib + "u-lib-w\n", everyLine},
      {"lib, lib.so, lib/x after one root", oneRoot + lib, {kGivenFromBytes}},
      {"lib, lib.so, lib/x before one root", lib + oneRoot, {kGivenFromBytes, 1000, 7}},
      {"lib, lib.so, lib/x before one root that goes back to lib", lib + oneRoot + "u-lib-v\n", {kGivenFromBytes}},
      {"many roots", roots, {kGivenFromBytes, 5}},
      {"many roots, one back at the end", roots + "R105000-y\n", {kGivenFromBytes}},
      {"many roots out of order, one back at the end", roots + "a-1\nb-1\nA-2\n", {kGivenFromBytes}},
  };
  for (const Case& one : cases) {
    const ListFile file(one.list);
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--sorted"}, {"--merge", "--sorted"}}) {
      std::vector<std::string> arguments = mode;
      arguments.insert(arguments.end(), {"--lf", file.Path()});
      const Options options = ParseOptions(arguments);
      const Outcome byTree = Convert(options, false);
      for (const std::size_t partBytes : {kSortedPartBytes, std::size_t{50000}})
        for (const std::size_t givenFrom : one.givenFrom)
          ExpectTreePaths(Convert(options, true, partBytes, givenFrom), byTree,
                          one.name + " " + mode.front() + " in parts of " + std::to_string(partBytes) +
                              " given from " + std::to_string(givenFrom));
    }
  }
}

// A sorted list under one root, cut inside the root into parts of a few lines each, read side by
// side and written to a file: as it is, and with a line refused just after a cut, a branch that
// comes back across a cut, the root in another case after a cut, another root after a cut and
// one that then comes back, and blank lines and CR LF line ends. Each is what one thread writes
// and refuses, reading the file as one.
TEST_P(GroupedAgainstTree, ReadsASortedFileUnderOneRootInPartsCutInsideIt) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  std::string list;
  for (int child = 0; child < 300; ++child) list += "root/d" + std::to_string(child / 7) + "/f" + std::to_string(child) + "\n";
  const std::size_t cut = list.find('\n', list.size() / 2) + 1;  // where a part begins in parts of half the list
  const auto at = [&](const std::string& lines) { return list.substr(0, cut) + lines + list.substr(cut); };
  const std::string firstAfter = list.substr(cut, list.find('\n', cut) + 1 - cut);
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"one root", list},
      {"a refusal just after a cut", at(firstAfter + "root/d9/ x\n")},
      {"a branch that comes back across a cut", at("root/d0/g\n")},
      {"a branch that comes back within a cut's line", at("root/d0\n")},
      {"a branch that comes back just after a cut", at(firstAfter + "root/d0/g\n")},
      // In parts of cut + 21 bytes, a cut between lib.so and lib/x.
      {"a sibling that comes back across a cut", at("root/lib\nroot/lib.so\nroot/lib/x\n")},
      {"the root in another case after a cut", at("ROOT/d0/h\n")},
      {"another root after a cut", at("zz/1\n")},
      {"another root after a cut, and the root again", at("zz/1\nroot/z\n")},
      {"blank lines and CR LF", at("\n\nroot/e/1\r\nroot/e/2\r\n")},
  };
  for (const auto& [name, one] : lists) {
    const ListFile file(one);
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--sorted"}, {"--sorted", "-m"}}) {
      std::vector<std::string> arguments = mode;
      arguments.insert(arguments.end(), {"-d", "/", "--lf", file.Path()});
      const Options options = ParseOptions(arguments);
      const Outcome whole = ConvertToFile(options, 1, kSortedPartBytes);
      for (const std::size_t partBytes : {std::size_t{13}, std::size_t{200}, cut, cut + 21})
        for (const std::size_t givenFrom : {kGivenFromBytes, std::size_t{40}})
          ASSERT_EQ(ConvertToFile(options, 4, partBytes, givenFrom), whole)
              << name << " " << mode.size() << " in parts of " << partBytes << " given from " << givenFrom;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, GroupedAgainstTree,
                         ::testing::Values("C", generated_locale::kUtf8, generated_locale::kGbk));

// A list as lists of paths are: codes joined by the separator (at times doubled, before the
// first segment or after the last), segments that hold the window's separators, quotes, blanks,
// tabs, CRs, LFs (which only NUL records keep), bytes that are no UTF-8, double-byte characters
// whose second byte is a separator's, and letters that differ only in case; lines ended by LF or
// CR LF, or records by NUL; in any order or sorted.
std::string RandomSeparatedList(std::mt19937& random, const std::string& separator, bool nulRecords) {
  static const std::vector<std::string> roots = {"a", "A", "usr", "\xc3\xa9", "\xc3\x89", "\x81\x5c", "a+b", "1", " r"};
  static const std::vector<std::string> plain = {"1", "x", "X", "lib", "lib.so", "\xc3\xa9", "\xc3\x89", "a-b", "p q", "\"q\""};
  static const std::vector<std::string> hostile = {" y", "\ty", "\"", "\r", "p\rq", "\x81", "\x81\x5c", "\xa4\x40", "\xff",
                                                    ",", "\x5c", "@", "x\x40", "\n", "\x95", "y\t"};
  std::vector<std::string> lines;
  for (int i = static_cast<int>(random() % 14); i > 0; --i) {
    std::string line = random() % 5 == 0 ? separator : "";
    line += roots[random() % (random() % 4 == 0 ? roots.size() : 3)];
    for (int depth = static_cast<int>(random() % 4); depth > 0; --depth) {
      line += random() % 10 == 0 ? separator + separator : separator;
      line += random() % 6 == 0 ? hostile[random() % hostile.size()] : plain[random() % (random() % 3 == 0 ? plain.size() : 3)];
    }
    if (random() % 8 == 0) line += separator;
    lines.push_back(line);
  }
  // A node of many children, some of them coming back in another case.
  if (random() % 6 == 0) {
    const int wide = 14 + static_cast<int>(random() % 30);
    for (int child = 0; child < wide; ++child) lines.push_back("w" + separator + "c" + std::to_string(child));
    for (int back = static_cast<int>(random() % 3); back > 0; --back)
      lines.push_back((random() % 2 ? "w" + separator + "C" : "W" + separator + "c") + std::to_string(random() % (wide + 2)) +
                      separator + "z");
  }
  if (random() % 2 == 0) std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines)
    text += line + (nulRecords ? std::string(1, '\0') : random() % 10 == 0 ? "\r\n" : "\n");
  return text;
}

// The records of a list, some given a label after labelSeparator, hostile ones too (blanks, a
// tab, a CR, a NUL or an LF, which no outline line carries, bytes that are no UTF-8 or a
// double-byte character's lead), and some followed by a labelled record of a prefix of theirs,
// whose node may have been written before.
std::string WithLabels(std::mt19937& random, const std::string& list, const std::string& labelSeparator, bool nulRecords) {
  static const std::vector<std::string> labels = {"L", "", "a b", "x/y", "\r", "p\rq", "\t", std::string(1, '\0'),
                                                  "\n", "\xff", "\x81", "\xc3\xa9", "L\r"};
  const char end = nulRecords ? '\0' : '\n';
  std::string text;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t next = std::min(list.find(end, at), list.size());
    std::string record = list.substr(at, next - at);
    const bool crLf = !nulRecords && record.ends_with('\r');
    if (crLf) record.pop_back();
    const auto label = [&] {
      const std::string& drawn = labels[random() % (random() % 3 == 0 ? labels.size() : 2)];
      return drawn.find(end) == std::string::npos ? drawn : "M";
    };
    if (random() % 2 == 0) record += labelSeparator + label();
    text += record + (crLf ? "\r" : "") + end;
    if (random() % 5 == 0) text += record.substr(0, random() % (record.size() + 1)) + labelSeparator + label() + end;
    at = next + 1;
  }
  return text;
}

class ListReadingAgainstTree : public ::testing::TestWithParam<const char*> {};

// The list readings that the builder takes (a separator, merged or not, letter case kept or
// not, NUL records, --sorted, --sort) give what the tree path gives, or fall back to it, for
// every form, the codes form too.
TEST_P(ListReadingAgainstTree, WritesAndRefusesExactlyWhatTheTreePathDoes) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  const std::vector<std::vector<std::string>> readings = {
      {"-d", "/"},
      {"-d", "/", "-m"},
      {"-d", "/", "-m", "-s"},
      {"-d", "/", "-s"},
      {"-d", "/", "--sorted"},
      {"-d", "/", "-m", "--sorted"},
      {"-d", "/", "-m", "-s", "--sorted"},
      {"-d", "::", "-m"},
      {"-d", "\x5c", "-m"},
      {"-d", "\x40"},
      {"-z", "-d", "/"},
      {"-z", "-d", "/", "-m", "-s"},
      {"-z", "-d", "/", "--sorted"},
      {"-s"},
      {"-s", "-m"},
      {"-z", "-m"},
      {"-m"},
      {"--sorted"},
      {"-m", "--sorted"},
      {"-d", "/", "--sort=name"},
      {"-d", "/", "-m", "-s", "--sort=name"},
      {"-d", "/", "--sort=version"},
      {"-z", "-d", "/", "--sort=name"},
      {"--sort=name"},
      {"-s", "--sort=version"},
      {"--labels"},
      {"-m", "--labels"},
      {"--sorted", "--labels"},
      {"-d", "/", "--labels"},
      {"-d", "/", "-m", "--labels"},
      {"-d", "/", "-s", "--labels"},
      {"-d", "/", "--sorted", "--labels"},
      {"-d", "/", "-m", "--sorted", "--labels"},
      {"-z", "-d", "/", "--labels"},
      {"-d", "/", "--labels=,"},
      {"-d", "\x5c", "--labels=@"},
      {"-d", "/", "--sort=name", "--labels"},
  };
  // Every form, --codes too.
  std::vector<std::string> listForms;
  for (const FormRow& row : FormTable()) listForms.push_back("--" + std::string(row.name));
  std::mt19937 random(29);
  for (int round = 0; round < kRandomRounds / 5; ++round) {
    for (const std::vector<std::string>& reading : readings) {
      const bool nul = reading[0] == "-z";
      const auto separator = std::find(reading.begin(), reading.end(), "-d");
      std::string list = RandomSeparatedList(random, separator == reading.end() ? "-" : *(separator + 1), nul);
      if (reading.back().starts_with("--labels"))
        list = WithLabels(random, list, reading.back() == "--labels" ? "\t" : reading.back().substr(9), nul);
      const ListFile file(list);
      const bool sorted = std::find(reading.begin(), reading.end(), "--sorted") != reading.end();
      for (const std::string& form : listForms) {
        std::vector<std::string> arguments = reading;
        arguments.push_back(form);
        if (random() % 8 == 0) arguments.push_back("-L" + std::to_string(1 + random() % 2));
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        arguments.push_back(file.Path());
        const Options options = ParseOptions(arguments);
        const Outcome byTree = Convert(options, false);
        ASSERT_EQ(Convert(options, true), byTree) << shown << "on \"" << list << "\"";
        // Given down to a line at a time, without drawing from random, which the rows above follow.
        const std::size_t givenFrom = 1 + (round + list.size()) % 24;
        if (sorted)
          ExpectTreePaths(Convert(options, true, kSortedPartBytes, givenFrom), byTree,
                          shown + "given from " + std::to_string(givenFrom) + " on \"" + list + "\"");
        if (!sorted || nul || random() % 4 != 0) continue;
        const std::size_t partBytes = 1 + random() % 24;
        ASSERT_EQ(Convert(options, true, partBytes), byTree) << shown << "in parts of " << partBytes << " on \"" << list << "\"";
      }
    }
  }
}

// A blank or a tab inside a segment stands in an outline line; one that begins a segment (at
// the line's start, or after a separator, of one byte or several, or after bytes that are a
// separator's only where they do not end a double-byte character) does not, nor does a CR
// inside a segment: each list gives what the tree path gives, its refusal on the same line.
TEST_P(ListReadingAgainstTree, TellsBlanksThatBeginASegmentFromBlanksInsideOne) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  struct Case {
    std::string name;
    std::string separator;
    std::string list;
  };
  const std::vector<Case> cases = {
      {"blanks inside segments", "/", "usr/man page/x\nusr/Program Files/y z\nusr/a b/c d \n"},
      {"a blank that begins a line", "/", "usr/x y\n y/z\n"},
      {"a blank after the separator", "/", "usr/a b\nusr/c d\nusr/ e\nusr/f g\n"},
      {"a blank after doubled separators", "/", "usr/a b\nusr// e\n"},
      {"blanks after a separator of several bytes", "::", "a::b c\na::: b\na:: b\n"},
      {"blanks inside segments of a separator of several bytes", "::", "a::b c\na::: b\na: :b\n"},
      {"a blank after a separator's byte that ends a double-byte character", "\x5c",
       "a\x5c" "b c\n\x95\x5c d\na\x5c\x81\x5c e\n"},
      {"tabs", "/", "a/b\tc\na/d\t\n\ta/e\n"},
      {"a tab after the separator", "/", "a/b\tc\na/\td\n"},
      {"a CR inside a segment", "/", "a/b c\na/d\re\r\n"},
  };
  for (const Case& one : cases) {
    const ListFile file(one.list);
    for (const std::vector<std::string>& reading :
         {std::vector<std::string>{}, {"-m"}, {"--sorted"}, {"-m", "-s", "--sorted"}}) {
      for (const char* form : {"--lf", "--tree", "--codes"}) {
        std::vector<std::string> arguments = {"-d", one.separator};
        arguments.insert(arguments.end(), reading.begin(), reading.end());
        arguments.insert(arguments.end(), {form, file.Path()});
        const Options options = ParseOptions(arguments);
        ASSERT_EQ(Convert(options, true), Convert(options, false)) << one.name << " " << reading.size() << " " << form;
      }
    }
  }
}

// Lists of paths large enough to be read in parts, whole or merged, as lines or NUL records:
// roots that stand apart (after a leading separator), a root or a branch of the first half that
// comes back in the second, a segment no outline line carries, a line longer than a part holds.
TEST(ListReadingAgainstTree, ReadsALargeListInPartsOnlyWhereThePartsShareNoRoot) {
  std::string apart;
  for (int root = 0; root < 5000; ++root)
    for (int child = 0; child < 100; ++child) apart += "/r" + std::to_string(root) + "/" + std::to_string(child) + "/x\n";
  ASSERT_GT(apart.size(), std::size_t{4} << 20);
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"roots apart", apart},
      {"a root comes back", apart + "R1/y\n"},
      {"a branch comes back", apart + "r4999/5/y\n"},
      {"a segment no outline line carries", apart + "r4999/ y\n"},
      {"a line longer than a part holds", apart + "r4999/" + std::string(std::size_t{3} << 19, 'y') + "\n"},
  };
  for (const auto& [name, list] : lists) {
    const ListFile file(list);
    std::string records = list;
    std::replace(records.begin(), records.end(), '\n', '\0');
    const ListFile nulFile(records);
    for (const std::vector<std::string>& reading :
         {std::vector<std::string>{"-d", "/"}, {"-d", "/", "-m"}, {"-d", "/", "-m", "-s"}, {"-d", "/", "--sorted"},
          {"-z", "-d", "/"}, {"-z", "-d", "/", "-m"}}) {
      for (const char* form : {"--lf", "--tree", "--codes"}) {
        std::vector<std::string> arguments = reading;
        arguments.insert(arguments.end(), {form, reading[0] == "-z" ? nulFile.Path() : file.Path()});
        const Options options = ParseOptions(arguments);
        const Outcome whole = Convert(options, false);
        ASSERT_EQ(Convert(options, true), whole) << name << " " << reading.size() << " " << form;
        if (reading.back() != "--sorted") continue;
        ASSERT_EQ(Convert(options, true, 100000), whole) << name << " in parts";
      }
    }
  }
}

// Sets the thread count for a test, so that a large file is read in as many parts on any machine.
class Threads {
public:
  explicit Threads(std::size_t count) { SetThreadCount(count); }
  ~Threads() { SetThreadCount(0); }
};

// Sorted lists large enough to be read in four parts, one root in each, with the locale's
// collation or the version order: the roots and the children in that order; the roots the other
// way round, each part in order but after the one before it; a root, and a child deep down, that
// come before the one made before them in the last part. Each is the tree path's.
TEST_P(ListReadingAgainstTree, ReadsASortedListInPartsOnlyWhereThePartsRootsStandInOrder) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  const Threads threads(4);
  struct Reading {
    std::vector<std::string> options;
    SiblingOrder order;
    std::vector<const char*> forms;
  };
  const std::vector<Reading> readings = {
      {{"-d", "/", "--sort=name"}, SiblingOrder::Name, {"--lf", "--tree", "--codes"}},
      {{"-d", "/", "-s", "--sort=name"}, SiblingOrder::Name, {"--lf"}},
      {{"-d", "/", "--sort=version"}, SiblingOrder::Version, {"--lf"}},
  };
  for (const Reading& reading : readings) {
    // Letters whose collation differs from their bytes' order in most locales; the children's
    // numbers of six digits stand in order by any of them.
    std::vector<std::string> roots = {"a", "B", "c", "D"};
    std::sort(roots.begin(), roots.end(), [&](const std::string& x, const std::string& y) {
      return detail::CompareSiblings(x, y, reading.order) < 0;
    });
    const auto group = [](const std::string& root) {
      std::string lines;
      char child[16];
      for (int number = 0; number < 100000; ++number) {
        std::snprintf(child, sizeof child, "%06d", number);
        lines += root + "/" + child + "/x\n";
      }
      return lines;
    };
    std::string inOrder;
    std::string roundAbout;
    for (std::size_t root = 0; root < roots.size(); ++root) {
      inOrder += group(roots[root]);
      roundAbout += group(roots[roots.size() - 1 - root]);
    }
    ASSERT_GT(inOrder.size(), std::size_t{4} << 20);
    const std::vector<std::pair<std::string, std::string>> lists = {
        {"in order", inOrder},
        {"the roots the other way round", roundAbout},
        {"a root before the one before it", inOrder + roots[1] + "0/y\n"},
        {"a child deep down before the one before it", inOrder + roots[3] + "/099999/x/2\n" + roots[3] + "/099999/x/10\n"},
    };
    for (const auto& [name, list] : lists) {
      const ListFile file(list);
      for (const char* form : reading.forms) {
        std::vector<std::string> arguments = reading.options;
        arguments.insert(arguments.end(), {form, file.Path()});
        const Options options = ParseOptions(arguments);
        ASSERT_EQ(Convert(options, true), Convert(options, false)) << name << " " << arguments[2] << " " << form;
      }
    }
  }
}

// Labelled lists large enough to be read in parts, in the window's reading and at a separator:
// a label on every line, on a root alone after its group, on a prefix after its node was
// written (in the first part, whose root comes back, or in the last), a label that no outline
// line carries, and labels on half of the lines only.
TEST(ListReadingAgainstTree, ReadsALargeLabelledListInPartsAsTheTreePathDoes) {
  for (const std::string separator : {"-", "/"}) {
    std::string labelled;
    std::string half;
    for (int root = 0; root < 4000; ++root)
      for (int child = 0; child < 100; ++child) {
        const std::string code = "r" + std::to_string(root) + separator + std::to_string(child) + separator + "x";
        labelled += code + "\tL" + std::to_string(child) + "\n";
        half += code + (child % 2 == 0 ? "\tH\n" : "\n");
      }
    ASSERT_GT(labelled.size(), std::size_t{4} << 20);
    const std::string r3999 = "r3999" + separator;
    const std::vector<std::pair<std::string, std::string>> lists = {
        {"labels on every line", labelled},
        {"labels on half of the lines", half},
        {"a root alone after its group", labelled + "r3999\tR\n"},
        {"a prefix in the last part", labelled + r3999 + "99\tLate\n"},
        {"a prefix in the first part", labelled + "r7" + separator + "5\tLate\n"},
        {"the same node labelled again", labelled + r3999 + "99" + separator + "x\tAgain\n"},
        {"a label that no outline line carries", labelled + r3999 + "y\tp\rq\n"},
    };
    for (const auto& [name, list] : lists) {
      const ListFile file(list);
      for (const std::vector<std::string>& reading :
           {std::vector<std::string>{"--labels"}, {"--labels", "-m"}, {"--labels", "--sorted"}}) {
        for (const char* form : {"--lf", "--json"}) {
          std::vector<std::string> arguments = reading;
          if (separator == "/") arguments.insert(arguments.end(), {"-d", "/"});
          arguments.insert(arguments.end(), {form, file.Path()});
          const Options options = ParseOptions(arguments);
          ASSERT_EQ(Convert(options, true), Convert(options, false))
              << name << " at " << separator << " " << reading.back() << " " << form;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ListReadingAgainstTree,
                         ::testing::Values("C", generated_locale::kUtf8, generated_locale::kGbk,
                                           generated_locale::kShiftJis));

}  // namespace

}  // namespace pathtree::converter
