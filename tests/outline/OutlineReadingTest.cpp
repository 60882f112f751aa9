// A writer that reads its codes as a list does (a separator of the caller's choice, letter case
// kept or ignored) gives the tree that ListTree builds for the same reading: against a table of
// cases, then against ListTree on random lists in five locales, code by code and line by line,
// merged (as far as a watching writer goes) and not, and sorted by name or version (as far as a
// writer that watches the order goes), the lists as they come and put in that order.
#include <pathtree/OutlineBuilder.h>

#include <pathtree/ListTree.h>
#include "outline/SiblingOrder.h"
#include "tests/support/GeneratedLocales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pathtree {
namespace {

using namespace generated_locale;

// The text of the codes, each given to Add, or all given to AddLines as one text.
std::string Written(const std::string& lines, const CodeReading& reading, bool byLines, bool merged = false,
                    bool* stopped = nullptr, SiblingOrder order = SiblingOrder::Input) {
  OutlineWriter writer(kConversionMemoryBudget, LineEnd::Lf, reading);
  writer.Watch(merged, false);
  writer.WatchOrder(order);
  if (byLines) {
    writer.AddLines(lines);
  } else {
    for (std::size_t at = 0; at < lines.size();) {
      std::size_t end = lines.find('\n', at);
      if (end == std::string::npos) end = lines.size();
      std::string_view code(lines.data() + at, end - at);
      if (code.ends_with('\r') && end < lines.size()) code.remove_suffix(1);
      writer.Add(code);
      at = end + 1;
    }
  }
  if (stopped) *stopped = writer.Stopped().reason != WatchStop::Reason::None;
  return writer.Finish()->DataString();
}

// The outline of ListTree's tree of the same lines, LF after every line: each line its segment
// and, where the reading cuts labels and the node has one, a tab and the label.
std::string ListOutline(const std::string& lines, const CodeReading& reading, bool merged,
                        SiblingOrder order = SiblingOrder::Input) {
  BuildOptions options;
  options.separator = reading.separator;
  options.caseSensitive = reading.caseSensitive;
  options.merge = merged;
  options.order = order;
  ListTree list(options);
  const CodePage codePage = CodePage::Current();
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = std::min(lines.find('\n', at), lines.size());
    std::string_view code(lines.data() + at, end - at);
    if (code.ends_with('\r') && end < lines.size()) code.remove_suffix(1);
    std::optional<std::string_view> label;
    if (reading.labelSeparator) {
      if (const std::size_t cut = FindSeparator(code, *reading.labelSeparator, codePage); cut != std::string_view::npos) {
        label = code.substr(cut + reading.labelSeparator->size());
        code = code.substr(0, cut);
      }
    }
    list.Add(code, 0, label);
    at = end + 1;
  }
  std::string text;
  list.Visit([&](std::uint32_t node, std::size_t depth, bool) {
    text.append(depth, '\t').append(list.Segment(node));
    if (list.HasLabel(node)) text.append("\t").append(list.Label(node));
    text.push_back('\n');
  });
  return text;
}

struct ReadingCase {
  const char* locale;
  CodeReading reading;
  std::string lines;
  std::string outline;
};

const ReadingCase kReadingCases[] = {
    {"C", {"/", false, {}}, "usr/lib\nusr/lib/x\nUsr/share\n", "usr\n\tlib\n\t\tx\n\tshare\n"},
    {"C", {"/", true, {}}, "usr/lib\nusr/lib/x\nUsr/share\n", "usr\n\tlib\n\t\tx\nUsr\n\tshare\n"},
    {"C", {"/", true, {}}, "a/B\na/b\na/B/c\n", "a\n\tB\n\tb\n\tB\n\t\tc\n"},
    // Empty segments are skipped: before the first separator, between two, after the last.
    {"C", {"/", false, {}}, "/a//b/\n/a/b/c\n//a/d\n", "a\n\tb\n\t\tc\n\td\n"},
    {"C", {"/", false, {}}, "/\n//\n\n", ""},
    // Separators of several bytes, and one whose bytes repeat: the first place from the left.
    {"C", {"::", false, {}}, "a::b:c::d\na::b:c:::e\n", "a\n\tb:c\n\t\td\n\t\t:e\n"},
    {"C", {"aa", false, {}}, "xaaay\nxaaaay\n", "x\n\tay\n\ty\n"},
    // Hyphens, commas, blanks and quotes are text.
    {"C", {"/", false, {}}, "\"a b\"/-c, d\n\"a b\"/-c, d/e\n", "\"a b\"\n\t-c, d\n\t\te\n"},
    // CR LF ends a line; a CR alone is text.
    {"C", {"/", false, {}}, "a/b\r\na/b/c\r\na/b\rc\n", "a\n\tb\n\t\tc\n\tb\rc\n"},
    // A NUL ends the code.
    {"C", {"/", false, {}}, std::string("a/b\0/c\na/d\n", 11), "a\n\tb\n\td\n"},
    // In GBK, a separator byte that is a character's second byte separates nothing.
    {kGbk, {"\x5c", false, {}}, "\x81\x5c\x5cx\n\x81\x5c\x5cy\n", "\x81\x5c\n\tx\n\ty\n"},
    {kShiftJis, {"@", false, {}}, "\x81@@x\na@b\n", "\x81@\n\tx\na\n\tb\n"},
    {kGbk, {"\xa4\x40", false, {}}, "a\xa4\x40" "b\na\xa4\x40" "c\n", "a\n\tb\n\tc\n"},
    // Letter case under the locale: in UTF-8 an accented capital folds to its small letter.
    {kUtf8, {"/", false, {}}, "\xc3\xa9/x\n\xc3\x89/y\n", "\xc3\xa9\n\tx\n\ty\n"},
    {kUtf8, {"/", true, {}}, "\xc3\xa9/x\n\xc3\x89/y\n", "\xc3\xa9\n\tx\n\xc3\x89\n\ty\n"},
    // The window's reading is the default.
    {"C", {}, "1-1\n1 , 2\nA-\"x y\"\n", "1\n\t1\n\t2\nA\n\tx y\n"},
};

TEST(OutlineReading, SplitsAndComparesAsTheReadingSays) {
  for (const ReadingCase& c : kReadingCases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    for (const bool byLines : {false, true})
      EXPECT_EQ(Written(c.lines, c.reading, byLines), c.outline)
          << c.locale << " at [" << c.reading.separator << "] " << (byLines ? "by lines" : "by codes") << " on ["
          << c.lines << "]";
  }
}

// A random list of lines whose segments are drawn from bytes that the separators and the
// locales' characters are made of, joined by the separator or by its bytes in another order.
std::string RandomLines(std::mt19937& random, const std::string& separator) {
  static const std::vector<std::string> pieces = {
      "a", "A", "b", "x", "1", " ", "\"", "-", ",", "\r", ":", "@", "\x5c", "\x81", "\xa4", "\x40", "\xc3\xa9",
      "\xc3\x89", "\xff", std::string(1, '\0')};
  static const std::vector<std::string> roots = {"a", "A", "b", ""};
  std::string text;
  for (int line = static_cast<int>(random() % 12); line > 0; --line) {
    if (random() % 4 == 0) text += separator;
    text += roots[random() % roots.size()];
    for (int depth = static_cast<int>(random() % 4); depth > 0; --depth) {
      text += random() % 8 == 0 ? separator.substr(0, 1) : separator;
      if (random() % 10 == 0) text += separator;
      for (int piece = 1 + static_cast<int>(random() % 2); piece > 0; --piece)
        text += random() % 3 == 0 ? pieces[random() % pieces.size()] : pieces[random() % 4];
    }
    if (random() % 8 == 0) text += separator;
    text += random() % 6 == 0 ? "\r\n" : "\n";
  }
  return text;
}

// Under the sanitizers a round costs some twenty times as much.
#if PATHTREE_SANITIZED
constexpr int kRandomRounds = 100;
#else
constexpr int kRandomRounds = 400;
#endif

// The lines in the order of their segments' texts, as the reading splits them, each compared
// with the other's at the first depth where their texts differ: a list that a sorted tree's
// siblings stand in, unless letter case ignored makes one node of texts that stand apart.
std::string InOrderOfSegments(const std::string& lines, const std::string& separator, SiblingOrder order) {
  const CodePage codePage = CodePage::Current();
  std::vector<std::vector<std::string>> codes;
  SegmentList segments;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string_view code(lines.data() + at, end - at);
    if (code.ends_with('\r') && end < lines.size()) code.remove_suffix(1);
    SplitAtSeparator(code, separator, segments, codePage);
    codes.emplace_back();
    for (std::size_t i = 0; i < segments.Count(); ++i) codes.back().emplace_back(segments[i]);
    at = end + 1;
  }
  std::sort(codes.begin(), codes.end(), [&](const auto& a, const auto& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i]) return detail::CompareSiblings(a[i], b[i], order) < 0;
    return a.size() < b.size();
  });
  std::string text;
  for (const std::vector<std::string>& code : codes) {
    for (std::size_t i = 0; i < code.size(); ++i) text += (i > 0 ? separator : "") + code[i];
    text += '\n';
  }
  return text;
}

TEST(OutlineReading, GivesListTreesTreeOnRandomLists) {
  struct Reading {
    const char* locale;
    std::string separator;
  };
  const Reading readings[] = {
      {"C", "/"},      {"C", "::"},      {"C", "aa"},       {kUtf8, "/"},   {kUtf8, "\xc3\xa9"},
      {kGbk, "\x5c"},  {kGbk, "\x40"},   {kGbk, "\xa4\x40"}, {kShiftJis, "@"}, {kEucJp, "/"},
      {"C", "\r"},
  };
  std::mt19937 random(29);
  int sortedBuilt = 0;  // sorted lists that a writer watching the order built whole
  for (const Reading& r : readings) {
    const LocaleScope locale(r.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    for (int round = 0; round < kRandomRounds; ++round) {
      const std::string lines = RandomLines(random, r.separator);
      for (const bool caseSensitive : {false, true}) {
        const CodeReading reading{r.separator, caseSensitive, {}};
        const std::string unmerged = ListOutline(lines, reading, false);
        for (const bool byLines : {false, true}) {
          ASSERT_EQ(Written(lines, reading, byLines), unmerged)
              << r.locale << " at [" << r.separator << "] case " << caseSensitive << " lines " << byLines << " on ["
              << lines << "]";
          bool stopped = false;
          const std::string merged = Written(lines, reading, byLines, true, &stopped);
          if (stopped) continue;
          ASSERT_EQ(merged, ListOutline(lines, reading, true))
              << r.locale << " merged at [" << r.separator << "] on [" << lines << "]";
        }
        for (const SiblingOrder order : {SiblingOrder::Name, SiblingOrder::Version}) {
          for (const std::string& list : {lines, InOrderOfSegments(lines, r.separator, order)}) {
            bool stopped = false;
            const std::string sorted = Written(list, reading, round % 2 == 0, true, &stopped, order);
            sortedBuilt += !stopped;
            if (stopped) continue;
            ASSERT_EQ(sorted, ListOutline(list, reading, true, order))
                << r.locale << " sorted by " << (order == SiblingOrder::Name ? "name" : "version") << " at ["
                << r.separator << "] case " << caseSensitive << " on [" << list << "]";
          }
        }
      }
    }
    // Most lists put in order are built whole, not only those of a line or two.
    EXPECT_GT(sortedBuilt, kRandomRounds) << r.locale << " at [" << r.separator << "]";
    sortedBuilt = 0;
  }
}

// Labelled lines, each given to Add or all to AddLines, and what stopped the writer.
std::string WrittenWithLabels(const std::string& lines, const CodeReading& reading, bool byLines, bool merged,
                              WatchStop::Reason& stop) {
  OutlineWriter writer(kConversionMemoryBudget, LineEnd::Lf, reading);
  writer.Watch(merged, false);
  if (byLines) writer.AddLines(lines);
  else
    for (std::size_t at = 0; at < lines.size();) {
      std::size_t end = std::min(lines.find('\n', at), lines.size());
      std::string_view code(lines.data() + at, end - at);
      if (code.ends_with('\r') && end < lines.size()) code.remove_suffix(1);
      writer.Add(code);
      at = end + 1;
    }
  stop = writer.Stopped().reason;
  return writer.Finish()->DataString();
}

struct LabelCase {
  const char* name;
  CodeReading reading;
  std::string lines;
  WatchStop::Reason stop;
  std::string outline;  // up to the stop
};

// A label goes with the line of its node, the first given standing; a label for a node already
// written without one, or that a line would not carry, stops the writer where it stands.
TEST(OutlineReading, WritesEachLabelWithItsNodesLineOrStopsWhereItCannot) {
  using Reason = WatchStop::Reason;
  const std::string tab = "\t";
  const std::vector<LabelCase> cases = {
      {"leaves and inner nodes", {"", false, tab}, "1\tOne\n1-2\tTwo\n1-2-3\tThree\n1-4\n", Reason::None,
       "1\tOne\n\t2\tTwo\n\t\t3\tThree\n\t4\n"},
      {"the first label stands", {"/", false, tab}, "a/b\tFirst\nA/B\tSecond\na/b\n", Reason::None, "a\n\tb\tFirst\n"},
      {"an empty label is a label", {"/", false, tab}, "a/b\t\na/b\tLate\n", Reason::None, "a\n\tb\t\n"},
      {"a branch written again takes its own label", {"/", false, tab}, "a/b\tL\na/c\na/b\tM\n", Reason::None,
       "a\n\tb\tL\n\tc\n\tb\tM\n"},
      {"a label on a prefix after its node", {"", false, tab}, "1-2-3\n1-2\tLate\n1-5\n", Reason::LabelComesLate,
       "1\n\t2\n\t\t3\n"},
      {"a label on a root that comes back", {"", false, tab}, "a-1\nb\na\tLate\n", Reason::LabelComesLate,
       "a\n\t1\nb\n"},
      {"a label on a node written without one", {"/", false, tab}, "a/b\na/b\tLate\n", Reason::LabelComesLate, "a\n\tb\n"},
      {"a label with a CR", {"/", false, tab}, "a/b\tx\ry\n", Reason::LabelUncarried, ""},
      {"a label with a NUL", {"/", false, tab}, std::string("a\na/b\tx\0y\n", 10), Reason::LabelUncarried, "a\n"},
      {"an empty segment with a label", {"", false, tab}, "a-\"\"\tL\n", Reason::LabelUncarried, ""},
      {"a separator of the caller's choice", {"/", false, std::string("::")}, "a/b::x:y\na/c\n", Reason::None,
       "a\n\tb\tx:y\n\tc\n"},
      {"a line without the separator has no label", {"/", false, std::string(",")}, "a/b\tc\n", Reason::None,
       "a\n\tb\tc\n"},
      // CR LF ends a line, labelled or not; a last line without an end; a label longer than a few words.
      {"CR LF", {"/", false, tab}, "a/b\tL\r\na/c\r\na/d\tx y\tz\r\n", Reason::None, "a\n\tb\tL\n\tc\n\td\tx y\tz\n"},
      {"a last line without an end", {"/", false, tab}, "a/b\tL", Reason::None, "a\n\tb\tL\n"},
      {"a long label", {"/", false, tab}, "a/b\t" + std::string(40, 'x') + "\na/c\n", Reason::None,
       "a\n\tb\t" + std::string(40, 'x') + "\n\tc\n"},
  };
  for (const LabelCase& c : cases)
    for (const bool byLines : {false, true}) {
      WatchStop::Reason stop = Reason::None;
      EXPECT_EQ(WrittenWithLabels(c.lines, c.reading, byLines, false, stop), c.outline) << c.name;
      EXPECT_EQ(stop, c.stop) << c.name << (byLines ? " by lines" : " by codes");
    }
}

// On random labelled lines, merged and not: ListTree's tree, up to where the writer stops.
TEST(OutlineReading, GivesListTreesLabelsOnRandomLists) {
  struct Reading {
    const char* locale;
    std::string separator;
    std::string labels;
  };
  const Reading readings[] = {{"C", "/", "\t"}, {kUtf8, "/", "\t"}, {kGbk, "\x5c", "@"}, {kShiftJis, "/", "\x5c"},
                              {"C", "", "\t"},  {kEucJp, "", ","}};
  static const std::vector<std::string> labels = {"L", "M", "", "a b", "\r", std::string(1, '\0'), "\x81", "\xa4\x40"};
  std::mt19937 random(31);
  int whole = 0;  // lists with a label that a writer built whole
  for (const Reading& r : readings) {
    const LocaleScope locale(r.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    for (int round = 0; round < kRandomRounds; ++round) {
      const std::string plain = RandomLines(random, r.separator.empty() ? "-" : r.separator);
      std::string lines;
      for (std::size_t at = 0; at < plain.size();) {
        const std::size_t end = plain.find('\n', at);
        std::string line = plain.substr(at, end - at);
        const bool crLf = line.ends_with('\r');
        if (crLf) line.pop_back();
        if (random() % 2 == 0) line += r.labels + labels[random() % (random() % 3 == 0 ? labels.size() : 3)];
        lines += line + (crLf ? "\r\n" : "\n");
        // The same code's prefix, labelled, after the node it names was written.
        if (random() % 5 == 0) lines += line.substr(0, random() % (line.size() + 1)) + r.labels + "P\n";
        at = end + 1;
      }
      const CodeReading reading{r.separator, random() % 2 == 0, r.labels};
      for (const bool merged : {false, true}) {
        const std::string tree = ListOutline(lines, reading, merged);
        for (const bool byLines : {false, true}) {
          WatchStop::Reason stop = WatchStop::Reason::None;
          const std::string written = WrittenWithLabels(lines, reading, byLines, merged, stop);
          if (stop != WatchStop::Reason::None) continue;
          whole += lines.find(r.labels) != std::string::npos;
          ASSERT_EQ(written, tree) << r.locale << " at [" << r.separator << "] labels [" << r.labels << "] merged "
                                   << merged << " lines " << byLines << " on [" << lines << "]";
        }
      }
    }
  }
  // Most labelled lists are built whole, not only those without a label.
  EXPECT_GT(whole, kRandomRounds * 4);
}

}  // namespace
}  // namespace pathtree
