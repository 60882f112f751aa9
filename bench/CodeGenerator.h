#pragma once
// Made-up path code lists shaped like the ones the program converts: a random tree walked depth
// first, codes of 2 to 8 numeric segments joined by hyphens, one per leaf and for some inner
// nodes, sorted as the list box holds them. The seed is fixed, so every run measures the same
// input, and a shorter list is the start of a longer one's walk.

#include <cstddef>
#include <string>
#include <vector>

namespace pathtree {

// A generated list and what it holds.
struct CodeList {
  std::vector<std::string> codes;  // Sorted byte-wise, as in the list box.
  std::size_t bytes = 0;           // Sum of the codes' lengths.
  std::size_t prefixes = 0;        // Distinct prefixes, which is the outline's line count.
};

// A list of exactly codeCount codes.
CodeList GenerateCodes(std::size_t codeCount);
// The shortest list whose codes have at least prefixCount distinct prefixes (a few more at most).
CodeList GenerateCodesWithPrefixes(std::size_t prefixCount);

}  // namespace pathtree
