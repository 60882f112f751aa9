// Files of codes cut into many parts, built and written side by side, against the same files
// converted as one: every form, every join between parts, a root that comes back in a later
// part, a refusal in a later part named by its line in the whole file, a line longer than a part
// holds, and a closed pipe that stops every thread.
#include "converter/Converter.h"
#include "converter/forms/FormTable.h"

#include "tests/converter/ScratchFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace pathtree::converter {

namespace {

namespace fs = std::filesystem;

// Converted as one, however large.
constexpr PartsRule kAsOne{std::numeric_limits<std::size_t>::max(), 0};

struct Result {
  int status;
  std::string out;
  std::string err;
};

// The same status, messages and output; where the output differs, the first place it does, with
// some of what stands there, since the outputs run to megabytes.
::testing::AssertionResult Same(const Result& got, const Result& expected) {
  if (got.status != expected.status || got.err != expected.err)
    return ::testing::AssertionFailure() << "status " << got.status << " and " << testing::PrintToString(got.err)
                                         << " instead of " << expected.status << " and "
                                         << testing::PrintToString(expected.err);
  if (got.out == expected.out) return ::testing::AssertionSuccess();
  const auto place = static_cast<std::size_t>(
      std::mismatch(got.out.begin(), got.out.end(), expected.out.begin(), expected.out.end()).first - got.out.begin());
  const std::size_t from = place < 40 ? 0 : place - 40;
  return ::testing::AssertionFailure() << "the output differs from byte " << place << " of " << expected.out.size()
                                       << ": " << testing::PrintToString(got.out.substr(from, 100)) << " instead of "
                                       << testing::PrintToString(expected.out.substr(from, 100));
}

class PartsTest : public ::testing::Test {
public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pathtree-parts-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& name, const std::string& text) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static Result Convert(std::vector<std::string> arguments, const PartsRule& rule) {
    const ScratchFile out;
    const ScratchFile err;
    const int status = RunConverter(arguments, out.Fd(), err.Fd(), rule);
    return {status, out.Read(), err.Read()};
  }

protected:
  fs::path dir_;
};

// Sorted codes of roots root0, root1, ..., each with branches of its own, lines lines in all.
std::string CodesOfRoots(int roots, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int root = i * roots / lines;
    text += "root" + std::to_string(root) + "-" + std::to_string(i / 97 % 13) + "-" + std::to_string(i / 7 % 11) +
            "-" + std::to_string(i) + "\n";
  }
  return text;
}

// Every form, with and without a depth limit: the joins between parts differ in each (the
// drawing's summary, JSON's commas and brackets, the page's head and foot, codes of nodes).
std::vector<std::vector<std::string>> EveryForm() {
  std::vector<std::vector<std::string>> forms = {
      {},  {"--tree", "--noreport"}, {"--tree", "--color=always"}, {"--html", "--noreport"},
      {"-L1"}, {"-tL2"}, {"-JL1"}, {"-HL3"}, {"-cL2"},
  };
  for (const FormRow& row : FormTable()) forms.push_back({"--" + std::string(row.name)});
  return forms;
}
const std::vector<std::vector<std::string>> kForms = EveryForm();

// The reference for every form is the form of the loaded outline, which is written from the tree
// in one piece; the page is named by the file of codes.
Result FromOutline(const std::vector<std::string>& form, const std::string& outline, const std::string& codes) {
  std::vector<std::string> arguments = form;
  arguments.insert(arguments.end(), {"--from-outline", outline});
  Result result = PartsTest::Convert(arguments, kAsOne);
  for (std::size_t at; (at = result.out.find(outline)) != std::string::npos;) result.out.replace(at, outline.size(), codes);
  return result;
}

TEST_F(PartsTest, EveryFormOfAFileInManyPartsIsThatOfTheFileConvertedAsOne) {
  struct Input {
    const char* name;
    std::string codes;
  };
  // Few roots give parts of one root each and stretches within a part; many roots give parts of
  // many; a file of one root cannot be cut at all.
  const std::vector<Input> inputs = {
      {"few roots", CodesOfRoots(5, 60000)},
      {"many roots", CodesOfRoots(400, 30000)},
      {"one root", CodesOfRoots(1, 5000)},
      {"blank lines and a last line without an end", "\n\n" + CodesOfRoots(9, 20000) + "\n\nroot8-end"},
  };
  for (const Input& input : inputs) {
    const std::string path = File("codes", input.codes);
    const std::string outline = File("outline", Convert({path}, kAsOne).out);
    for (const std::vector<std::string>& form : kForms) {
      std::vector<std::string> arguments = form;
      arguments.push_back(path);
      const Result expected = FromOutline(form, outline, path);
      ASSERT_EQ(expected.status, 0) << expected.err;
      EXPECT_TRUE(Same(Convert(arguments, kAsOne), expected)) << input.name << ", " << testing::PrintToString(form);
      for (const std::size_t parts : {2u, 3u, 8u}) {
        EXPECT_TRUE(Same(Convert(arguments, {0, parts}), expected))
            << input.name << ", " << parts << " parts, " << testing::PrintToString(form);
      }
    }
  }
}

// The codes of CodesOfRoots, with a line of the root at the middle of the eighth from, in
// another letter case, once more after the lines of the root at the middle of the eighth to.
std::string RootComingBack(int roots, int lines, int from, int to) {
  const auto middleOf = [&](int eighth) { return roots * (2 * eighth + 1) / 16; };
  std::string text = CodesOfRoots(roots, lines);
  const std::size_t next = text.find("\nroot" + std::to_string(middleOf(to) + 1) + "-");
  text.insert(next + 1, "ROOT" + std::to_string(middleOf(from)) + "-new-line\n");
  return text;
}

TEST_F(PartsTest, ARootThatComesBackInALaterPartMakesTheFileOneConversion) {
  // Its new lines belong below that root in its own part, which the parts' outlines one after
  // another would not give. Parts of few roots are looked at on one thread, parts of many on
  // several; the root of every eighth comes back in every later one.
  for (const int roots : {16, 12000}) {
    for (int from = 0; from < 8; ++from) {
      for (int to = from + 1; to < 8; ++to) {
        const std::string path = File("codes", RootComingBack(roots, 40000, from, to));
        EXPECT_TRUE(Same(Convert({path}, {0, 8}), Convert({path}, kAsOne)))
            << roots << " roots, from the eighth " << from << " to " << to;
      }
    }
    const std::string path = File("codes", RootComingBack(roots, 40000, 2, 5));
    for (const std::vector<std::string>& form : {std::vector<std::string>{"--tree"}, {"--json"}}) {
      std::vector<std::string> arguments = form;
      arguments.push_back(path);
      EXPECT_TRUE(Same(Convert(arguments, {0, 8}), Convert(arguments, kAsOne))) << testing::PrintToString(form);
    }
    const std::string root = "root" + std::to_string(roots * 5 / 16);  // the middle of the eighth 2
    const std::string outline = Convert({path}, {0, 8}).out;
    const std::size_t at = outline.find("\n" + root + "\n");
    ASSERT_NE(at, std::string::npos) << roots;
    EXPECT_LT(outline.find("\tnew\n\t\tline\n", at), outline.find("\nroot", at + 1)) << roots;
  }
}

TEST_F(PartsTest, ARefusalInALaterPartNamesItsLineInTheWholeFile) {
  // Under the C locale a byte past ASCII does not decode, which JSON refuses while it reads.
  struct Refusal {
    std::vector<std::string> form;
    std::string code;
    std::string message;  // after the place
  };
  const std::vector<Refusal> refusals = {
      {{"--tree"}, "root7-\"\tb\"", "segment \"\\tb\" cannot stand in an outline line"},
      {{"--json"}, "root7-\xff", "code \"root7-\\xFF\" is not valid text in the locale's encoding (ASCII, or UTF-8 under the C "
                                   "locale); for text in another encoding set LC_ALL to a locale of it"},
  };
  std::vector<std::string> lines;
  const std::string codes = CodesOfRoots(8, 40000);
  for (std::size_t at = 0, end; (end = codes.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(codes.substr(at, end - at));
  struct Case {
    std::vector<std::size_t> refused;  // lines from 0 that hold a segment no outline line carries
    std::size_t named;                 // the line, from 1, that the message names
  };
  const std::vector<Case> cases = {
      {{39990}, 39991},         // in the last part
      {{21000}, 21001},         // in a middle part
      {{25000, 36000}, 25001},  // in two parts: the first in the file
      {{5, 39000}, 6},          // in the first part and the last
  };
  for (const Refusal& refusal : refusals) {
    for (const Case& c : cases) {
      std::vector<std::string> refusing = lines;
      for (const std::size_t line : c.refused) refusing[line] = refusal.code;
      std::string text;
      for (const std::string& line : refusing) text += line + "\n";
      const std::string path = File("refusing", text);
      const Result expected{1, "", "pathtree-outline: " + path + ":" + std::to_string(c.named) + ": " + refusal.message + "\n"};
      std::vector<std::string> arguments = refusal.form;
      arguments.push_back(path);
      EXPECT_TRUE(Same(Convert(arguments, {0, 8}), expected)) << c.named;
      EXPECT_TRUE(Same(Convert(arguments, kAsOne), expected)) << c.named;
    }
  }
}

TEST_F(PartsTest, ALineLongerThanAPartHoldsMakesTheFileOneConversion) {
  // A part holds lines of up to a mebibyte, the file as one up to 16: a longer line in a later
  // part is converted, or refused by its line in the whole file, as if the file were never cut.
  std::vector<std::string> lines;
  const std::string codes = CodesOfRoots(8, 40000);
  for (std::size_t at = 0, end; (end = codes.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(codes.substr(at, end - at));
  struct Case {
    std::size_t bytes;    // of the long line's last segment
    std::string refusal;  // after the place, where the line is refused
  };
  const std::vector<Case> cases = {{(std::size_t{3} << 20) / 2, ""}, {std::size_t{17} << 20, "line longer than 16 MiB"}};
  for (const Case& c : cases) {
    std::vector<std::string> longer = lines;
    longer[30000] = "root6-" + std::string(c.bytes, 'y');
    std::string text;
    for (const std::string& line : longer) text += line + "\n";
    const std::string path = File("long", text);
    for (const std::vector<std::string>& form : {std::vector<std::string>{}, {"--tree"}}) {
      std::vector<std::string> arguments = form;
      arguments.push_back(path);
      const Result whole = Convert(arguments, kAsOne);
      const Result expected = c.refusal.empty() ? Result{0, whole.out, ""}
                                                : Result{2, "", "pathtree-outline: " + path + ":30001: " + c.refusal + "\n"};
      EXPECT_TRUE(Same(whole, expected)) << c.bytes << ", " << testing::PrintToString(form);
      EXPECT_TRUE(Same(Convert(arguments, {0, 8}), whole)) << c.bytes << ", " << testing::PrintToString(form);
    }
  }
}

TEST_F(PartsTest, AClosedPipeStopsEveryThreadAndIsReportedWhereSigpipeIsIgnored) {
  const std::string path = File("codes", CodesOfRoots(12, 200000));
  struct sigaction ignore{};
  struct sigaction before{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
  for (const std::vector<std::string>& form : {std::vector<std::string>{}, {"--tree"}, {"--json"}, {"--html"}}) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    const ScratchFile err;
    std::vector<std::string> arguments = form;
    arguments.push_back(path);
    const int status = RunConverter(arguments, pipe[1], err.Fd(), {0, 8});
    ::close(pipe[1]);
    EXPECT_EQ(status, 2) << testing::PrintToString(form);
    EXPECT_EQ(err.Read(), "pathtree-outline: write error: Broken pipe\n") << testing::PrintToString(form);
  }
  ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace

}  // namespace pathtree::converter
