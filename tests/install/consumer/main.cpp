// A program of a user's own on the installed library: three codes into their outline.
#include <pathtree/OutlineBuilder.h>

#include <iostream>
#include <string>
#include <vector>

int main() {
  const std::vector<std::string> codes = {"1-1", "1-2", "2"};
  std::cout << BuildOutline(codes)->DataString();
}
