#pragma once
// Texts in the locale's character encoding turned into UTF-8, as JSON and the page need them.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <iconv.h>

namespace pathtree::converter {

// A text that is no valid sequence of characters in the locale's encoding; what() is the
// refusal that Utf8Text::Refusal() gives. Node() is the node's number in tree order, where it
// was a node's text.
class UndecodableText : public std::runtime_error {
public:
  UndecodableText(std::uint64_t node, const std::string& refusal) : std::runtime_error(refusal), node_(node) {}
  std::uint64_t Node() const noexcept { return node_; }

private:
  std::uint64_t node_;
};

// Converts texts from the encoding of the current locale (LC_CTYPE) to UTF-8. Under a UTF-8
// locale the text is checked and copied; so it is under the C and POSIX locales, whose ASCII is
// UTF-8's first half, as cron, containers and CI run programs there on texts in UTF-8. Any other
// goes through iconv.
class Utf8Text {
public:
  Utf8Text();
  ~Utf8Text();
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;

  // Appends text in UTF-8 to out; gives false, leaving out as it was, where it does not decode.
  bool Append(std::string_view text, std::string& out);
  // Whether text decodes.
  bool Decodes(std::string_view text);
  // Whether a text that decodes is its own UTF-8 (under a UTF-8 locale, or C or POSIX), so that
  // it may be used as it stands once ValidUtf8 has passed it.
  bool KeepsTexts() const noexcept { return utf8_; }
  // What a text that does not decode is: "not valid text in the locale's encoding (GBK)", the
  // encoding by its common name, and how to name another.
  const std::string& Refusal() const noexcept { return refusal_; }

private:
  std::string refusal_;
  bool utf8_;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string scratch_;
};

// Whether text is valid UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool ValidUtf8(std::string_view text) noexcept;

}  // namespace pathtree::converter
