// The command line: output forms, flags, files, and what is refused.
#include "converter/Options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

TEST(ParseOptions, ReadsFormsFlagsAndFilesInOrder) {
  const Options options = ParseOptions({"a.txt", "--tree", "-", "--from-outline", "--check", "--", "--lf", "b"});
  EXPECT_EQ(options.form, OutputForm::Tree);
  EXPECT_TRUE(options.fromOutline);
  EXPECT_TRUE(options.check);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.txt", "-", "--lf", "b"}));
}

TEST(ParseOptions, DefaultsToTheOutlineFromStandardInput) {
  const Options options = ParseOptions({});
  EXPECT_EQ(options.form, OutputForm::Outline);
  EXPECT_FALSE(options.fromOutline || options.check || options.help || options.version);
  EXPECT_TRUE(options.files.empty());
}

using UsageCases = std::vector<std::pair<std::vector<std::string>, std::string>>;

// Each command line is refused with its message.
void ExpectUsageErrors(const UsageCases& cases) {
  for (const auto& [arguments, message] : cases) {
    try {
      ParseOptions(arguments);
      ADD_FAILURE() << message;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

TEST(ParseOptions, RefusesUnknownOptionsAndTwoForms) {
  ExpectUsageErrors({
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--tree", "--codes"}, "only one output form at a time"},
  });
  EXPECT_EQ(ParseOptions({"--lf", "--lf"}).form, OutputForm::OutlineLf) << "the same form twice is one form";
}

TEST(ParseOptions, ReadsTheOptionsOfReadingAList) {
  struct Case {
    std::vector<std::string> arguments;
    std::string separator;
    bool merge, caseSensitive, reverse, nullRecords;
    SiblingOrder order;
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
    EXPECT_TRUE(options.files.empty()) << c.arguments[0];
    EXPECT_TRUE(options.ReadsAList()) << c.arguments[0];
  }
  EXPECT_FALSE(ParseOptions({"--tree", "x"}).ReadsAList()) << "the window's reading stays the default";
  EXPECT_EQ(ParseOptions({"--from-outline", "--indent", "4"}).indent, 4u);
  EXPECT_EQ(ParseOptions({"--from-outline"}).indent, 1u);
}

TEST(ParseOptions, RefusesListOptionsWithoutTheirValueOrInConflict) {
  ExpectUsageErrors({
      {{"-d", ""}, "the separator of --separator may not be empty"},
      {{"--separator="}, "the separator of --separator may not be empty"},
      {{"-d"}, "option '-d' needs a value"},
      {{"--sort"}, "option '--sort' needs a value"},
      {{"--sort=size"}, "--sort takes name or version, not 'size'"},
      {{"--labels="}, "the separator of --labels may not be empty"},
      {{"-r"}, "--reverse needs --sort=name or --sort=version"},
      {{"-z", "--from-outline"}, "--null and --from-outline conflict"},
      {{"--indent=4"}, "--indent needs --from-outline"},
      {{"--from-outline", "--indent=x"}, "--indent takes a number of blanks from 1 to 9999, not 'x'"},
  });
}

}  // namespace

}  // namespace pathtree::converter
