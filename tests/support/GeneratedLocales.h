#pragma once
// The locales that tests/support/make-locales generates, and switching to one for a while. ctest
// generates them before the tests that need them and points LOCPATH at them.

#include <clocale>
#include <cstdlib>
#include <string>

namespace pathtree {

namespace generated_locale {

inline constexpr const char* kGbk = "zh_CN.GBK";        // double-byte, second bytes from 0x40 up
inline constexpr const char* kShiftJis = "ja_JP.SJIS";  // double-byte, with one-byte katakana
inline constexpr const char* kBig5 = "zh_TW.BIG5";      // double-byte
inline constexpr const char* kEucJp = "ja_JP.EUC-JP";   // characters of up to three bytes
inline constexpr const char* kUtf8 = "C.UTF-8";

}  // namespace generated_locale

// Switches every locale category to one locale for as long as it lives, then back.
class LocaleScope {
public:
  explicit LocaleScope(const char* name) : name_(name) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    before_ = before ? before : "C";
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, before_.c_str()); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

  // Whether the locale is in force.
  bool Ok() const { return ok_; }
  // Why it is not, for a failure message.
  std::string Missing() const {
    const char* path = std::getenv("LOCPATH");
    return "locale " + name_ + " not found under LOCPATH=" + (path ? path : "(unset)") +
           "; ctest generates it with tests/support/make-locales";
  }

private:
  std::string name_;
  std::string before_;
  bool ok_ = false;
};

}  // namespace pathtree
