// The one report of a failure: every kind of failure gives its message on standard error and its
// exit status, those that no step raises on purpose among them, so that none ends in an abort.
#include "converter/Failure.h"

#include "converter/convert/RefusedLine.h"
#include "converter/Options.h"
#include "converter/out/Output.h"

#include "tests/converter/ScratchFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace pathtree::converter {

namespace {

TEST(ReportFailure, TellsOfEveryFailureWithItsExitStatus) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a bad command line", std::make_exception_ptr(UsageError("unknown option '-q'")), kExitFailure,
       "pathtree-outline: unknown option '-q'\nUsage: pathtree-outline [OPTION]... [FILE]...\n"
       "Try 'pathtree-outline --help' for more information.\n"},
      {"bad input", std::make_exception_ptr(InputContentError("in:3: Invalid level (2) for item \"x\"", kExitBadInput)),
       kExitBadInput, "pathtree-outline: in:3: Invalid level (2) for item \"x\"\n"},
      {"a refused line", std::make_exception_ptr(RefusedLine("in", 4, "segment \"\\tx\" cannot stand in an outline line")),
       kExitBadInput, "pathtree-outline: in:4: segment \"\\tx\" cannot stand in an outline line\n"},
      {"a failed write", std::make_exception_ptr(WriteError(ENOSPC)), kExitFailure,
       "pathtree-outline: write error: No space left on device\n"},
      {"no memory", std::make_exception_ptr(std::bad_alloc()), kExitFailure, "pathtree-outline: out of memory\n"},
      // Raised by no step on purpose: a lock or a thread that the system refuses.
      {"a failure of the system",
       std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                                 "a lock")),
       kExitFailure,
       "pathtree-outline: a lock: " + std::make_error_code(std::errc::resource_deadlock_would_occur).message() + "\n"},
      {"a logic error", std::make_exception_ptr(std::out_of_range("vector::_M_range_check")), kExitFailure,
       "pathtree-outline: vector::_M_range_check\n"},
      {"not an exception", std::make_exception_ptr(7), kExitFailure, "pathtree-outline: unexpected failure\n"},
  };
  for (const Case& c : cases) {
    const ScratchFile err;
    EXPECT_EQ(ReportFailure(c.failure, err.Fd()), c.status) << c.name;
    EXPECT_EQ(err.Read(), c.message) << c.name;
  }
}

}  // namespace

}  // namespace pathtree::converter
