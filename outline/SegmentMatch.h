#pragma once
// When two segments are the same node, as a reading says: byte for byte, or equal with letter
// case ignored under the locale (CaseFolder). The builder's root lookup, its shared prefixes and
// its merging all ask this one object, so that they never disagree.

#include <pathtree/TextCompare.h>

#include <string>
#include <string_view>

namespace pathtree {

class SegmentMatch {
public:
  // Letter case kept where caseSensitive, else ignored under the current LC_CTYPE locale.
  explicit SegmentMatch(bool caseSensitive) : caseSensitive_(caseSensitive) {}

  bool Equal(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? a == b : folder_.Equal(a, b);
  }
  // True when a comes strictly before b in an order that ties exactly the texts Equal says are
  // the same: their bytes where case is kept, else (ASCII texts alone) their lower-cased bytes.
  // False where a does not, and where that cannot be told cheaply. So a text that comes after
  // the last of texts each before the next is the same as none of them.
  bool Before(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? a < b : folder_.AsciiBefore(a, b);
  }
  // A byte string that is the same for two texts exactly when Equal says they are: the text
  // itself where case is kept, else its folding, written to scratch.
  std::string_view Key(std::string_view text, std::string& scratch) const {
    if (caseSensitive_) return text;
    folder_.Fold(text, scratch);
    return scratch;
  }

private:
  const bool caseSensitive_;
  const CaseFolder folder_;
};

}  // namespace pathtree
