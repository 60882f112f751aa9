#pragma once
// The language a page declares (<html lang>): the one the user reads messages in.

#include <string>
#include <string_view>

namespace pathtree::converter {

// The language part of a locale name in lower case ("de_DE.UTF-8@euro" gives "de"); nothing for
// C and POSIX, which name no language, nor for a name whose part is not two to eight letters.
std::string LanguageOfLocale(std::string_view locale);

// The language of the locale that LC_ALL, LC_MESSAGES or LANG names, the first that is set and
// not empty, as they take precedence for messages; nothing where none is set.
std::string PageLanguage();

}  // namespace pathtree::converter
