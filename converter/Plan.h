#pragma once
// The way through the converter that the options choose, worked out before any input is read.

#include "converter/forms/FormTable.h"
#include "converter/Options.h"
#include "converter/read/KeptInput.h"

#include <cstddef>
#include <optional>

namespace pathtree::converter {

// Which files of codes are converted in parts side by side, each part on a thread of its own: a
// file (not standard input) of fromBytes or more, in as many parts as there are threads, or
// mostParts where it is not 0; and how much of a list from a pipe is kept to be read again
// (KeptInput.h). The program's own rule is the default; the result is the same under any rule,
// so tests may cut small files into many parts and keep little of a pipe.
struct PartsRule {
  std::size_t fromBytes = std::size_t{4} << 20;
  std::size_t mostParts = 0;
  std::size_t mostKeptBytes = kMostKeptInputBytes;
};

// What the input is read as.
enum class Way {
  Codes,    // path codes in the window's reading, through the outline builder
  Outline,  // outline text, loaded as a tree
  List,     // a list in the options of reading a list (convert/ListConversion.h)
};

struct Plan {
  Way way = Way::Codes;
  const FormRow* form = nullptr;  // the form written, from FormTable()
  // The builders' outline text goes out as it is made: the form is the outline text, and no
  // depth limit leaves nodes out.
  bool writesOutlineText = false;
  // With Way::Codes, the size of the one file that is tried in parts first (CodesConversion.h), in
  // at most mostParts parts; none where the input is read whole.
  std::optional<std::size_t> partsOf;
  std::size_t mostParts = 0;
  // The same where the outline text is written while the parts are built (WritingAhead.h).
  std::size_t mostPartsWrittenAhead = 0;
  // With Way::Codes, standard input that cannot be read again, the one input, is kept first
  // (KeptInput.h), up to mostKeptBytes, and tried in parts as a file of its size is (PlanParts):
  // the default reading writes nothing before its input ends, so keeping it changes nothing
  // written.
  bool keepsStandardInput = false;
  PartsRule partsRule;
  // With Way::List, the most bytes of a pipe kept to be read again.
  std::size_t mostKeptBytes = kMostKeptInputBytes;
};

// The plan for options, after the thread count is set; looks at the size of the one input file,
// or of standard input where it is that file.
Plan PlanRun(const Options& options, const PartsRule& partsRule);

// With Way::Codes, whether the one input of size bytes is tried in parts, and in how many, as
// plan.partsRule says.
void PlanParts(Plan& plan, std::size_t size);

}  // namespace pathtree::converter
