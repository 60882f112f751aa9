#pragma once
// One run of pathtree-outline: read the input, convert it, write the chosen form, and turn every
// failure into a message on standard error and an exit status.

#include <string>
#include <vector>

namespace pathtree::converter {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;  // the input cannot become an outline
inline constexpr int kExitFailure = 2;   // a bad command line, a failed read or write, no memory

// Runs the program on its arguments (without the program's name), writing to the descriptors
// out and err, and gives the exit status.
int RunConverter(const std::vector<std::string>& arguments, int out, int err);

}  // namespace pathtree::converter
