#pragma once
// How the converter takes the texts of the current locale (LC_CTYPE): which encoding they are
// in, and by what name a person knows it.

#include <string>

namespace pathtree::converter {

// Whether the locale's encoding is ASCII, as that of the C and POSIX locales is: ASCII is
// UTF-8's first half, and cron, containers and CI run programs there on texts in UTF-8, so the
// converter takes texts there as UTF-8, as Python's locale coercion and most tools do. Asked of
// the encoding, which a thread's own locale (uselocale) decides, rather than of the locale's name.
bool EncodingIsAscii();

// Whether texts are taken as UTF-8: under a UTF-8 locale, and under the C and POSIX locales.
bool TextsAreUtf8();

// The locale's encoding as people know it: "ASCII" for what glibc calls ANSI_X3.4-1968, any
// other as nl_langinfo(CODESET) names it ("UTF-8", "GBK", "EUC-JP").
std::string EncodingName();

}  // namespace pathtree::converter
