#include "fuzz/PartedRuns.h"

#include "converter/Options.h"
#include "converter/convert/GroupedConversion.h"
#include "converter/forms/FormTable.h"
#include "converter/out/Output.h"
#include "fuzz/ConverterRun.h"
#include "tests/support/Reference.h"

#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace pathtree::fuzz {

namespace {

using reference::Check;

constexpr std::size_t kAsOneBytes = std::numeric_limits<std::size_t>::max();

std::vector<std::string> ArgumentsOf(std::uint8_t options, std::uint8_t shape) {
  std::vector<std::string> arguments;
  if (options & 0x01) arguments.insert(arguments.end(), {"-d", "/"});
  if (options & 0x02) arguments.push_back("-m");
  if (options & 0x04) arguments.push_back("-s");
  const bool sorted = (options & 0x80) != 0;
  // --sort and --sorted are refused together: the sorted reading is drawn the more often.
  switch (sorted ? 0 : (options >> 3) & 3) {
    case 1: arguments.push_back("--sort=name"); break;
    case 2: arguments.push_back("--sort=version"); break;
    case 3: arguments.insert(arguments.end(), {"--sort=name", "-r"}); break;
  }
  if (options & 0x20) arguments.push_back("-z");
  if (options & 0x40) arguments.push_back("--labels");
  if (sorted) arguments.push_back("--sorted");
  static constexpr const char* kForms[] = {"--lf", "--crlf", "--tree", "-J", "-H", "--codes", "--lf", "--tree"};
  arguments.push_back(kForms[shape & 7]);
  return arguments;
}

// What the grouped reading wrote, and what it raised: the class and the message.
struct Outcome {
  bool grouped = false;
  std::string out;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

// The grouped reading of the options, a file read in parts of about partBytes, falling back to
// the tree path where it does.
Outcome Grouped(const converter::Options& options, std::size_t partBytes) {
  Outcome outcome;
  converter::StringSink sink;
  // The forms as a run makes them, on a file that is no terminal.
  const CodePage codePage = CodePage::Current();
  const converter::FormSetting setting{options, -1, false, codePage};
  const converter::FormMaker makeForm = [&](converter::ByteSink& out) {
    return converter::RowOf(options.form).make(out, {}, setting);
  };
  try {
    const converter::TreeConversion byTree = [&](converter::ByteSink& out) {
      converter::ConvertListByTree(options, out, makeForm, {}, {});
    };
    outcome.grouped = converter::ConvertGrouped(options, sink, makeForm, {}, byTree, partBytes);
  } catch (const std::exception& error) {
    outcome.error = std::string(typeid(error).name()) + ": " + error.what();
  }
  outcome.out = sink.text;
  return outcome;
}

void CheckSortedInParts(std::vector<std::string> arguments, std::size_t partBytes, std::string_view input) {
  const MemoryFile file;
  file.Write(input);
  arguments.push_back(file.Path());
  converter::Options options;
  try {
    options = converter::ParseOptions(arguments);
  } catch (const std::exception&) {
    return;  // refused as a command line, which the runs above compared
  }
  if (options.form == converter::OutputForm::Codes) return;
  const Outcome whole = Grouped(options, kAsOneBytes);
  if (!whole.grouped) return;
  Check(Grouped(options, partBytes) == whole, "--sorted read in parts gives what it gives read as one");
}

// Every reading refuses, in an outline form, the first record in the input with a segment that
// no outline line carries, as the default reading does, whatever order its tree puts the
// nodes in; with --sorted, a root or branch that comes back may be refused before it.
// Labels, which have rules of their own, a byte-order mark, which some locales leave out, and
// NUL records that hold an LF, which a lead byte before it does not take as the references do,
// are not looked at.
void CheckFirstRefusal(std::uint8_t options, std::uint8_t shape, std::string_view input, const Run& run) {
  const bool outline = (shape & 7) == 0 || (shape & 7) == 1 || (shape & 7) == 6;
  if (!outline || (options & 0x40) || input.starts_with("\xef\xbb\xbf")) return;
  if ((options & 0x20) && input.find('\n') != std::string_view::npos) return;
  const std::size_t refused =
      reference::FirstUncarriedCode(reference::RecordsOf(input, (options & 0x20) != 0), options & 0x01 ? "/" : "");
  if (run.err.find("cannot stand in an outline line") != std::string::npos)
    Check(refused != 0 && run.err.find(":" + std::to_string(refused) + ": segment \"") != std::string::npos,
          "the first record in the input with a segment that no outline line carries is refused");
  else
    Check(refused == 0 || run.status != 0, "a segment that no outline line carries is refused");
}

}  // namespace

void CheckPartedRuns(std::uint8_t options, std::uint8_t shape, std::string_view input) {
  const std::vector<std::string> arguments = ArgumentsOf(options, shape);
  const Run whole = Convert(arguments, input, converter::PartsRule{kAsOneBytes, 0});
  const Run parted = Convert(arguments, input, converter::PartsRule{1, 2 + static_cast<std::size_t>((shape >> 3) & 3)});
  Check(parted == whole, "a file read in parts gives what it gives read as one");
  CheckFirstRefusal(options, shape, input, whole);
  if (options & 0x80) CheckSortedInParts(arguments, 1 + static_cast<std::size_t>(shape >> 5), input);
}

}  // namespace pathtree::fuzz
