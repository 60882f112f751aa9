#pragma once
// Turning path codes into outline text: one line per tree node, the node's depth in leading tab
// characters, CR LF after every line. Codes are grouped by their first segment (the root); groups
// stand in the order in which their roots first occur, and lines within a group in the order in
// which they were written.

#include "outline/StringStream.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The largest outline text the builder writes. Depth costs one tab per level on every line, so a
// single code of many short segments asks for a text that grows with the square of its length;
// past this size (some twenty times the text of a million codes) the build fails as if memory
// had run out, before writing the code that would pass it, rather than exhausting the machine.
inline constexpr std::size_t kMaxOutlineBytes = std::size_t{256} << 20;

// Builds the outline text of codes and gives it in a new stream positioned at its start, also
// when the text is empty. Raises nothing of its own; std::bad_alloc passes through, and is raised
// when the text would grow beyond kMaxOutlineBytes.
//
// A segment at depth d is written unless all segments above it were already written and the
// line the group last wrote at depth d has the same text (letter case ignored, current locale).
// So codes of one branch that stand together share their prefix, and a branch that comes back
// after another is written again, so that no node ever gets a wrong parent.
std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string> pathCodes);

// Builds outline text one code at a time, for lists too long to hold: the codes given to Add in
// turn give the text that BuildOutline gives for them as one list, with the same errors.
class OutlineWriter {
public:
  OutlineWriter();
  ~OutlineWriter();
  OutlineWriter(const OutlineWriter&) = delete;
  OutlineWriter& operator=(const OutlineWriter&) = delete;
  void Add(std::string_view code);           // Adds the next code of the list.
  std::unique_ptr<TStringStream> Finish();   // The text, as BuildOutline gives it; call once.

private:
  struct State;
  std::unique_ptr<State> state_;
};
