#pragma once
// Equality with letter case ignored, under the current C locale (LC_CTYPE). Text is decoded
// with the locale's multibyte functions and compared as lower-cased wide characters. A character
// that does not decode is taken as the splitting of path codes takes it (in a double-byte code
// page a lead byte with the byte after it, else one byte); it stands for itself, unfolded, and
// equals only the same bytes, and decoding starts afresh after it. So two different texts are
// never equal merely because neither decodes, and a second byte is never folded as a letter.

#include <pathtree/PathCode.h>

#include <array>
#include <string>
#include <string_view>

namespace pathtree {

// One comparison, fixed to the locale in force when it was made. Group lookup and the presence
// test of the builder both use it, so they can never disagree.
class CaseFolder {
public:
  // Takes the current LC_CTYPE locale.
  CaseFolder();

  // True when the two texts are equal with letter case ignored.
  bool Equal(std::string_view a, std::string_view b) const {
    // ASCII bytes before any other are whole characters in every locale that allows the fast
    // path, so the first ASCII pair that folds apart decides; other bytes take the decoding path.
    if (!asciiClosed_) return EqualDecoded(a, b);
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if ((x | y) >= 0x80) return EqualDecoded(a, b);
      if (asciiLower_[x] != asciiLower_[y]) return false;
    }
    // No character folds to nothing, so a longer text has more characters.
    return a.size() == b.size();
  }
  // Writes into key a byte string that is equal for two texts exactly when Equal says they are.
  void Fold(std::string_view text, std::string& key) const;
  // True when a comes strictly before b in the order of their lower-cased bytes, where both are
  // ASCII alone and the locale folds ASCII to ASCII; false otherwise, also where that cannot be
  // told so. Two texts in that order are never Equal, as that order ties exactly the equal ones.
  bool AsciiBefore(std::string_view a, std::string_view b) const {
    if (!asciiClosed_) return false;
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if ((x | y) >= 0x80) return false;
      if (asciiLower_[x] != asciiLower_[y])
        return asciiLower_[x] < asciiLower_[y] && AsciiFrom(a, i + 1) && AsciiFrom(b, i + 1);
    }
    return a.size() < b.size() && AsciiFrom(b, common);
  }

private:
  static bool AsciiFrom(std::string_view text, std::size_t at) {
    for (; at < text.size(); ++at)
      if (static_cast<unsigned char>(text[at]) >= 0x80) return false;
    return true;
  }
  bool AsciiOnly(std::string_view text) const;
  std::size_t UndecodedLength(std::string_view text, std::size_t at) const;
  bool EqualDecoded(std::string_view a, std::string_view b) const;
  void FoldSlow(std::string_view text, std::string& key) const;

  // Lower-case form of each ASCII byte in this locale; valid only while asciiClosed_.
  std::array<char, 128> asciiLower_{};
  // Whether every ASCII character lower-cases to an ASCII character, which allows the fast path.
  bool asciiClosed_ = true;
  // How the locale groups bytes into characters, for those that do not decode.
  CodePage codePage_ = CodePage::Current();
};

}  // namespace pathtree
