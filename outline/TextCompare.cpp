#include <pathtree/TextCompare.h>

#include <cwchar>
#include <cwctype>

namespace pathtree {

namespace {

// Folded characters are written so that no two different sequences look alike: a lower-cased
// character below 128 as its own byte, a wider one as 0xFF and four bytes, an undecodable byte
// as 0xFE and that byte. Neither marker byte is ever written for itself.
constexpr char kWideMarker = static_cast<char>(0xFF);
constexpr char kRawMarker = static_cast<char>(0xFE);

void PutFolded(std::wint_t folded, std::string& key) {
  if (folded < 0x80) {
    key.push_back(static_cast<char>(folded));
    return;
  }
  key.push_back(kWideMarker);
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>((folded >> shift) & 0xFF));
}

}  // namespace

CaseFolder::CaseFolder() {
  for (int byte = 0; byte < 128; ++byte) {
    const std::wint_t wide = std::btowc(byte);
    const std::wint_t folded = wide == WEOF ? WEOF : std::towlower(wide);
    // The fast path must give what decoding would give; where a byte below 128 is not itself
    // or folds to something wider, every text takes the decoding path.
    if (wide == WEOF || folded >= 0x80) asciiClosed_ = false;
    asciiLower_[static_cast<std::size_t>(byte)] = static_cast<char>(folded & 0x7F);
  }
}

bool CaseFolder::AsciiOnly(std::string_view text) const {
  if (!asciiClosed_) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool CaseFolder::EqualDecoded(std::string_view a, std::string_view b) const {
  // Equal has already answered every pair of ASCII texts; what comes here needs decoding.
  if (a == b) return true;
  std::string keyA;
  std::string keyB;
  Fold(a, keyA);
  Fold(b, keyB);
  return keyA == keyB;
}

void CaseFolder::Fold(std::string_view text, std::string& key) const {
  key.clear();
  if (AsciiOnly(text)) {
    key.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) key[i] = asciiLower_[static_cast<unsigned char>(text[i])];
    return;
  }
  FoldSlow(text, key);
}

std::size_t CaseFolder::UndecodedLength(std::string_view text, std::size_t at) const {
  // As the splitting reads it: a lead byte takes the next byte only in a double-byte code page,
  // and never a NUL, which would end a path code.
  const bool pair = codePage_.CharacterRule() == CodePage::Rule::LeadPairs &&
                    codePage_.Lead()[static_cast<unsigned char>(text[at])] && at + 1 < text.size() &&
                    text[at + 1] != '\0';
  return pair ? 2 : 1;
}

void CaseFolder::FoldSlow(std::string_view text, std::string& key) const {
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      // Not a character of this code page (or cut short): its bytes stand for themselves, and
      // decoding starts afresh after them.
      for (const std::size_t end = at + UndecodedLength(text, at); at < end; ++at) {
        key.push_back(kRawMarker);
        key.push_back(text[at]);
      }
      state = std::mbstate_t{};
      continue;
    }
    if (used == 0) {
      // An embedded NUL: never part of a segment, but keep the fold exact anyway.
      key.push_back('\0');
      ++at;
      continue;
    }
    PutFolded(static_cast<std::wint_t>(std::towlower(static_cast<std::wint_t>(wide))), key);
    at += used;
  }
}

}  // namespace pathtree
