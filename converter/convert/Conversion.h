#pragma once
// One reading of codes into outline text, of a part of one file or of the whole input: each
// reading (the window's codes, a list merged by the builder) is one implementation, and the
// parts engine (PartsEngine.h) runs one of them for each part of a large file.

#include "converter/read/Input.h"
#include <pathtree/OutlineBuilder.h>

#include <cstddef>

namespace pathtree::converter {

class Conversion {
public:
  virtual ~Conversion() = default;

  // Reads the part, or the whole input, and gives the number of lines read; raises what the
  // reading refuses. Called once, on one thread, which need not be the one that made it.
  virtual std::size_t Read(const ReadProgress& progress) = 0;

  // The builder that holds the outline text read, to be shown, checked against another part's
  // and written; none where the reading holds none.
  virtual OutlineWriter* Text() noexcept = 0;

  // Whether a root of this conversion's text is one of other's, as the reading compares them;
  // both of one reading, after Read, before their texts are finished.
  bool SharesARootWith(Conversion& other) {
    OutlineWriter* const mine = Text();
    OutlineWriter* const theirs = other.Text();
    return mine && theirs && mine->SharesARootWith(*theirs);
  }
  // Whether every root of this conversion's text comes before every root of other's in the order
  // the reading sorts siblings in (OutlineWriter::RootsComeBefore); true where it sorts none.
  bool RootsComeBefore(Conversion& other) {
    OutlineWriter* const mine = Text();
    OutlineWriter* const theirs = other.Text();
    return !mine || !theirs || mine->RootsComeBefore(*theirs);
  }
  // The roots of the text read, as the reading compares them.
  std::size_t Roots() noexcept {
    const OutlineWriter* const text = Text();
    return text ? text->Roots() : 0;
  }

protected:
  Conversion() = default;
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
};

}  // namespace pathtree::converter
