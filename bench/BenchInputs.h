#pragma once
// The inputs that the benchmarks share, made on first use and kept for the whole run, so that
// every benchmark of a size measures the very same bytes and none pays for making them.

#include "bench/CodeGenerator.h"

#include <cstddef>
#include <string>

namespace pathtree {

// An outline text as the builder writes it, with what the loader will make of it.
struct OutlineText {
  std::string text;           // Lines ending in CR LF, depth in leading tabs.
  std::size_t lines = 0;      // Number of lines, which is the number of nodes a load makes.
  std::size_t itemBytes = 0;  // Bytes of the item texts: the text less indentation and line ends.
};

// The generated list of exactly codeCount codes.
const CodeList& CodesOf(std::size_t codeCount);
// The builder's outline text of a generated list with about lineCount distinct prefixes.
const OutlineText& OutlineOf(std::size_t lineCount);

}  // namespace pathtree
