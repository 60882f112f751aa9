#include "converter/Options.h"

#include <optional>

namespace pathtree::converter {

const char* const kUsageLine = "Usage: pathtree-outline [OPTION]... [FILE]...\n";

const char* const kHelpText =
    "Usage: pathtree-outline [OPTION]... [FILE]...\n"
    "Turn path codes such as 1-2-2-1, one a line, into an indented outline or a tree.\n"
    "Reads the FILEs in turn as one list, or standard input when there is none or a FILE is -.\n"
    "By default hyphens, commas and runs of blanks separate segments, letter case is ignored, and\n"
    "only neighbouring codes share a prefix: a branch that comes back later is written again\n"
    "(--merge joins it).\n"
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
    "Reading a list:\n"
    "  -d, --separator=STRING  only STRING separates segments (/, ., ::); hyphens, blanks,\n"
    "                          commas and quotes are text; empty segments are skipped\n"
    "  -m, --merge             every node once: each branch merged wherever its codes stand\n"
    "  -s, --case-sensitive    segments compare byte for byte (letter case kept)\n"
    "      --sort=WORD         siblings sorted by name or by version (1-2 before 1-10);\n"
    "                          implies --merge\n"
    "  -r, --reverse           the sorted order reversed\n"
    "  -z, --null              input records end at NUL (find -print0), not at line ends\n"
    "      --labels[=SEP]      each line is a code, SEP (a tab by default) and a label\n"
    "      --indent=N          with --from-outline: N blanks make one level (a tab is one)\n"
    "      --sorted            each root's codes stand together (with --merge, each branch's):\n"
    "                          written as read, in bounded memory\n"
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

// The options of reading a list. Applies the option at arguments[at], taking its value from the
// next argument where it needs one and is not given one with it; false when it is none of them.
bool ApplyListOption(const std::vector<std::string>& arguments, std::size_t& at, Options& options) {
  const std::string& option = arguments[at];
  // The value of an option given as --long=VALUE, -sVALUE, or with VALUE as the next argument.
  const auto value = [&](std::string_view longName, std::string_view shortName) -> std::optional<std::string> {
    const std::string_view given = option;
    if (given.size() > longName.size() && given.starts_with(longName) && given[longName.size()] == '=')
      return std::string(given.substr(longName.size() + 1));
    if (!shortName.empty() && given.size() > shortName.size() && given.starts_with(shortName))
      return std::string(given.substr(shortName.size()));
    if (given != longName && (shortName.empty() || given != shortName)) return std::nullopt;
    if (at + 1 == arguments.size()) throw UsageError("option '" + option + "' needs a value");
    return arguments[++at];
  };
  if (option == "-m" || option == "--merge") options.list.merge = true;
  else if (option == "-s" || option == "--case-sensitive") options.list.caseSensitive = true;
  else if (option == "-r" || option == "--reverse") options.list.reverse = true;
  else if (option == "-z" || option == "--null") options.nullRecords = true;
  else if (option == "--sorted") options.sorted = options.list.branchesTogether = true;
  else if (option == "--labels") options.labels.emplace(1, '\t');
  else if (const auto separator = value("--labels", "")) options.labels = *separator;
  else if (const auto separator = value("--separator", "-d")) options.list.separator = *separator;
  else if (const auto order = value("--sort", "")) {
    if (*order == "name") options.list.order = SiblingOrder::Name;
    else if (*order == "version") options.list.order = SiblingOrder::Version;
    else throw UsageError("--sort takes name or version, not '" + *order + "'");
  } else if (const auto blanks = value("--indent", "")) {
    if (blanks->empty() || blanks->size() > 4 || blanks->find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(*blanks) == 0)
      throw UsageError("--indent takes a number of blanks from 1 to 9999, not '" + *blanks + "'");
    options.indent = std::stoul(*blanks);
    options.indentGiven = true;
  } else {
    return false;
  }
  if ((option == "-d" || option.starts_with("--separator")) && options.list.separator.empty())
    throw UsageError("the separator of --separator may not be empty");
  if (option.starts_with("--labels=") && options.labels->empty())
    throw UsageError("the separator of --labels may not be empty");
  return true;
}

// Options that make no sense together, each named in the message.
void CheckConflicts(const Options& options) {
  if (options.fromOutline && options.nullRecords) throw UsageError("--null and --from-outline conflict");
  if (options.indentGiven && !options.fromOutline) throw UsageError("--indent needs --from-outline");
  if (options.sorted && options.list.order != SiblingOrder::Input) throw UsageError("--sorted and --sort conflict");
  if (options.sorted && options.fromOutline) throw UsageError("--sorted and --from-outline conflict");
  if (options.sorted && options.labels) throw UsageError("--sorted and --labels conflict");
  if (options.list.reverse && options.list.order == SiblingOrder::Input)
    throw UsageError("--reverse needs --sort=name or --sort=version");
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool formGiven = false;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      options.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (const auto form = FormOf(argument)) {
      if (formGiven && *form != options.form) throw UsageError("only one output form at a time");
      options.form = *form;
      formGiven = true;
    } else if (!ApplyFlag(argument, options) && !ApplyListOption(arguments, at, options)) {
      throw UsageError("unknown option '" + argument + "'");
    }
  }
  CheckConflicts(options);
  return options;
}

}  // namespace pathtree::converter
