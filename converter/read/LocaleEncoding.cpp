/*
 * Asks the C library for the codeset anew on each call, caching nothing, so the answers follow a
 * change of locale.
 */
#include "converter/read/LocaleEncoding.h"

#include <cstring>
#include <langinfo.h>

namespace pathtree::converter {

bool EncodingIsAscii() {
  const char* const codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
}

bool TextsAreUtf8() { return EncodingIsAscii() || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

std::string EncodingName() {
  // Copied, as a later nl_langinfo or setlocale call may overwrite the returned string.
  const std::string codeset = nl_langinfo(CODESET);
  return codeset == "ANSI_X3.4-1968" ? "ASCII" : codeset;
}

}  // namespace pathtree::converter
