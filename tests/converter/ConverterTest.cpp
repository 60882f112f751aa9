// One run of the converter in this process, on random codes under the real locales, against the
// plain reading of the rules: the outline that the reference builds, or the refusal of the first
// line with a segment that no outline line can carry (a CR that a double-byte character takes as
// its second byte among them).
#include "converter/Converter.h"

#include "tests/converter/ScratchFile.h"

#include "tests/support/GeneratedLocales.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result Convert(const std::string& input) {
  const ScratchFile in;
  const ScratchFile out;
  const ScratchFile err;
  in.Write(input);
  const int status = RunConverter({"--lf", in.Path()}, out.Fd(), err.Fd());
  return {status, out.Read(), err.Read()};
}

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
    const Result result = Convert(input);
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

}  // namespace

}  // namespace pathtree::converter
