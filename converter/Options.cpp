#include "converter/Options.h"

#include <optional>

namespace pathtree::converter {

const char* const kUsageLine = "Usage: pathtree-outline [OPTION]... [FILE]...\n";

const char* const kHelpText =
    "Usage: pathtree-outline [OPTION]... [FILE]...\n"
    "Turn path codes such as 1-2-2-1, one a line, into an indented outline or a tree.\n"
    "Reads the FILEs in turn as one list, or standard input when there is none or a FILE is -.\n"
    "\n"
    "Output forms (one at a time; the default is the outline text with CR LF line ends):\n"
    "      --lf            the outline text with LF line ends\n"
    "      --tree          the tree drawn with the characters that tree(1) uses\n"
    "      --codes         every node's own path code, one a line\n"
    "\n"
    "Input and checking:\n"
    "      --from-outline  the input is outline text (leading tabs or blanks give the level)\n"
    "      --check         read and check the input, write nothing\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the input cannot become an outline (a bad level, a\n"
    "segment that no outline line can carry), 2 for a bad command line, a file that cannot be\n"
    "read or written, or a lack of memory.\n";

namespace {

std::optional<OutputForm> FormOf(const std::string& option) {
  if (option == "--lf") return OutputForm::OutlineLf;
  if (option == "--tree") return OutputForm::Tree;
  if (option == "--codes") return OutputForm::Codes;
  return std::nullopt;
}

// Applies one option other than an output form; false when it is unknown.
bool ApplyFlag(const std::string& option, Options& options) {
  if (option == "--from-outline") options.fromOutline = true;
  else if (option == "--check") options.check = true;
  else if (option == "--help") options.help = true;
  else if (option == "--version") options.version = true;
  else return false;
  return true;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool formGiven = false;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      options.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (const auto form = FormOf(argument)) {
      if (formGiven && *form != options.form) throw UsageError("only one output form at a time");
      options.form = *form;
      formGiven = true;
    } else if (!ApplyFlag(argument, options)) {
      throw UsageError("unknown option '" + argument + "'");
    }
  }
  return options;
}

}  // namespace pathtree::converter
