#pragma once
// One run of pathtree-outline: read the input, convert it, write the chosen form, and turn every
// failure into a message on standard error and an exit status.

#include <cstddef>
#include <string>
#include <vector>

namespace pathtree::converter {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;  // the input cannot become an outline
inline constexpr int kExitFailure = 2;   // a bad command line, a failed read or write, no memory

// Which files of codes are converted in parts side by side, each part on a thread of its own: a
// file (not standard input) of fromBytes or more, in as many parts as there are cores, or
// mostParts where it is not 0. The program's own rule is the default; the result is the same
// under any rule, so tests may cut small files into many parts.
struct PartsRule {
  std::size_t fromBytes = std::size_t{4} << 20;
  std::size_t mostParts = 0;
};

// Runs the program on its arguments (without the program's name), writing to the descriptors
// out and err, and gives the exit status.
int RunConverter(const std::vector<std::string>& arguments, int out, int err, const PartsRule& partsRule = {});

}  // namespace pathtree::converter
