#include "converter/forms/PageLanguage.h"

#include <cstdlib>

namespace pathtree::converter {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string LanguageOfLocale(std::string_view locale) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "C" || language == "POSIX") return {};
  // A primary language subtag of BCP 47 is two to eight letters; anything else (a path to a
  // locale, a stray character) is no language the page can declare.
  if (language.size() < 2 || language.size() > 8) return {};
  std::string lower;
  for (const char c : language) {
    if (!IsAsciiLetter(c)) return {};
    lower.push_back(static_cast<char>(c | 0x20));
  }
  return lower;
}

std::string PageLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
  }
  return {};
}

}  // namespace pathtree::converter
