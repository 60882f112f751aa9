// pathtree-outline: path codes, one a line, into an outline text or a tree, on the command line.

#include "converter/Converter.h"

#include <clocale>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char* argv[]) {
  // Comparisons with letter case ignored and the lead bytes of a code page follow the user's
  // locale, as in the window.
  std::setlocale(LC_ALL, "");
#ifdef __GLIBC__
  // The outline grows in blocks of a quarter megabyte; from the heap, grown 16 MiB at a time,
  // they cost no mapping each, which the two parts of a large file would also wait for in turn.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
  // SIGPIPE is left as the program was started with it: at its default a closed pipe ends the
  // program quietly, as it ends every filter; where it was ignored, the failed write is reported.
  return pathtree::converter::RunConverter(std::vector<std::string>(argv + 1, argv + argc), 1, 2);
}
