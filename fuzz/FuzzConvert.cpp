// The converter's reading, one whole run in this process, under real multibyte locales, against
// the reference readings. Byte 0 picks the locale (low three bits) and what is read (bit 3):
// codes, written as the outline with LF line ends, which must be what the reference builds from
// the lines, or the refusal of the first line with a segment that no outline line can carry (a
// CR that a double-byte character takes among them), and read with --sorted, the same where
// each root's codes stand together, as in a list sorted by its bytes, else the refusal of the
// first root that comes back (an empty one too) or of a segment before it; or outline text, written as codes, which
// must load as the reference loads it, be refused where the builder would merge a node with one
// before it, and otherwise build the same tree again. With bits 3 and 4, the input is read in
// parts and as one, with the options and the form that the next two bytes draw, which must give
// the same (PartedRuns). With bit 4 alone, a labelled list instead, read
// with -d / (bit 5), -m (bit 6) and -z (bit 7), its label separator picked by the next byte:
// labels are cut where the reference cuts them, its outline with labels is the reference's and
// reads back as itself, or is refused, and its codes read back as the same tree, or are
// refused. The rest is the input. The locales are
// those that tests/support/make-locales generates; scripts/fuzz-smoke sets LOCPATH. A byte-order
// mark that the converter leaves out is no part of what the references read.
#include "fuzz/ConverterRun.h"
#include "fuzz/FuzzLocales.h"
#include "fuzz/PartedRuns.h"
#include "tests/support/Reference.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace pathtree;
using pathtree::fuzz::Convert;
using pathtree::fuzz::Run;

namespace {

using reference::Check;

constexpr const char* kLocales[] = {"C", "C.UTF-8", "zh_CN.GBK", "ja_JP.SJIS", "zh_TW.BIG5", "ja_JP.EUC-JP"};

// Whether, in a list sorted by its bytes, a root can come back after next: next begins with it,
// letter case ignored, and goes on with a byte before the hyphen.
bool ComesBackAfter(const std::string& root, const std::string& next) {
  const std::vector<std::string> characters = reference::LocaleCharacters(next);
  const std::size_t count = reference::LocaleCharacters(root).size();
  if (characters.size() <= count) return false;
  std::string prefix;
  for (std::size_t i = 0; i < count; ++i) prefix += characters[i];
  return reference::EqualIgnoringCase(prefix, root) && static_cast<unsigned char>(characters[count][0]) < '-';
}

// The line, from 1, of the first code whose root, letter case ignored, is that of a group before
// the one before it and is not held: a root left without children that each root since can
// still come back after; 0 where each root's codes stand together so.
std::size_t FirstRootBack(const std::vector<std::string>& lines) {
  std::vector<std::string> ended;  // the roots of the groups before the current one
  std::vector<std::string> held;
  std::optional<std::string> current;
  bool children = false;
  const auto among = [](const std::vector<std::string>& roots, const std::string& root) {
    for (const std::string& other : roots)
      if (reference::EqualIgnoringCase(other, root)) return true;
    return false;
  };
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::vector<std::string> segments = reference::Split(lines[line]);
    if (segments.empty()) continue;
    const std::string& root = segments[0];
    if (!current || !reference::EqualIgnoringCase(*current, root)) {
      if (among(ended, root) && !among(held, root)) return line + 1;
      if (current) {
        if (!children) held.push_back(*current);
        ended.push_back(*current);
      }
      std::vector<std::string> still;
      for (const std::string& before : held)
        if (!reference::EqualIgnoringCase(before, root) && ComesBackAfter(before, root)) still.push_back(before);
      held = still;
      current = root;
      children = false;
    }
    children = children || segments.size() > 1;
  }
  return 0;
}

// The same codes read with --sorted, against the run without it.
void CheckSorted(std::string_view input, const std::vector<std::string>& lines, const Run& whole) {
  const Run run = Convert({"--sorted", "--lf"}, input);
  const std::size_t back = FirstRootBack(lines);
  if (back == 0) {
    // A list's refusal may go on to say which forms carry what it refuses.
    const std::string_view refusal = std::string_view(whole.err).substr(0, whole.err.find('\n'));
    Check(run.status == whole.status && run.out == whole.out && run.err.starts_with(refusal) &&
              (whole.err.empty() == run.err.empty()),
          "a list whose roots stand together gives the same with --sorted");
    return;
  }
  Check(run.status == 1, "a root that comes back is refused with --sorted");
  const std::size_t refused = reference::FirstUncarriedCode(lines);
  if (refused != 0 && refused < back) {
    Check(run.err.find(":" + std::to_string(refused) + ": segment \"") != std::string::npos,
          "a segment before the root that comes back is refused first");
    return;
  }
  Check(run.err.find(":" + std::to_string(back) + ": root \"") != std::string::npos &&
            run.err.find("\" comes back after another; --sorted needs each root's codes together\n") != std::string::npos,
        "a root that comes back is refused at its line");
}

// The input as the converter is given it; its text as the references read it.
void CheckCodes(std::string_view input, std::string_view text) {
  const std::vector<std::string> lines = reference::LinesOf(text);
  const Run run = Convert({"--lf"}, input);
  CheckSorted(input, lines, run);
  const std::size_t refused = reference::FirstUncarriedCode(lines);
  if (refused != 0) {
    Check(run.status == 1 && run.out.empty(), "a segment that no outline line carries is refused");
    Check(run.err.find(":" + std::to_string(refused) + ": segment \"") != std::string::npos, "at its line");
    return;
  }
  std::string expected = reference::Build(lines);
  std::erase(expected, '\r');
  Check(run.status == 0 && run.out == expected, "the outline agrees with the reference builder");
}

void CheckOutlineToCodes(std::string_view input, std::string_view text) {
  const Run run = Convert({"--from-outline", "--codes"}, input);
  const reference::Load load = reference::LoadText(text);
  if (load.error != "none") {
    Check(run.status == 1 && run.err.find(": Invalid level (") != std::string::npos, "a level failure is refused");
    return;
  }
  if (reference::FirstMerged(load) >= 0) {
    Check(run.status == 1 && run.out.empty(), "a tree whose codes would merge nodes is refused");
    return;
  }
  if (run.status != 0) {
    Check(run.status == 1 && run.err.find("cannot stand in a path code") != std::string::npos, "an unspellable node");
    return;
  }
  const reference::Load rebuilt = reference::LoadText(reference::Build(reference::LinesOf(run.out)));
  Check(rebuilt.nodes.size() == load.nodes.size(), "the codes build as many nodes");
  for (std::size_t id = 0; id < load.nodes.size(); ++id)
    Check(rebuilt.nodes[id].text == load.nodes[id].text && rebuilt.nodes[id].parent == load.nodes[id].parent,
          "the codes build the same tree again");
}

std::string_view WithoutByteOrderMark(std::string_view text);

// Whether the reading would leave out the start of a text, a byte-order mark, which an output
// that begins with one (a first node whose text does) therefore does not read back with.
bool StartsWithMarkLeftOut(std::string_view text) { return WithoutByteOrderMark(text).size() != text.size(); }

// A labelled list read with these options and label separator.
void CheckLabelledList(std::string_view input, std::string_view text, std::uint8_t options, std::string_view separator) {
  reference::ListReading reading;
  reading.separator = options & 0x20 ? "/" : "";
  reading.merge = (options & 0x40) != 0;
  const bool nul = (options & 0x80) != 0;
  std::vector<std::string> args{"--labels=" + std::string(separator)};
  if (!reading.separator.empty()) args.insert(args.end(), {"-d", reading.separator});
  if (reading.merge) args.push_back("-m");
  if (nul) args.push_back("-z");
  const auto with = [&](const char* form) {
    std::vector<std::string> all = args;
    all.push_back(form);
    return all;
  };
  const Run outline = Convert(with("--lf"), input);
  // -z takes a file of line ends and no NUL for a list of lines.
  if (nul && text.find('\0') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    Check(outline.status == 2 && outline.err.find("-z (--null)") != std::string::npos, "-z refuses a list of lines");
    return;
  }
  std::vector<std::string> codes;
  std::vector<std::optional<std::string>> labels;
  for (const std::string& record : reference::RecordsOf(text, nul)) {
    const std::size_t at = reference::FindLabelSeparator(record, separator);
    codes.push_back(record.substr(0, at));
    labels.push_back(at == std::string::npos ? std::nullopt : std::optional(record.substr(at + separator.size())));
  }
  const std::optional<std::string> expected = reference::LabelledOutline(reference::List(codes, reading, labels));
  if (!expected) {
    Check(outline.status == 1 && outline.err.find("cannot stand in an outline line") != std::string::npos,
          "a node that an outline with labels cannot carry is refused");
  } else {
    Check(outline.status == 0 && outline.out == *expected, "the labelled outline agrees with the reference");
    const Run readBack = Convert({"--from-outline", "--labels", "--lf"}, outline.out);
    Check((readBack.status == 0 && readBack.out == outline.out) || StartsWithMarkLeftOut(outline.out),
          "an outline with labels reads back as itself");
  }
  const Run written = Convert(with("--codes"), input);
  if (written.status != 0) {
    bool known = false;
    for (const char* why : {"cannot stand in a path code", "the label separator", "cannot end a line of path codes",
                            "levels deep"})
      known = known || written.err.find(why) != std::string::npos;
    Check(written.status == 1 && written.out.empty() && known, "codes that would not read back are refused");
    return;
  }
  if (StartsWithMarkLeftOut(written.out)) return;
  Check(Convert(with("--codes"), written.out).out == written.out, "the codes read back as the same tree");
  if (expected) Check(Convert(with("--lf"), written.out).out == *expected, "the codes build the reference's tree");
}

// The converter leaves out a UTF-8 byte-order mark at the start of its input where it takes
// texts as UTF-8: under a UTF-8 locale and under C; the references read what follows the mark.
std::string_view WithoutByteOrderMark(std::string_view text) {
  const bool utf8 =
      std::strcmp(std::setlocale(LC_CTYPE, nullptr), "C") == 0 || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (utf8 && text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RequireLocales(kLocales);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SwitchToLocale(kLocales, static_cast<unsigned char>(data[0] & 7));
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view text = WithoutByteOrderMark(input);
  if ((data[0] & 0x18) == 0x18) {
    if (input.size() < 2) return 0;
    fuzz::CheckPartedRuns(static_cast<std::uint8_t>(input[0]), static_cast<std::uint8_t>(input[1]), input.substr(2));
  } else if ((data[0] & 0x10) != 0) {
    static constexpr std::string_view kSeparators[] = {"|", "\t", "-"};
    if (input.empty()) return 0;
    const std::string_view separator = kSeparators[static_cast<unsigned char>(input[0]) % 3];
    const std::string_view list = input.substr(1);
    CheckLabelledList(list, WithoutByteOrderMark(list), data[0], separator);
  } else if ((data[0] & 8) == 0)
    CheckCodes(input, text);
  else
    CheckOutlineToCodes(input, text);
  return 0;
}
