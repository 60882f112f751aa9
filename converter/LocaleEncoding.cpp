/*
 * Asks the process's current LC_CTYPE locale whether texts count as UTF-8, which they also do in
 * the C locale, and what to call its encoding in messages.
 */
#include "converter/LocaleEncoding.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace pathtree::converter {

bool InCLocale() {
  const char* const name = std::setlocale(LC_CTYPE, nullptr);
  return name != nullptr && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0);
}

bool TextsAreUtf8() { return InCLocale() || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

std::string EncodingName() {
  const std::string codeset = nl_langinfo(CODESET);
  return codeset == "ANSI_X3.4-1968" ? "ASCII" : codeset;
}

}  // namespace pathtree::converter
