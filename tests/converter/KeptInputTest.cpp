// A list from a real pipe on standard input, kept in memory to be read again, against the same
// list on standard input redirected from a file: the same bytes written, the same message and
// exit status, whether the builder gives the list, falls back to the tree path on a branch that
// comes back or on a refusal, or the pipe holds more than is kept, so that the tree path reads
// the bytes kept and then the rest of the pipe.
#include "converter/Converter.h"

#include "tests/converter/ScratchFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pathtree::converter {

namespace {

using namespace std::string_literals;

struct Result {
  int status;
  std::string out;
  std::string err;
  bool operator==(const Result&) const = default;
};

void PrintTo(const Result& result, std::ostream* out) {
  *out << "status " << result.status << ", " << result.out.size() << " bytes out, err \"" << result.err << "\"";
}

// Runs the converter with descriptor 0 taken from the given one, put back after.
template <class Feeding>
Result RunOnStandardInput(const std::vector<std::string>& arguments, int input, const PartsRule& rule,
                          Feeding&& feeding) {
  const int saved = ::dup(0);
  EXPECT_GE(saved, 0);
  EXPECT_EQ(::dup2(input, 0), 0);
  ::close(input);
  const ScratchFile out;
  const ScratchFile err;
  std::thread feeder(feeding);
  const int status = RunConverter(arguments, out.Fd(), err.Fd(), rule);
  // The pipe's last reader goes: a feeder left writing fails, and ends.
  ::dup2(saved, 0);
  ::close(saved);
  feeder.join();
  return {status, out.Read(), err.Read()};
}

Result FromPipe(const std::vector<std::string>& arguments, const std::string& bytes, const PartsRule& rule) {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const int writeEnd = ends[1];
  return RunOnStandardInput(arguments, ends[0], rule, [&bytes, writeEnd] {
    for (std::size_t at = 0; at < bytes.size();) {
      // In small writes, as a pipe hands on what a program writes a piece at a time.
      const ssize_t put = ::write(writeEnd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 4096));
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    ::close(writeEnd);
  });
}

Result FromFile(const std::vector<std::string>& arguments, const std::string& bytes, const PartsRule& rule = {}) {
  const ScratchFile file;
  file.Write(bytes);
  return RunOnStandardInput(arguments, ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC), rule, [] {});
}

class KeptInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before_), 0);
  }
  void TearDown() override { ::sigaction(SIGPIPE, &before_, nullptr); }

private:
  struct sigaction before_{};
};

// Paths r/0 ... under one root, count of them, and then what follows.
std::string Paths(int count, const std::string& after = "") {
  std::string text;
  for (int i = 0; i < count; ++i) text += "r/" + std::to_string(i % 977) + "/" + std::to_string(i) + "\n";
  return text + after;
}

// Each case read from a pipe keeping nothing, a little, a part of the list or all of it.
const std::vector<PartsRule> kRules = {{.mostKeptBytes = 0}, {.mostKeptBytes = 4096}, {.mostKeptBytes = 1 << 20}, {}};

struct Case {
  const char* what;
  std::vector<std::string> arguments;
  std::string list;
  int status;
  std::string err;  // the whole message, where the run fails
};

const std::string kRefused = "pathtree-outline: (standard input):%: segment \" x\" cannot stand in an outline line"
                             " (--tree, --json, --html or --codes can carry it)\n";

std::string RefusedAt(int line) {
  std::string message = kRefused;
  return message.replace(message.find('%'), 1, std::to_string(line));
}

TEST_F(KeptInputTest, APipeGivesWhatTheSameListRedirectedFromAFileGives) {
  const std::vector<Case> cases = {
      {"the builder's list", {"-d", "/"}, Paths(60000), 0, ""},
      {"merged", {"-d", "/", "-m", "-s"}, Paths(60000), 0, ""},
      {"a branch that comes back at the end", {"-d", "/", "-m"}, Paths(60000, "r/0/0/x\n"), 0, ""},
      {"a branch that comes back at the start", {"-d", "/", "-m"}, "r/5/y\nq\nr/5/z\n" + Paths(60000), 0, ""},
      {"a root out of order at the end", {"-d", "/", "--sort=name"}, Paths(60000, "a/1\n"), 0, ""},
      {"records, a branch that comes back", {"-z", "-d", "/", "-m"}, "a/b\0c\0a/d\0"s + std::string(70000, 'e') + "\0"s,
       0, ""},
      {"a refusal at the end", {"-d", "/", "-m"}, Paths(60000, "r/ x\n"), 1, RefusedAt(60001)},
      {"a refusal, then a branch that comes back", {"-d", "/", "-m"}, Paths(60000, "r/1/ x\nr/0/0/y\n"), 1,
       RefusedAt(60001)},
      {"a byte-order mark", {"-d", "/", "-m"}, "\xef\xbb\xbf" + Paths(60000, "r/0/0/x\n"), 0, ""},
      // larger than a list is read in parts from (4 MiB), cut between roots
      {"a large list", {"-d", "/", "-m"}, Paths(400000, "s/1\nt/1\n"), 0, ""},
      {"a large list, a branch that comes back in a later part", {"-d", "/", "-m"},
       Paths(400000, "s/1\nt/1\nr/0/0/x\n"), 0, ""},
      {"a large list, a refusal in a later part", {"-d", "/", "-m"}, Paths(400000, "s/1\nt/ x\n"), 1,
       RefusedAt(400002)},
      {"a line longer than is held", {"-d", "/"}, "a\n" + std::string(17 << 20, 'b') + "\n", 2,
       "pathtree-outline: (standard input):2: line longer than 16 MiB\n"},
  };
  for (const Case& c : cases) {
    const Result fromFile = FromFile(c.arguments, c.list);
    EXPECT_EQ(fromFile.status, c.status) << c.what;
    EXPECT_EQ(fromFile.err, c.err) << c.what;
    EXPECT_EQ(fromFile.out.empty(), c.status != 0) << c.what;
    for (const PartsRule& rule : kRules)
      EXPECT_EQ(FromPipe(c.arguments, c.list, rule), fromFile)
          << c.what << ", keeping " << rule.mostKeptBytes << " bytes";
  }
}

// Codes r0-0-0 ... of count lines, fifty under each root, and then what follows.
std::string Codes(int count, const std::string& after = "") {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "r" + std::to_string(i / 50) + "-" + std::to_string(i % 7) + "-" + std::to_string(i) + "\n";
  return text + after;
}

// The default reading from a pipe cut into four parts wherever it holds 4 KiB, keeping nothing,
// a little, a part of the list, or all of it, and from standard input redirected from a file in
// the same parts, against the file read as one.
const std::vector<PartsRule> kPartsRules = {{.fromBytes = 4096, .mostParts = 4, .mostKeptBytes = 0},
                                            {.fromBytes = 4096, .mostParts = 4, .mostKeptBytes = 4096},
                                            {.fromBytes = 4096, .mostParts = 4, .mostKeptBytes = 1 << 20},
                                            {.fromBytes = 4096, .mostParts = 4},
                                            {}};

TEST_F(KeptInputTest, TheDefaultReadingOfAPipeInPartsGivesWhatTheFileReadAsOneGives) {
  const PartsRule asOne{.fromBytes = std::size_t{1} << 62};
  const std::string refused = "pathtree-outline: (standard input):60002: segment \"  x\" cannot stand in an outline line";
  const std::vector<Case> cases = {
      {"the outline", {}, Codes(60000), 0, ""},
      {"a tree drawn to the second level", {"-t", "-L", "2"}, Codes(60000), 0, ""},
      {"JSON", {"-J"}, Codes(60000), 0, ""},
      {"a root that comes back in a later part", {}, "r5-x\n" + Codes(60000, "r5-y\n"), 0, ""},
      {"one root across every part", {}, "r-" + Codes(60000), 0, ""},
      {"a refusal in a later part", {}, Codes(60000, "z-1\nz-\"  x\"\n"), 1, refused + "\n"},
      {"a refusal in a later part, drawn", {"--tree"}, Codes(60000, "z-1\nz-\"  x\"\n"), 1, refused + "\n"},
      {"a byte-order mark", {}, "\xef\xbb\xbf" + Codes(60000), 0, ""},
      {"a check", {"--check"}, Codes(60000), 0, ""},
  };
  for (const Case& c : cases) {
    const Result asFile = FromFile(c.arguments, c.list, asOne);
    EXPECT_EQ(asFile.status, c.status) << c.what;
    EXPECT_EQ(asFile.err, c.err) << c.what;
    EXPECT_EQ(asFile.out.empty(), c.status != 0 || c.arguments == std::vector<std::string>{"--check"}) << c.what;
    for (const PartsRule& rule : kPartsRules) {
      EXPECT_EQ(FromPipe(c.arguments, c.list, rule), asFile) << c.what << ", keeping " << rule.mostKeptBytes << " bytes";
      EXPECT_EQ(FromFile(c.arguments, c.list, rule), asFile) << c.what << ", redirected, in parts";
    }
  }
}

TEST_F(KeptInputTest, AFileAfterThePipeIsReadAfterIt) {
  const ScratchFile file;
  file.Write("r/0/0/x\nz\n");
  const std::vector<std::string> arguments = {"-d", "/", "-m", "-", file.Path()};
  const Result fromFile = FromFile(arguments, Paths(30000));
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  for (const PartsRule& rule : kRules) EXPECT_EQ(FromPipe(arguments, Paths(30000), rule), fromFile) << rule.mostKeptBytes;
}

}  // namespace

}  // namespace pathtree::converter
