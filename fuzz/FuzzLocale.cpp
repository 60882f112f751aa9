// Splitting, comparing and building under real multibyte locales, against the reference
// readings, which ask the C library about one character at a time. Byte 0 picks the locale; the
// rest is cut at LF into codes; the first is also compared with the second and with itself in
// the other letter case; the text, taken whole as lines of codes, builds what the reference
// builds for its lines. The locales are those that tests/support/make-locales generates;
// scripts/fuzz-smoke sets LOCPATH.
#include "fuzz/FuzzLocales.h"
#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>
#include "tests/support/Reference.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace pathtree;

namespace {

using reference::Check;

constexpr const char* kLocales[] = {"C.UTF-8", "zh_CN.GBK", "ja_JP.SJIS", "ja_JP.EUC-JP", "zh_TW.BIG5"};

std::vector<std::string> CutAtLineFeeds(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == '\n')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// The text with the case of every ASCII letter byte turned over, second bytes of longer
// characters included: a pair that differs only where case might or might not count.
std::string WithAsciiCaseTurned(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void CheckSplit(const std::string& code) {
  SegmentList segments;
  SplitPathCode(code, segments);
  Check(segments.ToVector() == reference::Split(code), "the split agrees with the reference");
  SplitPathCode(code, segments, CodePage::Current());
  Check(segments.ToVector() == reference::Split(code), "the split by the locale's code page agrees too");
}

void CheckCompare(const CaseFolder& folder, const std::string& a, const std::string& b) {
  const bool equal = reference::EqualIgnoringCase(a, b);
  Check(folder.Equal(a, b) == equal, "the comparison agrees with the reference");
  Check(folder.Equal(b, a) == equal, "the comparison is symmetric");
  std::string keyA;
  std::string keyB;
  folder.Fold(a, keyA);
  folder.Fold(b, keyB);
  Check((keyA == keyB) == equal, "the folded keys are equal exactly when the texts are");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RequireLocales(kLocales);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SwitchToLocale(kLocales, data[0]);
  const std::vector<std::string> codes = CutAtLineFeeds(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  for (const std::string& code : codes) CheckSplit(code);
  const CaseFolder folder;
  CheckCompare(folder, codes[0], codes.size() > 1 ? codes[1] : std::string());
  CheckCompare(folder, codes[0], WithAsciiCaseTurned(codes[0]));
  Check(BuildOutline(codes)->DataString() == reference::Build(codes), "the outline agrees with the reference builder");
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  OutlineWriter lines;
  lines.AddLines(text);
  Check(lines.Finish()->DataString() == reference::Build(reference::LinesOf(text)),
        "lines taken whole agree with the reference builder");
  return 0;
}
