#include "converter/read/Utf8Text.h"

#include "converter/read/LocaleEncoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <new>

namespace pathtree::converter {

bool ValidUtf8(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p < end) {
    // Eight ASCII bytes at a time, as most texts are.
    std::uint64_t word = 0;
    if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0)) {
      p += 8;
      continue;
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    // Past the ASCII bytes, the first byte of a longer character.
    std::size_t length = 0;
    char32_t code = 0;
    if (*p >= 0xc2 && *p <= 0xdf) length = 2, code = *p & 0x1f;
    else if (*p >= 0xe0 && *p <= 0xef) length = 3, code = *p & 0x0f;
    else if (*p >= 0xf0 && *p <= 0xf4) length = 4, code = *p & 0x07;
    else return false;
    if (static_cast<std::size_t>(end - p) < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((p[i] & 0xc0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3f);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff))
      return false;
    p += length;
  }
  return true;
}

namespace {

// The refusal names the way to read the text in its own encoding.
std::string RefusalInLocale() {
  const std::string anotherEncoding = "; for text in another encoding set LC_ALL to a locale of it";
  if (EncodingIsAscii()) return "not valid text in the locale's encoding (ASCII, or UTF-8 under the C locale)" + anotherEncoding;
  const std::string refusal = "not valid text in the locale's encoding (" + EncodingName() + ")" + anotherEncoding;
  return TextsAreUtf8() ? refusal : refusal + ", as LC_ALL=C.UTF-8 for UTF-8";
}

}  // namespace

Utf8Text::Utf8Text() : refusal_(RefusalInLocale()), utf8_(TextsAreUtf8()) {
  if (utf8_) return;
  converter_ = iconv_open("UTF-8", nl_langinfo(CODESET));
  if (converter_ == reinterpret_cast<iconv_t>(-1)) throw std::bad_alloc();
}

Utf8Text::~Utf8Text() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
}

bool Utf8Text::Append(std::string_view text, std::string& out) {
  if (utf8_) {
    if (!ValidUtf8(text)) return false;
    out.append(text);
    return true;
  }
  // A character of the locale's encodings takes at most four bytes in UTF-8 for each byte.
  scratch_.resize(text.size() * 4);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = scratch_.data();
  std::size_t toLeft = scratch_.size();
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  // glibc's iconv takes an incomplete character at the end as EINVAL and leaves it unread.
  if (iconv(converter_, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  if (iconv(converter_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return false;
  out.append(scratch_.data(), scratch_.size() - toLeft);
  return true;
}

bool Utf8Text::Decodes(std::string_view text) {
  if (utf8_) return ValidUtf8(text);
  std::string converted;
  return Append(text, converted);
}

}  // namespace pathtree::converter
