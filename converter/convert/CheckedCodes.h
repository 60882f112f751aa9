#pragma once
// The codes of an input added to an outline builder, each line refused where the form to be
// written cannot take it, before anything is written: a segment that no outline line carries,
// a code that does not decode where the form is in UTF-8, a code deeper than --codes writes.

#include "converter/read/Input.h"
#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>

#include <cstddef>

namespace pathtree::converter {

class CheckedCodes {
public:
  // inUtf8: the form writes UTF-8, so a code that does not decode is refused; checksDepth: the
  // form is --codes with a depth limit past the levels it writes (kMostCodeLevels).
  CheckedCodes(bool inUtf8, bool checksDepth) : inUtf8_(inUtf8), checksDepth_(checksDepth) {}

  // Readies input for the checks: in a code page of longer characters a CR can stand in a
  // segment, so the lines that hold one are handed on alone.
  void Prepare(InputFiles& input) const noexcept;
  // Adds the codes of input to writer and gives the number of lines read; raises RefusedLine for
  // the first line refused. May be called on several threads at once.
  std::size_t AddTo(InputFiles& input, OutlineWriter& writer, const ReadProgress& progress) const;

private:
  bool CrMayStandInASegment() const noexcept;

  const bool inUtf8_;
  const bool checksDepth_;
  const CodePage codePage_ = CodePage::Current();
};

}  // namespace pathtree::converter
