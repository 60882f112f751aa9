#pragma once
// The bridge between the controls' text (Unicode) and the conversion's text (bytes in the
// encoding of the locale's LC_CTYPE, by which the library splits and compares). Qt's own
// toLocal8Bit is always UTF-8, which under any other encoding (GBK, say) hands the library bytes
// it reads differently; these functions use the C library's conversion of the current locale
// instead, as the library does.
//
// The C and POSIX locales' encoding is ASCII, which cannot hold the list's texts at all; there
// both directions use UTF-8, whose multibyte characters never contain a separator's byte, so
// that the library's byte-wise rules split and compare them correctly.

#include <QString>

#include <string>
#include <string_view>

// Bytes in the current locale's encoding as Unicode; a byte that starts no valid character
// becomes U+FFFD, the replacement character.
QString FromLocaleBytes(std::string_view bytes);

// Unicode as bytes in the current locale's encoding; a character that the encoding cannot hold
// becomes '?'.
std::string ToLocaleBytes(const QString& text);
