#include "converter/convert/CheckedCodes.h"

#include "converter/convert/CodeDepth.h"
#include "converter/convert/RefusedLine.h"
#include "converter/read/Utf8Text.h"
#include "outline/CodeLines.h"
#include <pathtree/SegmentText.h>

#include <optional>
#include <string>
#include <string_view>

namespace pathtree::converter {

namespace {

// Raises the refusal of the first line of lines, numbered from number, that does not decode.
void CheckDecoding(std::string_view lines, Utf8Text& utf8, const std::string& file, std::size_t number,
                   const CodePage& codePage) {
  // Only a CR before an LF ends a line: a code that ends in CR keeps it.
  for (; !lines.empty(); ++number) {
    const CodeLine line = FirstCodeLine(lines);
    if (!utf8.Decodes(line.code))
      throw RefusedLine(file, number, "code \"" + Printable(line.code, codePage) + "\" is " + utf8.Refusal());
    lines.remove_prefix(line.next);
  }
}

void CheckSegments(std::string_view code, SegmentList& segments, const std::string& file, std::size_t number,
                   const CodePage& codePage) {
  SplitPathCode(code, segments, codePage);
  for (std::size_t i = 0; i < segments.Count(); ++i) {
    if (!FitsOutlineLine(segments[i]))
      throw RefusedLine(file, number, "segment \"" + Printable(segments[i], codePage) + "\" cannot stand in an outline line");
  }
}

}  // namespace

bool CheckedCodes::CrMayStandInASegment() const noexcept {
  // In a code page of longer characters, a CR after a lead byte is that character's second byte.
  return codePage_.CharacterRule() != CodePage::Rule::SingleBytes;
}

void CheckedCodes::Prepare(InputFiles& input) const noexcept {
  if (CrMayStandInASegment()) input.HandOnLinesWithCrAlone();
}

std::size_t CheckedCodes::AddTo(InputFiles& input, OutlineWriter& writer, const ReadProgress& progress) const {
  SegmentList segments;
  std::optional<Utf8Text> utf8;
  if (inUtf8_) utf8.emplace();
  return input.ForEachLine(
      // A segment can begin with a blank or hold an LF only where it is quoted, and hold a CR
      // only where it is quoted or a CR is the second byte of a character, so the lines with
      // neither go as they are (the input hands on alone those with a CR where it can be one).
      [&](std::string_view lines, const std::string& file, std::size_t number) {
        if (utf8 && !utf8->Decodes(lines)) CheckDecoding(lines, *utf8, file, number, codePage_);
        if (checksDepth_) CheckCodeDepth(lines, file, number, codePage_, segments);
        return writer.AddLines(lines);
      },
      [&](std::string_view code, const std::string& file, std::size_t number) {
        if (checksDepth_) CheckCodeDepth(code, file, number, codePage_, segments);
        if (code.find('"') != std::string_view::npos ||
            (CrMayStandInASegment() && code.find('\r') != std::string_view::npos))
          CheckSegments(code, segments, file, number, codePage_);
        if (utf8 && !utf8->Decodes(code)) CheckDecoding(code, *utf8, file, number, codePage_);
        writer.Add(code);
      },
      progress);
}

}  // namespace pathtree::converter
