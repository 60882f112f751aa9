#include "controls/LocaleText.h"

#include <QByteArray>
#include <QList>

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace {

// Whether the locale's encoding is the C locale's ASCII, whose place UTF-8 takes.
bool EncodingIsAscii() {
  const char* codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
}

bool IsAscii(std::string_view bytes) {
  for (const char byte : bytes)
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  return true;
}

void AppendCodePoint(QString& text, char32_t codePoint) {
  if (QChar::requiresSurrogates(codePoint)) {
    text += QChar(QChar::highSurrogate(codePoint));
    text += QChar(QChar::lowSurrogate(codePoint));
  } else {
    text += QChar(static_cast<char16_t>(codePoint));
  }
}

}  // namespace

QString FromLocaleBytes(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  // ASCII reads the same in every encoding a locale may have.
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), size);
  if (EncodingIsAscii()) return QString::fromUtf8(bytes.data(), size);
  QString text;
  text.reserve(size);
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < bytes.size()) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, bytes.data() + at, bytes.size() - at, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      // Undecodable, or cut off at the end: one replacement per byte, then start afresh.
      text += QChar(QChar::ReplacementCharacter);
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    if (length == 0) length = 1;  // A NUL byte, which is a character of its own here.
    AppendCodePoint(text, static_cast<char32_t>(wide));
    at += length;
  }
  return text;
}

std::string ToLocaleBytes(const QString& text) {
  if (EncodingIsAscii()) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  std::mbstate_t state{};
  char character[MB_LEN_MAX];
  for (const char32_t codePoint : text.toUcs4()) {
    const std::size_t length = std::wcrtomb(character, static_cast<wchar_t>(codePoint), &state);
    if (length == static_cast<std::size_t>(-1)) {
      bytes += '?';
      state = std::mbstate_t{};
    } else {
      bytes.append(character, length);
    }
  }
  return bytes;
}
