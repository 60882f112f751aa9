// The incremental builder gives what BuildOutline gives for the same list, errors included.
#include "outline/OutlineBuilder.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

std::string Written(const std::vector<std::string>& codes) {
  OutlineWriter writer;
  for (const std::string& code : codes) writer.Add(code);
  const auto stream = writer.Finish();
  EXPECT_EQ(stream->Position(), 0u);
  return stream->DataString();
}

TEST(OutlineWriter, GivesTheTextOfBuildOutlineForTheSameCodes) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {"", "  "},
      {"1-1", "1-2-1", "1-2-2-1", "1-2-2-2", "1-2-2-3", "1-3-1", "1-3-2-1", "1-3-2-2", "2", "3-1", "3-2"},
      {"1-2", "2-1", "1-3", "Ab-c", "aB-C", "-1", "1-2-1", "1-3", "1-2-2"},
  };
  for (const auto& codes : lists) EXPECT_EQ(Written(codes), BuildOutline(codes)->DataString());
}

TEST(OutlineWriter, FailsAsIfMemoryRanOutPastTheSizeLimit) {
  // Depth costs a tab per level on each line, so this one code asks for more than the limit.
  std::string code = "1";
  while (code.size() < 200000) code += "-1";
  OutlineWriter writer;
  EXPECT_THROW(writer.Add(code), std::bad_alloc);
}

}  // namespace
