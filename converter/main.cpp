// pathtree-outline: path codes, one a line, into an outline text or a tree, on the command line.

#include "converter/Converter.h"

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  // Comparisons with letter case ignored and the lead bytes of a code page follow the user's
  // locale, as in the window.
  std::setlocale(LC_ALL, "");
  // A closed pipe is a failed write to report, not a silent end.
  std::signal(SIGPIPE, SIG_IGN);
  return RunConverter(std::vector<std::string>(argv + 1, argv + argc), 1, 2);
}
