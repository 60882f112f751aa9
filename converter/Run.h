#pragma once
// One run carried out as its plan says: the input read, converted and written in the chosen form
// to the output, standard output or the file that -o names, with progress on err's terminal.

#include "converter/Options.h"
#include "converter/Plan.h"

namespace pathtree::converter {

// Carries out plan for options, writing to the descriptor out (where -o names no file) and
// progress to err. Raises what fails, for ReportFailure to tell of; a file that -o names is
// replaced only when the run succeeds.
void ExecutePlan(const Plan& plan, const Options& options, int out, int err);

}  // namespace pathtree::converter
