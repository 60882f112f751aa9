#pragma once
// Segments as texts: which segments an outline line can carry, how a text is spelled as a
// segment of a path code so that splitting gives it back unchanged (the inverse of
// SplitPathCode), and how a segment is shown in a message.

#include <pathtree/PathCode.h>

#include <span>
#include <string>
#include <string_view>

namespace pathtree {

// Whether an outline line can carry a segment: one that begins with a tab or a blank, or holds
// CR or LF, would be read back as another level or as more than one line.
bool FitsOutlineLine(std::string_view segment);

// Raises EUncarriedSegment for the first segment of the codes that an outline line cannot carry.
void CheckSegmentsFitOutlineLines(std::span<const std::string> pathCodes);
void CheckSegmentsFitOutlineLines(std::span<const std::string_view> pathCodes);

// Appends text to code as one segment, quoted where it is empty or holds a comma, a blank (codes
// 1 to 32) or a quote, with each quote doubled inside. A two-byte character counts as one.
// Last says that no hyphen follows in the code. A last segment that ends in a lone lead byte
// gets no closing quote, which that byte would take as its second byte: a quoted segment runs
// to the end of the code. Gives false, appending nothing, when no code spells text: it holds a
// hyphen (which always separates) or a NUL (which ends a code), or ends in a lead byte with a
// hyphen still to follow.
bool SpellSegment(std::string_view text, bool last, const CodePage& codePage, std::string& code);

// Appends text to code as one segment of a list whose segments end only at separator
// (SplitAtSeparator): as it is. Gives false, appending nothing, where that would not split back
// into text: it is empty or holds the separator. With an empty separator, SpellSegment.
bool SpellSegmentBetween(std::string_view text, std::string_view separator, bool last, const CodePage& codePage,
                         std::string& code);

// Text for a message, at most kShownCharacters characters of it and "..." where it goes on,
// with tabs, line ends and other control bytes written as \t, \r, \n, \xHH, a backslash
// doubled, and a lead byte written as \xHH where it makes no character with a printable byte.
std::string Printable(std::string_view text, const CodePage& codePage);
inline constexpr std::size_t kShownCharacters = 60;

}  // namespace pathtree
