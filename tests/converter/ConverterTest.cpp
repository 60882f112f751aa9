// One run of the converter in this process, on random codes under the real locales, against the
// plain reading of the rules: the outline that the reference builds, or the refusal of the first
// line with a segment that no outline line can carry (a CR that a double-byte character takes as
// its second byte among them).
#include "converter/Converter.h"

#include "tests/converter/RunOnFile.h"

#include "tests/support/GeneratedLocales.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

RunResult Convert(const std::string& input) { return RunOnFile({"--lf"}, input); }

std::string RandomCodes(std::mt19937& random) {
  // Lead bytes of GBK, Shift_JIS and Big5 before a CR, a hyphen, a quote or a letter.
  static const std::vector<std::string> pieces = {"1", "a", "A", "-", "-", ",", " ", "\"", "\t", "\r", "\n",
                                                  "\r\n", "\x81", "\xa4", "\x81\r", "\xa4\r", "\x95"};
  std::string text;
  for (int i = static_cast<int>(random() % 24); i > 0; --i) text += pieces[random() % pieces.size()];
  return text;
}

class ConverterRandomCodes : public ::testing::TestWithParam<const char*> {};

TEST_P(ConverterRandomCodes, GivesTheReferenceOutlineOrRefusesTheFirstUncarriedSegment) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  std::mt19937 random(16);
  for (int round = 0; round < 1500; ++round) {
    const std::string input = RandomCodes(random);
    const std::vector<std::string> codes = reference::LinesOf(input);
    const RunResult result = Convert(input);
    const std::size_t refused = reference::FirstUncarriedCode(codes);
    if (refused != 0) {
      ASSERT_EQ(result.status, 1) << testing::PrintToString(input);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(":" + std::to_string(refused) + ": segment \""), std::string::npos) << result.err;
      continue;
    }
    std::string expected = reference::Build(codes);
    std::erase(expected, '\r');
    ASSERT_EQ(result.status, 0) << testing::PrintToString(input) << result.err;
    ASSERT_EQ(result.out, expected) << testing::PrintToString(input);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ConverterRandomCodes,
                         ::testing::Values("C", generated_locale::kGbk, generated_locale::kShiftJis,
                                           generated_locale::kBig5, generated_locale::kEucJp));

// Random labelled lists in the readings of a list: a label is cut where whole characters spell
// its separator, an outline written with labels is the reference's and reads back as itself or
// is refused, and codes read back as the same tree or are refused.
std::string RandomRecords(std::mt19937& random) {
  // The separators of both readings and of labels, line ends, NUL, blanks, and double-byte
  // characters of GBK, Big5 and Shift_JIS whose second byte is the label separator.
  static const std::vector<std::string> pieces = {"a", "A", "b", "/", "/", "|", "|", "-", " ", "\t", "\r", "\n", "\r\n",
                                                  std::string(1, '\0'), "\xd8|", "\xab|", "\x93|", "\x81", "\"", ","};
  std::string text;
  for (int i = static_cast<int>(random() % 30); i > 0; --i) text += pieces[random() % pieces.size()];
  return text;
}

bool RefusedAsCodes(const RunResult& result) {
  for (const char* why : {"cannot stand in a path code", "the label separator", "cannot end a line of path codes",
                          "would merge with an equal node"})
    if (result.err.find(why) != std::string::npos) return result.status == 1 && result.out.empty();
  return false;
}

class ConverterRandomLabelledLists : public ::testing::TestWithParam<const char*> {};

TEST_P(ConverterRandomLabelledLists, CutLabelsWhereTheReferenceDoesAndReadBackOrAreRefused) {
  const LocaleScope locale(GetParam());
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  std::mt19937 random(30);
  const std::string labelSeparators[] = {"|", "\t", "-"};
  for (int round = 0; round < 600; ++round) {
    const bool nul = round % 4 == 3;
    // -z takes an input for lines where it holds line ends and no NUL.
    const std::string input = RandomRecords(random) + (nul ? std::string(1, '\0') : "");
    const std::string& labelSeparator = labelSeparators[static_cast<std::size_t>(round) % 3];
    reference::ListReading reading;
    reading.separator = round % 2 == 0 ? "/" : "";
    reading.merge = (round / 2) % 2 == 0;
    std::vector<std::string> args{"--labels=" + labelSeparator};
    if (!reading.separator.empty()) args.insert(args.end(), {"-d", reading.separator});
    if (reading.merge) args.push_back("-m");
    if (nul) args.push_back("-z");
    std::vector<std::string> codes;
    std::vector<std::optional<std::string>> labels;
    for (const std::string& record : reference::RecordsOf(input, nul)) {
      const std::size_t at = reference::FindLabelSeparator(record, labelSeparator);
      codes.push_back(record.substr(0, at));
      labels.push_back(at == std::string::npos ? std::nullopt : std::optional(record.substr(at + labelSeparator.size())));
    }
    const std::string shown = testing::PrintToString(input) + " " + testing::PrintToString(args);
    const std::optional<std::string> expected = reference::LabelledOutline(reference::List(codes, reading, labels));
    const auto with = [&](std::vector<std::string> more) {
      std::vector<std::string> all = args;
      all.insert(all.end(), more.begin(), more.end());
      return all;
    };
    const RunResult outline = RunOnFile(with({"--lf"}), input);
    if (!expected) {
      ASSERT_EQ(outline.status, 1) << shown;
      ASSERT_NE(outline.err.find("cannot stand in an outline line"), std::string::npos) << shown << outline.err;
    } else {
      ASSERT_EQ(outline.status, 0) << shown << outline.err;
      ASSERT_EQ(outline.out, *expected) << shown;
      const RunResult readBack = RunOnFile({"--from-outline", "--labels", "--lf"}, outline.out);
      ASSERT_EQ(readBack.status, 0) << shown << readBack.err;
      ASSERT_EQ(readBack.out, outline.out) << shown;
    }
    const RunResult codesOut = RunOnFile(with({"--codes"}), input);
    if (codesOut.status != 0) {
      ASSERT_TRUE(RefusedAsCodes(codesOut)) << shown << codesOut.err;
      continue;
    }
    ASSERT_EQ(RunOnFile(with({"--codes"}), codesOut.out).out, codesOut.out) << shown;
    if (expected) {
      ASSERT_EQ(RunOnFile(with({"--lf"}), codesOut.out).out, *expected) << shown;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ConverterRandomLabelledLists,
                         ::testing::Values("C", generated_locale::kUtf8, generated_locale::kGbk,
                                           generated_locale::kShiftJis, generated_locale::kBig5,
                                           generated_locale::kEucJp));

}  // namespace

}  // namespace pathtree::converter
