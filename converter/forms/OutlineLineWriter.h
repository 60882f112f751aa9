#pragma once
// Writing outline text to a sink as the outline form writes it: a line at a time, each once the
// line after it has come, so that a standard output sink holds back and writes out the same
// bytes at every moment, and a run that fails leaves the same bytes written, whichever way the
// text was made. The lines go in runs of whole lines cut where the sink would write out what it
// holds, not one by one.

#include "converter/out/Output.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pathtree::converter {

class OutlineLineWriter {
public:
  explicit OutlineLineWriter(ByteSink& out) : out_(out) {}

  // The next piece of outline text, each line ended by LF; a piece may end inside a line.
  void Add(std::string_view piece);
  // Writes the line held back, and the rest of a last line without an end.
  void End();

private:
  void WriteLines(std::string_view lines);

  ByteSink& out_;
  std::size_t held_ = 0;  // what the sink holds, as the form's writes would leave it
  // The last whole line, which waits for the next one, then the start of a line not ended yet.
  std::string waiting_;
  std::size_t lastLine_ = 0;  // the length of the whole line at the start of waiting_
  std::string line_;
};

}  // namespace pathtree::converter
