#pragma once
// One run of pathtree-outline: its options read, the way through them planned and carried out,
// and every failure turned into one message on standard error and an exit status.

#include "converter/Failure.h"
#include "converter/Plan.h"

#include <string>
#include <vector>

namespace pathtree::converter {

// Runs the program on its arguments (without the program's name), writing to the descriptors
// out and err, and gives the exit status.
int RunConverter(const std::vector<std::string>& arguments, int out, int err, const PartsRule& partsRule = {});

}  // namespace pathtree::converter
