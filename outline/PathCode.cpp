#include "outline/PathCode.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

std::string_view SegmentList::operator[](std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

void SegmentList::Clear() noexcept {
  text_.clear();
  ends_.clear();
}

void SegmentList::Add(std::string_view segment) {
  AppendToOpen(segment);
  CloseSegment();
}

std::vector<std::string> SegmentList::ToVector() const {
  std::vector<std::string> copy;
  copy.reserve(Count());
  for (std::size_t i = 0; i < Count(); ++i) copy.emplace_back((*this)[i]);
  return copy;
}

LeadBytes LocaleLeadBytes() {
  LeadBytes lead;
  if (MB_CUR_MAX == 1 || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return lead;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char c = static_cast<char>(byte);
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, &c, 1, &state) == static_cast<std::size_t>(-2)) lead.set(static_cast<std::size_t>(byte));
  }
  return lead;
}

namespace {

// What a character is to the scan. A hyphen counts as a comma: converting every hyphen first
// and then scanning gives the same segments as treating both alike in one pass.
enum class CharClass : unsigned char { Ordinary, Blank, Comma, Quote };

// Reads the segments of one code, one character at a time; a two-byte character is one.
class SegmentScanner {
public:
  SegmentScanner(std::string_view text, const LeadBytes& lead, SegmentList& out)
      : text_(text), lead_(lead), hasLead_(lead.any()), out_(out) {}

  void Run() {
    SkipBlanks();
    while (at_ < text_.size()) {
      if (ClassAt(at_) == CharClass::Quote)
        ReadQuoted();
      else
        ReadUnquoted();
      SkipBlanks();
      if (at_ < text_.size() && ClassAt(at_) == CharClass::Comma) {
        if (at_ + 1 == text_.size()) out_.Add({});  // a comma that ends the text ends with an empty segment
        ++at_;
        SkipBlanks();
      }
    }
  }

private:
  std::size_t LengthAt(std::size_t i) const {
    return hasLead_ && lead_[static_cast<unsigned char>(text_[i])] && i + 1 < text_.size() ? 2 : 1;
  }

  CharClass ClassAt(std::size_t i) const {
    if (LengthAt(i) == 2) return CharClass::Ordinary;
    const auto byte = static_cast<unsigned char>(text_[i]);
    if (byte == '-' || byte == ',') return CharClass::Comma;
    if (byte == '"') return CharClass::Quote;
    if (byte >= 1 && byte <= 32) return CharClass::Blank;
    return CharClass::Ordinary;
  }

  void SkipBlanks() {
    while (at_ < text_.size() && ClassAt(at_) == CharClass::Blank) ++at_;
  }

  void ReadUnquoted() {
    const std::size_t begin = at_;
    while (at_ < text_.size()) {
      const CharClass c = ClassAt(at_);
      if (c == CharClass::Blank || c == CharClass::Comma) break;
      at_ += LengthAt(at_);
    }
    out_.Add(text_.substr(begin, at_ - begin));
  }

  // From an opening quote to the closing one, or to the end of the text when none comes.
  void ReadQuoted() {
    ++at_;
    while (at_ < text_.size()) {
      const std::size_t length = LengthAt(at_);
      const CharClass c = ClassAt(at_);
      if (c == CharClass::Quote) {
        const bool doubled = at_ + 1 < text_.size() && ClassAt(at_ + 1) == CharClass::Quote;
        if (!doubled) {
          ++at_;
          break;
        }
        out_.AppendToOpen('"');
        at_ += 2;
        continue;
      }
      if (c == CharClass::Comma)
        out_.AppendToOpen(',');
      else
        out_.AppendToOpen(text_.substr(at_, length));
      at_ += length;
    }
    out_.CloseSegment();
  }

  std::string_view text_;
  const LeadBytes& lead_;
  bool hasLead_;
  SegmentList& out_;
  std::size_t at_ = 0;
};

}  // namespace

void SplitPathCode(std::string_view code, SegmentList& segments, const LeadBytes& leadBytes) {
  segments.Clear();
  const std::size_t nul = code.find('\0');
  if (nul != std::string_view::npos) code = code.substr(0, nul);
  SegmentScanner(code, leadBytes, segments).Run();
}

void SplitPathCode(std::string_view code, SegmentList& segments) {
  SplitPathCode(code, segments, LocaleLeadBytes());
}
