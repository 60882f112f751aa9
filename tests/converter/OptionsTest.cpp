// The command line: output forms, flags, files, short and long options with their arguments,
// and what is refused.
#include "converter/Options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

// The word -- ends the options: the --lf after it is kept as a file name, so it does not clash
// with --tree as a second form. A lone - is a name too, and keeps its place between a.txt and
// --lf.
TEST(ParseOptions, ReadsFormsFlagsAndFilesInOrder) {
  const Options options = ParseOptions({"a.txt", "--tree", "-", "--from-outline", "--check", "--", "--lf", "b"});
  EXPECT_EQ(options.form, OutputForm::Tree);
  EXPECT_TRUE(options.fromOutline);
  EXPECT_TRUE(options.check);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.txt", "-", "--lf", "b"}));
}

TEST(ParseOptions, DefaultsToTheOutlineWithLfFromStandardInput) {
  const Options options = ParseOptions({});
  EXPECT_EQ(options.form, OutputForm::Outline);
  EXPECT_FALSE(options.fromOutline || options.check || options.help || options.version || options.noReport);
  // Compared with a fresh Options, so the default limit can change without a change here.
  EXPECT_EQ(options.maxDepth, Options().maxDepth);
  EXPECT_EQ(options.color, ColorWhen::Auto);
  EXPECT_TRUE(options.output.empty());
  EXPECT_TRUE(options.files.empty());
}

// Each way to write the same options gives the same reading.
TEST(ParseOptions, ReadsShortOptionsAloneAndTogetherAndArgumentsInEveryForm) {
  // What a row expects: a row that gives no -L expects the depth of a fresh Options, and one that
  // gives no -o expects an empty output name.
  struct Case {
    std::vector<std::string> arguments;
    OutputForm form;
    std::size_t maxDepth;
    std::string output;
  };
  // In a word of short options the letters are read in turn until one takes an argument, which is
  // the rest of the word or, if nothing is left, the next word. So -tL2 is -t and -L with 2, -tL 2
  // is the same, and -Joout.json is -J and -o with out.json.
  const std::vector<Case> cases = {
      {{"-t", "-L", "2"}, OutputForm::Tree, 2, ""},
      {{"-tL2"}, OutputForm::Tree, 2, ""},
      {{"-tL", "2"}, OutputForm::Tree, 2, ""},
      {{"--tree", "--max-depth=2"}, OutputForm::Tree, 2, ""},
      {{"--tree", "--max-depth", "2"}, OutputForm::Tree, 2, ""},
      {{"-Jo", "out.json"}, OutputForm::Json, Options().maxDepth, "out.json"},
      {{"-Joout.json"}, OutputForm::Json, Options().maxDepth, "out.json"},
      {{"--json", "--output=out.json"}, OutputForm::Json, Options().maxDepth, "out.json"},
      {{"-H", "--output", "-L1"}, OutputForm::Html, Options().maxDepth, "-L1"},  // an argument may begin with -
      {{"-c", "-L10"}, OutputForm::Codes, 10, ""},
  };
  for (const Case& c : cases) {
    const Options options = ParseOptions(c.arguments);
    EXPECT_EQ(options.form, c.form) << c.arguments[0];
    // The depth matters in the row with --output -L1 as well: the word goes to --output as a name,
    // so the limit has to stay at its default.
    EXPECT_EQ(options.maxDepth, c.maxDepth) << c.arguments[0];
    EXPECT_EQ(options.output, c.output) << c.arguments[0];
  }
  // The first of --help and --version ends the reading, as in GNU programs.
  EXPECT_TRUE(ParseOptions({"-hV"}).help && !ParseOptions({"-hV"}).version);
  // The same two letters the other way round give the other answer, so it is their order that
  // decides and not a fixed rank.
  EXPECT_TRUE(ParseOptions({"-Vh"}).version && !ParseOptions({"-Vh"}).help);
  EXPECT_TRUE(ParseOptions({"--noreport"}).noReport);
}

// The argument of --color may be left out, so the next word cannot be taken for it: a bare --color
// means always, and in --color never the second word becomes a file name.
TEST(ParseOptions, ReadsTheColourOnlyAfterAnEqualsSign) {
  EXPECT_EQ(ParseOptions({"--color"}).color, ColorWhen::Always);
  EXPECT_EQ(ParseOptions({"--color=always"}).color, ColorWhen::Always);
  EXPECT_EQ(ParseOptions({"--color=never"}).color, ColorWhen::Never);
  EXPECT_EQ(ParseOptions({"--color=auto"}).color, ColorWhen::Auto);
  const Options options = ParseOptions({"--color", "never"});
  EXPECT_EQ(options.color, ColorWhen::Always);
  EXPECT_EQ(options.files, std::vector<std::string>{"never"});
}

using UsageCases = std::vector<std::pair<std::vector<std::string>, std::string>>;

// Each command line is refused with its message.
void ExpectUsageErrors(const UsageCases& cases) {
  // A row that is not refused is recorded and the loop goes on to the next one. An exception of
  // another type is not caught here and ends the test as failed.
  for (const auto& [arguments, message] : cases) {
    try {
      ParseOptions(arguments);
      ADD_FAILURE() << message;
    } catch (const UsageError& error) {
      // The whole message is compared, so a change of wording in the parser has to be made in the
      // tables below too.
      EXPECT_EQ(error.what(), message);
    }
  }
}

// The message names the one option at fault, not the word as typed: -tx is refused as -x, and
// --bogus=1 without its value. A depth has to be digits to the end, so 2x is refused, and a number
// too large to hold is refused too instead of being cut down to some limit.
TEST(ParseOptions, RefusesUnknownOptionsBadArgumentsAndTwoForms) {
  ExpectUsageErrors({
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-tx"}, "unknown option '-x'"},
      {{"--tree", "--codes"}, "only one output form at a time"},
      {{"-tc"}, "only one output form at a time"},
      {{"--lf", "--crlf"}, "only one output form at a time"},
      {{"-L"}, "option '-L' needs an argument"},
      {{"--max-depth"}, "option '--max-depth' needs an argument"},
      {{"-o"}, "option '-o' needs an argument"},
      {{"-L0"}, "invalid depth '0': a whole number from 1 is needed"},
      {{"-L", "two"}, "invalid depth 'two': a whole number from 1 is needed"},
      {{"--max-depth=2x"}, "invalid depth '2x': a whole number from 1 is needed"},
      {{"--max-depth=-1"}, "invalid depth '-1': a whole number from 1 is needed"},
      {{"--max-depth=99999999999999999999999"},
       "invalid depth '99999999999999999999999': a whole number from 1 is needed"},
      {{"--color=sometimes"}, "invalid argument 'sometimes' for '--color': auto, always or never is needed"},
      {{"--tree=yes"}, "option '--tree' takes no argument"},
      {{"--output="}, "an empty name for '--output'"},
  });
  // Two different forms conflict, not two form options: --lf names the outline, so giving it again
  // changes nothing.
  EXPECT_EQ(ParseOptions({"--lf", "--lf"}).form, OutputForm::Outline) << "the same form twice is one form";
}

TEST(ParseOptions, ReadsTheOptionsOfReadingAList) {
  // The fields follow the order of the values in the rows, and the four flags stand side by side,
  // so swapping two of them would still compile.
  struct Case {
    std::vector<std::string> arguments;
    std::string separator;
    bool merge, caseSensitive, reverse, nullRecords;
    SiblingOrder order;
    // No value means that labels were not asked for. A bare --labels gives a tab, and --labels=,
    // gives a comma.
    std::optional<std::string> labels;
  };
  const Case cases[] = {
      {{"-d", "/"}, "/", false, false, false, false, SiblingOrder::Input, std::nullopt},
      {{"-d::", "-m", "-s"}, "::", true, true, false, false, SiblingOrder::Input, std::nullopt},
      {{"--separator= > ", "--merge", "--case-sensitive", "--null"}, " > ", true, true, false, true, SiblingOrder::Input,
       std::nullopt},
      {{"--separator", "-", "--sort=version", "-r", "-z"}, "-", false, false, true, true, SiblingOrder::Version,
       std::nullopt},
      {{"--sort", "name", "--reverse", "--labels"}, "", false, false, true, false, SiblingOrder::Name, "\t"},
      {{"--labels=,"}, "", false, false, false, false, SiblingOrder::Input, ","},
      {{"-msd/", "-z"}, "/", true, true, false, true, SiblingOrder::Input, std::nullopt},
  };
  for (const Case& c : cases) {
    const Options options = ParseOptions(c.arguments);
    EXPECT_EQ(options.list.separator, c.separator) << c.arguments[0];
    EXPECT_EQ(options.list.merge, c.merge) << c.arguments[0];
    EXPECT_EQ(options.list.caseSensitive, c.caseSensitive) << c.arguments[0];
    EXPECT_EQ(options.list.reverse, c.reverse) << c.arguments[0];
    EXPECT_EQ(options.nullRecords, c.nullRecords) << c.arguments[0];
    EXPECT_EQ(options.list.order, c.order) << c.arguments[0];
    EXPECT_EQ(options.labels, c.labels) << c.arguments[0];
    // No file names may be left over: this shows that a value in a word of its own, such as the -
    // after --separator or the name after --sort, was taken by its option.
    EXPECT_TRUE(options.files.empty()) << c.arguments[0];
    // Each row is enough to ask for a list, even --labels=, with no separator given.
    EXPECT_TRUE(options.ReadsAList()) << c.arguments[0];
  }
  EXPECT_FALSE(ParseOptions({"--tree", "x"}).ReadsAList()) << "the window's reading stays the default";
  const Options csv = ParseOptions({"--csv", "-d/", "-m", "--sorted", "-c"});
  // The labels stay unset here although CSV brings its own; asking for both is refused in the next
  // test.
  EXPECT_TRUE(csv.csv && csv.ReadsAList() && csv.sorted && !csv.labels);
  EXPECT_TRUE(ParseOptions({"--csv"}).ReadsAList()) << "CSV is read as a list, with its labels";
  EXPECT_EQ(ParseOptions({"--from-outline", "--indent", "4"}).indent, 4u);
  EXPECT_EQ(ParseOptions({"--from-outline"}).indent, 1u);
}

// An empty argument and a missing one are told apart: -d with an empty word is refused for its
// value, -d as the last word for having none.
TEST(ParseOptions, RefusesListOptionsWithoutTheirValueOrInConflict) {
  ExpectUsageErrors({
      {{"-d", ""}, "the separator of --separator may not be empty"},
      {{"--separator="}, "the separator of --separator may not be empty"},
      {{"-d"}, "option '-d' needs an argument"},
      {{"--sort"}, "option '--sort' needs an argument"},
      {{"--sort=size"}, "--sort takes name or version, not 'size'"},
      {{"-r"}, "--reverse needs --sort=name or --sort=version"},
      {{"-z", "--from-outline"}, "--null and --from-outline conflict"},
      {{"--indent=4"}, "--indent needs --from-outline"},
      {{"--from-outline", "-d/"}, "--from-outline and the options of reading a list (-d, -m, -s, --sort) conflict"},
      {{"--labels", "--from-outline", "-m"},
       "--from-outline and the options of reading a list (-d, -m, -s, --sort) conflict"},
      {{"--from-outline", "--indent=x"}, "--indent takes a number of blanks from 1 to 9999, not 'x'"},
      {{"--labels", "--csv"}, "--csv and --labels conflict"},
      {{"--csv", "-z"}, "--csv and --null conflict"},
      {{"--csv", "--from-outline"}, "--csv and --from-outline conflict"},
      {{"--csv=,"}, "option '--csv' takes no argument"},
  });
}

TEST(ParseOptions, ReadsTheNumberOfThreadsFromOneToTheMost) {
  // Zero stands for no count given. It cannot be asked for, since --parallel=0 is refused below.
  EXPECT_EQ(ParseOptions({}).threads, 0u) << "the default count";
  EXPECT_EQ(ParseOptions({"--parallel=1"}).threads, 1u);
  EXPECT_EQ(ParseOptions({"--parallel", "16"}).threads, 16u);
  EXPECT_EQ(ParseOptions({"-j4"}).threads, 4u);
  EXPECT_EQ(ParseOptions({"-tj", "2"}).threads, 2u);
  // The shared start of the messages; a row adds the argument as it was given, in quotes. The rows
  // lie just outside both ends, 0 and 17, next to the accepted 1 and 16. In -j-1 the rest of the
  // word is the argument, and an empty one after the equals sign gets this message, not the one
  // for a missing argument.
  const std::string range = "--parallel takes a number of threads from 1 to 16, not ";
  ExpectUsageErrors({
      {{"-j"}, "option '-j' needs an argument"},
      {{"--parallel"}, "option '--parallel' needs an argument"},
      {{"--parallel=0"}, range + "'0'"},
      {{"--parallel=17"}, range + "'17'"},
      {{"-j", "x"}, range + "'x'"},
      {{"-j-1"}, range + "'-1'"},
      {{"--parallel="}, range + "''"},
  });
}

}  // namespace

}  // namespace pathtree::converter
