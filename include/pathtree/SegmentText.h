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

// Text for a message, safe to show on a terminal: at most kShownCharacters characters of it and
// "..." where it goes on. Each printable character of the current locale (iswprint) stands as
// it is, a character of codePage's lead bytes only where the locale reads it as the same one;
// every other byte is escaped: a tab, CR and LF as \t, \r and \n, a backslash doubled, and any
// other (a control byte, a byte that decodes to nothing printable, a lead byte that makes no
// character) as \xHH. So no control byte, no invalid byte and no lone lead byte reaches the
// terminal.
std::string Printable(std::string_view text, const CodePage& codePage);
inline constexpr std::size_t kShownCharacters = 60;

}  // namespace pathtree
