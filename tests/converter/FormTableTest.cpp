// The table of output forms: each row's options choose its form, its line stands in the help,
// its maker writes that form, and its traits are what the run does with it.
#include "converter/forms/FormTable.h"

#include "converter/Converter.h"
#include "converter/Options.h"

#include "tests/converter/RunOnFile.h"
#include "tests/support/GeneratedLocales.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

constexpr char kOutline[] = "a\n\tb\n\t\tc\nd\n";

// What each form writes of kOutline under the C locale, and a part of it where the whole is long.
std::string Written(OutputForm form) {
  switch (form) {
    case OutputForm::Outline: return "a\n\tb\n\t\tc\nd\n";
    case OutputForm::OutlineCrLf: return "a\r\n\tb\r\n\t\tc\r\nd\r\n";
    case OutputForm::Tree: return "a\n`-- b\n    `-- c\nd\n\n4 nodes, 2 top-level, depth 3\n";
    case OutputForm::Codes: return "a\na-b\na-b-c\nd\n";
    case OutputForm::Json:
      return "[\n  {\"name\": \"a\", \"children\": [\n    {\"name\": \"b\", \"children\": [\n      {\"name\": \"c\"}\n"
             "    ]}\n  ]},\n  {\"name\": \"d\"}\n]\n";
    case OutputForm::Html:
      return "<li><details><summary>a</summary><ul>\n<li><details><summary>b</summary><ul>\n<li>c</li>\n";
  }
  return "";
}

TEST(FormTable, EachRowIsChosenByItsOptionsShownInTheHelpAndMadeByItsMaker) {
  const LocaleScope locale("C");
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  std::set<OutputForm> forms;
  std::set<std::string_view> names;
  std::set<char> letters;
  const std::string help = HelpText();
  for (const FormRow& row : FormTable()) {
    const std::string option = "--" + std::string(row.name);
    EXPECT_TRUE(forms.insert(row.form).second) << option << ": one row a form";
    EXPECT_TRUE(names.insert(row.name).second) << option;
    if (row.letter != 0) {
      EXPECT_TRUE(letters.insert(row.letter).second) << option;
    }
    EXPECT_EQ(&RowOf(row.form), &row) << option;

    EXPECT_EQ(ParseOptions({option}).form, row.form) << option;
    if (row.letter != 0) {
      EXPECT_EQ(ParseOptions({std::string("-") + row.letter}).form, row.form) << option;
    }
    try {
      ParseOptions({option + "=x"});
      ADD_FAILURE() << option << "=x was taken";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), "option '" + option + "' takes no argument");
    }
    const std::string shown = (row.letter != 0 ? std::string("  -") + row.letter + ", " : std::string("      ")) + option;
    const std::size_t line = help.find("\n" + shown + " ");
    ASSERT_NE(line, std::string::npos) << option << " in\n" << help;
    EXPECT_EQ(help.substr(line + 23, row.help.size() + 1), std::string(row.help) + "\n") << option;

    const RunResult result = RunOnFile({"--from-outline", option}, kOutline);
    EXPECT_EQ(result.status, 0) << option << result.err;
    if (row.form == OutputForm::Html) {
      EXPECT_NE(result.out.find(Written(row.form)), std::string::npos) << result.out;
    } else {
      EXPECT_EQ(result.out, Written(row.form)) << option;
    }
  }
  EXPECT_NE(help.find("the default is " + std::string(FormTable()[0].help)), std::string::npos);
  EXPECT_EQ(ParseOptions({}).form, FormTable()[0].form) << "the first row is the default";
}

// Each trait does what it says, seen in whole runs of codes.
TEST(FormTable, EachTraitIsWhatTheRunDoesWithTheForm) {
  const LocaleScope locale(generated_locale::kUtf8);
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  const std::string codes = "1-2\n1-3\n4\n";
  const std::string outline = "1\n\t2\n\t3\n4\n";
  for (const FormRow& row : FormTable()) {
    const std::string option = "--" + std::string(row.name);
    const RunResult written = RunOnFile({option}, codes);
    ASSERT_EQ(written.status, 0) << option << written.err;
    // The builder's text, its line end and written as it is made where the row says so, is
    // what the form's maker writes of the same tree.
    EXPECT_EQ(written.out, RunOnFile({"--from-outline", option}, outline).out) << option;
    // A code that does not decode is refused, with nothing written, by the forms in UTF-8 alone.
    const RunResult undecodable = RunOnFile({option}, "1-2\n1-\xff\n");
    EXPECT_EQ(undecodable.status, row.needsUtf8 ? 1 : 0) << option << undecodable.err;
    if (row.needsUtf8) {
      EXPECT_EQ(undecodable.out, "") << option;
    }
    // A node that no code spells where it stands (a hyphen in its text) is refused by the forms
    // that refuse nodes, before anything is written.
    const RunResult unspellable = RunOnFile({"--from-outline", option}, "a\nb-c\n");
    EXPECT_EQ(unspellable.status, row.refusesNodes ? 1 : 0) << option << unspellable.err;
    if (row.refusesNodes) {
      EXPECT_EQ(unspellable.out, "") << option;
    }
  }
}

}  // namespace

}  // namespace pathtree::converter
