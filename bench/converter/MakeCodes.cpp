// Writes the benchmark's generated path codes as files: one code a line, and the same codes
// with "/" for "-" for tree --fromfile. Usage: make_codes COUNT CODES_FILE PATHS_FILE
#include "bench/CodeGenerator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pathtree;

namespace {

bool WriteLines(const char* path, const CodeList& list, char separator) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  std::string line;
  for (const std::string& code : list.codes) {
    line = code;
    std::replace(line.begin(), line.end(), '-', separator);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_codes COUNT CODES_FILE PATHS_FILE\n");
    return 2;
  }
  const CodeList list = GenerateCodes(std::strtoull(argv[1], nullptr, 10));
  if (!WriteLines(argv[2], list, '-') || !WriteLines(argv[3], list, '/')) {
    std::perror("make_codes");
    return 1;
  }
  std::printf("%zu codes, %zu bytes, %zu outline lines\n", list.codes.size(), list.bytes + list.codes.size(), list.prefixes);
  return 0;
}
