/*
 * Turns the words of the command line into an Options and composes the help text. ParseOptions()
 * runs an ArgumentReader over the words, which gathers files and settings in a Reading; an option
 * is looked up among the output forms of FormTable() first, then in kOptions, whose functions
 * store its value. Unknown options and bad values throw UsageError as they are met, while
 * conflicts between options wait until the words are read, so the order of options does not matter
 * to them. --help and --version stop the reading and skip that last check.
 */
#include "converter/Options.h"

#include "converter/forms/FormTable.h"
#include <pathtree/ThreadCount.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pathtree::converter {

// The same words open kHelpHead, so a change to one belongs in the other too.
const char* const kUsageLine = "Usage: pathtree-outline [OPTION]... [FILE]...\n";

namespace {

constexpr std::string_view kHelpHead =
    "Usage: pathtree-outline [OPTION]... [FILE]...\n"
    "Turn path codes such as 1-2-2-1, one a line, into an indented outline or a tree.\n"
    "Reads the FILEs in turn as one list, or standard input when there is none or a FILE is -.\n"
    "By default hyphens, commas and runs of blanks separate segments, letter case is ignored, and\n"
    "only neighbouring codes share a prefix: a branch that comes back later is written again\n"
    "(--merge joins it).\n"
    "\n";

// HelpText() puts the rows of FormTable() before this text, so a new output form brings its own
// help line, while an option added to kOptions needs its line written here by hand.
constexpr std::string_view kHelpTail =
    "\n"
    "What is written:\n"
    "  -L, --max-depth=N   show N levels from the top, and leave out the nodes below them\n"
    "      --noreport      no summary line of nodes, top-level nodes and depth\n"
    "      --color[=WHEN]  colour the branches of --tree apart from its leaves: WHEN is auto\n"
    "                        (the default: on a terminal, unless NO_COLOR is set), always or never\n"
    "  -o, --output=FILE   write to FILE, replacing it only when the run succeeds\n"
    "\n"
    "Input and checking:\n"
    "      --from-outline  the input is outline text (leading tabs or blanks give the level)\n"
    "      --check         read and check the input, write nothing\n"
    "  -j, --parallel=N    run on N threads at the most, 1 to 16 (the default: one for each\n"
    "                        CPU the program may use, as nproc counts them, up to 16)\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "Reading a list:\n"
    "  -d, --separator=STRING  only STRING separates segments (/, ., ::); hyphens, blanks,\n"
    "                          commas and quotes are text; empty segments are skipped\n"
    "  -m, --merge             every node once: each branch merged wherever its codes stand\n"
    "  -s, --case-sensitive    segments compare byte for byte (letter case kept)\n"
    "      --sort=WORD         siblings sorted by WORD: name or version (1-2 before\n"
    "                          1-10); implies --merge\n"
    "  -r, --reverse           the sorted order reversed\n"
    "  -z, --null              input records end at NUL (find -print0), not at line ends\n"
    "      --labels[=SEP]      each line is a code, SEP (a tab by default) and a label\n"
    "      --csv               each record is CSV (RFC 4180): the code, then its label;\n"
    "                          --codes writes CSV back\n"
    "      --sorted            each root's codes stand together (with --merge, each branch's):\n"
    "                          written as read, in bounded memory\n"
    "      --indent=N          with --from-outline: N blanks make one level (a tab is one)\n"
    "\n"
    "Exit status: 0 on success, 1 when the input cannot become an outline (a bad level, a\n"
    "segment that no outline line can carry, a text that does not decode for --json or --html,\n"
    "a record that is not CSV), 2 for a bad command line, a file that cannot be read or\n"
    "written, a lack of memory, or any other failure.\n";

// An option's place in the help: the short option, then the long one from the seventh column,
// the text from the twenty-third.
std::string HelpLine(char letter, std::string_view name, std::string_view text) {
  // Both beginnings are eight characters wide, which keeps the long names in one column whether or
  // not there is a short letter.
  std::string line = letter != 0 ? std::string("  -") + letter + ", --" : std::string("      --");
  line.append(name);
  // At least two blanks follow the name: "merge" ends at 13 characters and is padded to 22, while
  // a name of more than 12 characters pushes its text further right.
  line.resize(std::max<std::size_t>(line.size() + 2, 22), ' ');
  return line.append(text).append("\n");
}

}  // namespace

std::string HelpText() {
  std::string text(kHelpHead);
  // The first row of FormTable() is named as the default form, so the table may not be empty and
  // the order of its rows matters.
  text += "Output forms (one at a time; the default is " + std::string(FormTable()[0].help) + "):\n";
  for (const FormRow& row : FormTable()) text += HelpLine(row.letter, row.name, row.help);
  return text.append(kHelpTail);
}

namespace {

// What an option takes after it.
enum class Argument { None, Required, Optional };

// The options read so far, whether an output form is among them, and whether two are.
struct Reading {
  Options options;
  // options.form alone cannot tell a form that was asked for from the one it starts with; this
  // flag makes the default form, when named outright, conflict with a different one too.
  bool formGiven = false;
  // Once set it stays set: --json --html --json is still a conflict, though the last form equals
  // the first.
  bool formsConflict = false;
  // --help or --version was read: as in GNU getopt programs, it acts where it stands, so the
  // words after it are not read and no conflict between options counts.
  bool ended = false;
};

using Apply = void (*)(Reading& reading, const std::string& value);

// One row of kOptions. The functions capture nothing and work only on the Reading they are handed;
// an option given without a value gets "" as its value.
struct KnownOption {
  char letter;       // the short option's letter; 0 for none
  std::string_view name;  // the long option's name, without its hyphens
  Argument argument;
  Apply apply;
};

void SetForm(Reading& reading, OutputForm form) {
  // Naming the same form twice is allowed. A conflict is only noted here and thrown by
  // CheckConflicts(), so that --json --html --help still shows the help.
  if (reading.formGiven && form != reading.options.form) reading.formsConflict = true;
  reading.options.form = form;
  reading.formGiven = true;
}

std::size_t DepthOf(const std::string& value) {
  std::size_t depth = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), depth);
  // from_chars accepts no leading blank or sign and reports an overflow as an error, but it stops
  // quietly at the first character that is no digit: "12x" gives 12 with end at the x, which only
  // the comparison of end refuses.
  if (error != std::errc() || end != value.data() + value.size() || depth == 0)
    throw UsageError("invalid depth '" + value + "': a whole number from 1 is needed");
  return depth;
}

ColorWhen ColorOf(const std::string& value) {
  // The value is empty for --color standing alone and for --color= alike.
  if (value.empty() || value == "always") return ColorWhen::Always;
  if (value == "never") return ColorWhen::Never;
  if (value == "auto") return ColorWhen::Auto;
  throw UsageError("invalid argument '" + value + "' for '--color': auto, always or never is needed");
}

// The options of reading a list.
SiblingOrder OrderOf(const std::string& value) {
  if (value == "name") return SiblingOrder::Name;
  if (value == "version") return SiblingOrder::Version;
  throw UsageError("--sort takes name or version, not '" + value + "'");
}

std::size_t IndentOf(const std::string& value) {
  std::size_t blanks = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), blanks);
  // Checked as in DepthOf(), with an upper bound as well: 9999 passes and 10000 is refused.
  if (error != std::errc() || end != value.data() + value.size() || blanks == 0 || blanks > 9999)
    throw UsageError("--indent takes a number of blanks from 1 to 9999, not '" + value + "'");
  return blanks;
}

std::size_t ThreadsOf(const std::string& value) {
  std::size_t threads = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
  // The bound and the message both follow kMostThreads, but kHelpTail spells its limit out in
  // figures, so the two have to be changed together.
  if (error != std::errc() || end != value.data() + value.size() || threads == 0 || threads > kMostThreads)
    throw UsageError("--parallel takes a number of threads from 1 to " + std::to_string(kMostThreads) + ", not '" +
                     value + "'");
  return threads;
}

std::string SeparatorOf(const std::string& value, const char* option) {
  // An empty list.separator already stands for the default way of splitting, so an empty value let
  // through here would silently act as if the option had not been given.
  if (value.empty()) throw UsageError(std::string("the separator of ") + option + " may not be empty");
  return value;
}

// Options that make no sense together, each named in the message.
void CheckConflicts(const Reading& reading) {
  // The checks run in this order and the first that fails gives the message, so a command line
  // with several conflicts reports one of them.
  if (reading.formsConflict) throw UsageError("only one output form at a time");
  const Options& options = reading.options;
  if (options.fromOutline && options.nullRecords) throw UsageError("--null and --from-outline conflict");
  // indentGiven is tested rather than the number, so --indent is refused without --from-outline
  // whatever number it gave.
  if (options.indentGiven && !options.fromOutline) throw UsageError("--indent needs --from-outline");
  if (options.list.reverse && options.list.order == SiblingOrder::Input)
    throw UsageError("--reverse needs --sort=name or --sort=version");
  // With --sorted each root's group is written as soon as the next root begins, when the later
  // roots are still unread, so the roots could not be put in order.
  if (options.sorted && options.list.order != SiblingOrder::Input) throw UsageError("--sorted and --sort conflict");
  if (options.sorted && options.fromOutline) throw UsageError("--sorted and --from-outline conflict");
  // A CSV record's second field is its label, and line ends outside quotes end it.
  if (options.csv && options.labels) throw UsageError("--csv and --labels conflict");
  if (options.csv && options.nullRecords) throw UsageError("--csv and --null conflict");
  if (options.csv && options.fromOutline) throw UsageError("--csv and --from-outline conflict");
  if (options.fromOutline && options.SplitsOrBuildsAList())
    throw UsageError("--from-outline and the options of reading a list (-d, -m, -s, --sort) conflict");
}

// The options besides the output forms, which FormTable() gives.
const KnownOption kOptions[] = {
    {'L', "max-depth", Argument::Required, [](Reading& r, const std::string& v) { r.options.maxDepth = DepthOf(v); }},
    {0, "noreport", Argument::None, [](Reading& r, const std::string&) { r.options.noReport = true; }},
    {0, "color", Argument::Optional, [](Reading& r, const std::string& v) { r.options.color = ColorOf(v); }},
    {'o', "output", Argument::Required, [](Reading& r, const std::string& v) {
       // Reached by --output= and by an empty word after -o or --output.
       if (v.empty()) throw UsageError("an empty name for '--output'");
       r.options.output = v;
     }},
    {0, "from-outline", Argument::None, [](Reading& r, const std::string&) { r.options.fromOutline = true; }},
    {0, "check", Argument::None, [](Reading& r, const std::string&) { r.options.check = true; }},
    {'j', "parallel", Argument::Required, [](Reading& r, const std::string& v) { r.options.threads = ThreadsOf(v); }},
    {'h', "help", Argument::None, [](Reading& r, const std::string&) { r.options.help = r.ended = true; }},
    {'V', "version", Argument::None, [](Reading& r, const std::string&) { r.options.version = r.ended = true; }},
    // Reading a list.
    {'d', "separator", Argument::Required,
     [](Reading& r, const std::string& v) { r.options.list.separator = SeparatorOf(v, "--separator"); }},
    {'m', "merge", Argument::None, [](Reading& r, const std::string&) { r.options.list.merge = true; }},
    {'s', "case-sensitive", Argument::None, [](Reading& r, const std::string&) { r.options.list.caseSensitive = true; }},
    {0, "sort", Argument::Required, [](Reading& r, const std::string& v) { r.options.list.order = OrderOf(v); }},
    {'r', "reverse", Argument::None, [](Reading& r, const std::string&) { r.options.list.reverse = true; }},
    {'z', "null", Argument::None, [](Reading& r, const std::string&) { r.options.nullRecords = true; }},
    {0, "labels", Argument::Optional, [](Reading& r, const std::string& v) {
       // --labels and --labels= both arrive here as "" and mean a tab; --labels=: makes the
       // separator a colon.
       r.options.labels = v.empty() ? std::string("\t") : v;
     }},
    {0, "csv", Argument::None, [](Reading& r, const std::string&) { r.options.csv = true; }},
    {0, "sorted", Argument::None, [](Reading& r, const std::string&) {
       // Two readers need to know: sorted makes the list conversion write group by group, and
       // branchesTogether travels inside options.list, which is all that the ListTree is made
       // from.
       r.options.sorted = r.options.list.branchesTogether = true;
     }},
    {0, "indent", Argument::Required, [](Reading& r, const std::string& v) {
       r.options.indent = IndentOf(v);
       r.options.indentGiven = true;
     }},
};

// Names match whole: a shortened --sep does not find "separator" and ends as an unknown option.
const KnownOption* FindLong(std::string_view name) {
  for (const KnownOption& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

const KnownOption* FindShort(char letter) {
  // A letter of 0 marks a row without a short option, which the first test keeps from ever
  // matching.
  for (const KnownOption& option : kOptions)
    if (option.letter != 0 && option.letter == letter) return &option;
  return nullptr;
}

const FormRow* FindFormLong(std::string_view name) {
  for (const FormRow& row : FormTable())
    if (row.name == name) return &row;
  return nullptr;
}

const FormRow* FindFormShort(char letter) {
  for (const FormRow& row : FormTable())
    if (row.letter != 0 && row.letter == letter) return &row;
  return nullptr;
}

// Reads arguments one by one; an option that takes the next argument as its value takes it.
class ArgumentReader {
public:
  // Keeps a reference, so the vector must outlive the reader.
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  // The options and files, and whether --help or --version ended the reading.
  Reading Read() {
    bool optionsEnded = false;
    // A value that an option takes moves next_ past it, so this loop never sees it as an option or
    // a file.
    while (next_ < arguments_.size() && !reading_.ended) {
      const std::string& argument = arguments_[next_++];
      // A lone - is a file name, standing for standard input, and after -- every word is a file,
      // even one such as -m.
      if (optionsEnded || argument == "-" || !argument.starts_with('-')) reading_.options.files.push_back(argument);
      else if (argument == "--") optionsEnded = true;
      else if (argument.starts_with("--")) ReadLong(argument);
      else ReadShorts(argument);
    }
    // Moves the result out, so Read() is good for one call on a reader.
    return std::move(reading_);
  }

private:
  void ReadLong(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    // The name lies between the two hyphens and the first =, so in --sort=name equals is 6 and the
    // name is 4 characters long. A later = belongs to the value: --separator== separates at =.
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (const FormRow* form = FindFormLong(name)) {
      if (equals != std::string::npos) throw UsageError("option '--" + name + "' takes no argument");
      return SetForm(reading_, form->form);
    }
    const KnownOption* known = FindLong(name);
    if (!known) throw UsageError("unknown option '" + argument.substr(0, equals) + "'");
    if (equals != std::string::npos) {
      if (known->argument == Argument::None) throw UsageError("option '--" + name + "' takes no argument");
      return known->apply(reading_, argument.substr(equals + 1));
    }
    // The next word is taken whatever it looks like: --output --check writes to a file called
    // --check.
    if (known->argument == Argument::Required) return known->apply(reading_, TakeNext("--" + name));
    // An optional argument counts only after =, so in --color never the second word is read as a
    // file.
    known->apply(reading_, "");
  }

  // A word of short options: each a letter, the first that takes an argument taking the rest
  // of the word, or the next word where the rest is empty.
  void ReadShorts(const std::string& argument) {
    // Testing ended here stops within a word as well: in -hx the x is never looked at, while -xh
    // fails at the x if no option has that letter.
    for (std::size_t at = 1; at < argument.size() && !reading_.ended; ++at) {
      if (const FormRow* form = FindFormShort(argument[at])) {
        SetForm(reading_, form->form);
        continue;
      }
      const KnownOption* known = FindShort(argument[at]);
      if (!known) throw UsageError("unknown option '-" + std::string(1, argument[at]) + "'");
      // An option with an optional argument would get "" here and the rest of the word would be
      // read as more letters; those in kOptions have no short letter.
      if (known->argument != Argument::Required) {
        known->apply(reading_, "");
        continue;
      }
      // -mL3 sets merge and then gives L the value 3, while -L 3 leaves the rest empty and takes
      // the next word. An = is not skipped: -L=3 hands over "=3", which DepthOf() refuses.
      const std::string rest = argument.substr(at + 1);
      return known->apply(reading_, rest.empty() ? TakeNext("-" + std::string(1, argument[at])) : rest);
    }
  }

  const std::string& TakeNext(const std::string& option) {
    if (next_ == arguments_.size()) throw UsageError("option '" + option + "' needs an argument");
    return arguments_[next_++];
  }

  const std::vector<std::string>& arguments_;
  // The first word not yet taken, moved on by both Read() and TakeNext().
  std::size_t next_ = 0;
  Reading reading_;
};

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Reading reading = ArgumentReader(arguments).Read();
  // After --help or --version later words are unread, so a check could miss what they would have
  // settled, such as a --from-outline after --indent.
  if (!reading.ended) CheckConflicts(reading);
  return std::move(reading.options);
}

}  // namespace pathtree::converter
