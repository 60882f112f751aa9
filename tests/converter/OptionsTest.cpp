// The command line: output forms, flags, files, and what is refused.
#include "converter/Options.h"

#include <gtest/gtest.h>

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

TEST(ParseOptions, RefusesUnknownOptionsAndTwoForms) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--tree", "--codes"}, "only one output form at a time"},
  };
  for (const auto& [arguments, message] : cases) {
    try {
      ParseOptions(arguments);
      ADD_FAILURE() << message;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  EXPECT_EQ(ParseOptions({"--lf", "--lf"}).form, OutputForm::OutlineLf) << "the same form twice is one form";
}

}  // namespace

}  // namespace pathtree::converter
