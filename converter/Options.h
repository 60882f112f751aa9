#pragma once
// The command line of pathtree-outline: which form to write, how to read the input, and the
// input files in order.

#include <pathtree/ListTree.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pathtree::converter {

// What the converter writes.
enum class OutputForm {
  Outline,    // the outline text byte for byte, CR LF after every line
  OutlineLf,  // the same with LF line ends
  Tree,       // the tree drawn for a person, one node a line
  Codes,      // every node's own path code, one a line
};

// What the command line asks for.
struct Options {
  OutputForm form = OutputForm::Outline;  // one at a time
  bool fromOutline = false;  // the input is outline text, not path codes
  bool check = false;        // read and check only; write nothing
  bool help = false;         // print the usage on standard output, convert nothing
  bool version = false;      // print the version, convert nothing
  std::vector<std::string> files;  // in order; "-" is standard input; none means standard input

  // How a list is read, where it is not read as the window reads it.
  BuildOptions list;                  // -d, -m, -s, --sort, -r
  bool nullRecords = false;           // -z: records end at NUL
  bool sorted = false;                // --sorted: each root's (merged, each branch's) codes together
  std::optional<std::string> labels;  // --labels[=SEP]: a code, SEP, a label on each line
  std::size_t indent = 1;             // --indent=N: blanks that make one level of an outline
  bool indentGiven = false;
  bool ReadsAList() const noexcept {
    return !list.separator.empty() || list.Merges() || list.caseSensitive || nullRecords || labels.has_value() ||
           sorted;
  }
};

// A command line that names no valid run; what() says what is wrong.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program's name. "--" ends the options and "-" is a file.
// Raises UsageError for an unknown option, for two output forms, for an option without its
// value and for options that conflict.
Options ParseOptions(const std::vector<std::string>& arguments);

// The one-line synopsis, and the full text that --help prints.
extern const char* const kUsageLine;
extern const char* const kHelpText;

}  // namespace pathtree::converter
