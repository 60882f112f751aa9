#pragma once
// The command line of pathtree-outline: which form to write, how to read the input, and the
// input files in order.

#include <pathtree/ListTree.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pathtree::converter {

// What the converter writes; FormTable() tells of each.
enum class OutputForm {
  Outline,      // the outline text with LF line ends
  OutlineCrLf,  // the outline text byte for byte as the library writes it, CR LF after every line
  Tree,         // the tree drawn for a person, one node a line
  Codes,        // every node's own path code, one a line
  Json,         // the tree as nested JSON objects
  Html,         // the tree as a page of nested lists whose branches open and close
};

// When --tree colours its branches apart from its leaves.
enum class ColorWhen {
  Auto,    // when standard output is a terminal and NO_COLOR is not set
  Always,
  Never,
};

// What the command line asks for.
struct Options {
  OutputForm form = OutputForm::Outline;  // one at a time
  bool fromOutline = false;  // the input is outline text, not path codes
  bool check = false;        // read and check only; write nothing
  bool help = false;         // print the usage on standard output, convert nothing
  bool version = false;      // print the version, convert nothing
  std::vector<std::string> files;  // in order; "-" is standard input; none means standard input
  // Levels shown, from the top: nodes deeper than that are left out of every form.
  std::size_t maxDepth = std::numeric_limits<std::size_t>::max();
  bool noReport = false;              // no summary line after the tree
  ColorWhen color = ColorWhen::Auto;  // for --tree
  std::string output;                 // the file written in place of standard output; empty for none
  std::size_t threads = 0;            // --parallel=N: the threads of the run; 0 for ThreadCount()'s default

  // How a list is read, where it is not read as the window reads it.
  BuildOptions list;                  // -d, -m, -s, --sort, -r
  bool nullRecords = false;           // -z: records end at NUL
  bool sorted = false;                // --sorted: each root's (merged, each branch's) codes together
  std::optional<std::string> labels;  // --labels[=SEP]: a code, SEP, a label on each line
  bool csv = false;                   // --csv: CSV records, a code and its label
  std::size_t indent = 1;             // --indent=N: blanks that make one level of an outline
  bool indentGiven = false;
  bool ReadsAList() const noexcept {
    return SplitsOrBuildsAList() || nullRecords || labels.has_value() || csv || sorted;
  }
  // Whether codes are split or built other than as the window does; an outline has no codes.
  bool SplitsOrBuildsAList() const noexcept {
    return !list.separator.empty() || list.Merges() || list.caseSensitive;
  }
};

// A command line that names no valid run; what() says what is wrong.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program's name, in the GNU manner: short options may be given
// together (-tL2), an option's argument in the same word or the next (-L2, -L 2, --max-depth=2,
// --max-depth 2), an optional one only after "=" (--color=never). "--" ends the options and "-"
// is a file. Raises UsageError for an unknown option, a missing or bad argument, two output
// forms, or options that conflict. --help and --version end the reading where they stand, as
// in GNU programs: the first of them is the one set, the words after it are not read, and no
// conflict counts, but a bad option before it is still an error.
Options ParseOptions(const std::vector<std::string>& arguments);

// The one-line synopsis, and the full text that --help prints, its output forms from FormTable().
extern const char* const kUsageLine;
std::string HelpText();

}  // namespace pathtree::converter
