// Which siblings a list sorted by its bytes can still come back to.
#include <pathtree/ListTree.h>

#include <algorithm>
#include <string>

namespace pathtree {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether rest, each byte mapped, sorts before the separator by bytes; a rest that the separator
// begins with might too, as what follows decides.
bool SortsBeforeSeparator(std::string_view rest, std::string_view separator, char (*map)(char)) {
  for (std::size_t at = 0; at < std::min(rest.size(), separator.size()); ++at) {
    const auto byte = static_cast<unsigned char>(map(rest[at]));
    const auto stop = static_cast<unsigned char>(separator[at]);
    if (byte != stop) return byte < stop;
  }
  return rest.size() < separator.size();
}

char Same(char c) { return c; }

}  // namespace

bool CanComeBackAfter(std::string_view before, std::string_view next, const BuildOptions& options,
                      const CaseFolder& folder) {
  std::string a(before);
  std::string b(next);
  if (!options.caseSensitive) {
    folder.Fold(before, a);
    folder.Fold(next, b);
  }
  if (b.size() <= a.size() || !b.starts_with(a)) return false;
  const std::string_view rest = std::string_view(b).substr(a.size());
  // In the window's reading the hyphen is the separator that sorts last.
  const std::string_view separator = options.separator.empty() ? std::string_view("-") : options.separator;
  // sort -f folds letters to upper case, the folder may to lower: either order counts.
  return SortsBeforeSeparator(rest, separator, Same) || SortsBeforeSeparator(rest, separator, Upper) ||
         SortsBeforeSeparator(rest, separator, Lower);
}

}  // namespace pathtree
