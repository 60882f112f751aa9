#pragma once
// The plain-code reader: codes of separators and one-byte characters read where they stand.
//
// Reading plain codes where they stand, one after another: codes of nothing but separators and
// one-byte ordinary characters, as most are, read without splitting them, with the segments that
// each shares, byte for byte, with the plain code read before it (of which the reader keeps a
// copy). Both readings have such codes: the window's, whose separators are a hyphen or a comma,
// and a list's whose one separator is a text of the caller's choice.

#include <pathtree/PathCode.h>
#include "outline/ShortBytes.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace pathtree {

// What a plain reading found: the number of segments in all, 0 where the code is not plain, and
// where the reading stopped.
struct PlainEnds {
  std::size_t segments;
  std::size_t stop;
};

// A code that holds nothing but separators and ordinary characters of one byte, as most codes
// do, has its segments end at its separators and at its end, and nowhere else. Reads text from
// `from` on, to its end or to its first line end (as CodeLines.h cuts lines), whichever comes
// first, and where all it reads is of such a code, writes where each segment ends that ends
// after `from` (a separator's place, then where the reading stopped) to ends, from index `first`
// on. Finds no segments when a byte on the way is anything else (a blank, a quote, a NUL or a
// lead byte), for which SplitPathCode is needed. ends has room for one more than the bytes read.
// Defined beside SplitPathCode, with the byte classes that both read.
PlainEnds FindPlainSegmentEnds(std::string_view text, std::size_t from, std::span<std::size_t> ends, std::size_t first,
                               const CodePage& codePage);

// A plain code read where it stands: its segments, the first from `start` (past the separators
// that a code of a list may begin with), each ending where the next one's separator of `gap`
// bytes stands, the last at the code's end or at a separator that ends it. Its segment ends last
// until the reader's next read.
class PlainCode {
public:
  PlainCode(std::string_view code, const std::size_t* ends, std::size_t count, std::size_t shared, std::size_t start,
            std::size_t gap) noexcept
      : code_(code), ends_(ends), count_(count), shared_(shared), start_(start), gap_(gap) {}

  std::string_view Text() const noexcept { return code_; }  // The code, without its line end.
  std::size_t Count() const noexcept { return count_; }      // Its segments; none where it is empty.
  std::string_view operator[](std::size_t index) const noexcept {
    const std::size_t begin = index == 0 ? start_ : ends_[index - 1] + gap_;
    return std::string_view(code_.data() + begin, ends_[index] - begin);
  }
  // The number of its first segments that are, byte for byte, those of the plain code read
  // just before it; 0 where the code read before was not plain.
  std::size_t Shared() const noexcept { return shared_; }

private:
  std::string_view code_;
  const std::size_t* ends_;
  std::size_t count_;
  std::size_t shared_;
  std::size_t start_;
  std::size_t gap_;
};

class PlainCodeReader {
public:
  // The longest code read in place; a longer one is split.
  static constexpr std::size_t kLongest = 4096;

  // A reader of codes whose characters the code page groups, split as the window splits them
  // where separator is empty, else only at separator (SplitAtSeparator). A code of a list is
  // plain where it holds no NUL and no lead byte, does not consist of separators alone and has
  // no empty segment but before its first separator and after its last; a separator that holds
  // a CR, an LF, a NUL or a lead byte makes no code plain.
  explicit PlainCodeReader(const CodePage& codePage, std::string_view separator = {});

  // Reads the code at the start of text, up to its first line end or the end of the text; gives
  // nothing where it is not plain or is longer than kLongest. Inlined where codes are read one
  // after another: a call for each code costs the default reading 6% more instructions.
  [[gnu::always_inline]] std::optional<PlainCode> ReadLine(std::string_view text) {
    const std::string_view window(text.data(), std::min(text.size(), kLongest));
    const std::size_t same = keptCount_ > 0 ? CommonStart(window, std::string_view(kept_.get(), keptSize_)) : 0;
    const std::size_t shared = SharedSegments(same);
    PlainEnds read{0, 0};
    if (separator_.empty()) {
      const std::size_t from = shared == 0 ? 0 : ends_[shared - 1] + 1;
      read = FindPlainSegmentEnds(window, from, std::span(ends_.get(), kLongest + 1), shared, codePage_);
    } else if (separatesPlainly_) {
      if (shared == 0) start_ = SeparatorsAt(window, 0);
      read = FindSeparatedEnds(window, shared == 0 ? start_ : ends_[shared - 1] + gap_, shared);
    }
    const bool endsInWindow = read.stop < window.size() || window.size() == text.size();
    if (read.segments == 0 || !endsInWindow) {
      keptCount_ = 0;
      return std::nullopt;
    }
    const std::string_view code(text.data(), read.stop);
    // The kept code begins as this one does; only the rest is copied. A list's code may end at
    // a CR LF where the kept one goes on with that CR.
    const std::size_t kept = std::min(same, code.size());
    CopyShort(kept_.get() + kept, code.data() + kept, code.size() - kept);
    keptSize_ = code.size();
    keptCount_ = code.empty() ? 0 : read.segments;
    return PlainCode(code, ends_.get(), keptCount_, shared, start_, gap_);
  }

  // Forgets the code read last, so that the next shares no start with it.
  void Forget() noexcept { keptCount_ = 0; }

  // Reads a whole code; gives nothing where it is not plain, is longer than kLongest, or holds a
  // line end, which only a code split whole can hold as a blank.
  std::optional<PlainCode> ReadCode(std::string_view code) {
    std::optional<PlainCode> plain = ReadLine(code);
    if (plain && plain->Text().size() == code.size()) return plain;
    keptCount_ = 0;
    return std::nullopt;
  }

private:
  // The segments of the kept code whose bytes and the separator after them, same bytes in all,
  // begin the code being read. Counted from the last, as neighbours mostly share all but their
  // last segment or two; the ends grow, so those shared are the first ones.
  std::size_t SharedSegments(std::size_t same) const noexcept {
    if (keptCount_ == 0) return 0;
    std::size_t shared = keptCount_ - 1;
    while (shared > 0 && ends_[shared - 1] + gap_ > same) --shared;
    return shared;
  }

  // Where the separators that stand one after another from `at` in text end.
  std::size_t SeparatorsAt(std::string_view text, std::size_t at) const noexcept;
  // A list's code read from `from` on, as FindPlainSegmentEnds reads the window's, its segment
  // ends written from index `first` on.
  PlainEnds FindSeparatedEnds(std::string_view text, std::size_t from, std::size_t first) noexcept;

  // What a byte is to the reading of a list's code.
  enum class Kind : unsigned char { Text, SeparatorStart, Cr, Lf, NotPlain };

  const CodePage codePage_;
  const std::string separator_;
  const std::size_t gap_;        // the separator's bytes, 1 for the window's
  bool separatesPlainly_ = false;  // whether any code of a list can be plain
  Kind kinds_[256] = {};
  std::size_t start_ = 0;  // where the first segment of the code read last begins
  // Left unfilled until written: filling them would touch 9 pages of memory for each reader at
  // once, and a large file read in parts makes its readers one after another before any part
  // begins; a code mostly writes the first few places alone.
  std::unique_ptr<char[]> kept_ = std::make_unique_for_overwrite<char[]>(kLongest);  // the plain code read last
  std::size_t keptSize_ = 0;
  std::size_t keptCount_ = 0;  // its segments, 0 where the code read last was not plain
  // Where each segment of the code read last ends: room for one segment a byte, and one more.
  std::unique_ptr<std::size_t[]> ends_ = std::make_unique_for_overwrite<std::size_t[]>(kLongest + 1);
};

}  // namespace pathtree
