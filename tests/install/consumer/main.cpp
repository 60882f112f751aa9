// A program of a user's own on the installed library: codes into their outline, the outline into
// a tree, and the tree walked and printed, one node a line, indented two blanks a level; then a
// code that outline text cannot carry, refused by the checked build. It has a class Exception of
// its own, as many programs do, beside the library's.
#include <pathtree/pathtree.h>

#include <iostream>
#include <string>
#include <vector>

class Exception {
public:
  const char* what() const noexcept { return "the program's own"; }
};

namespace {

void Print(const pathtree::TTreeNode& node) {
  std::cout << std::string(2 * static_cast<std::size_t>(node.Level()), ' ') << node.Text() << '\n';
  for (int i = 0; i < node.Count(); ++i) Print(node.Item(i));
}

}  // namespace

int main() {
  const std::vector<std::string> codes = {"1-1", "1-2-1", "2", "1-2-2"};
  pathtree::TTreeNodes tree;
  try {
    pathtree::LoadOutline(tree, *pathtree::BuildOutline(codes));
  } catch (const pathtree::Exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  for (int i = 0; i < tree.TopCount(); ++i) Print(tree.TopItem(i));
  try {
    pathtree::BuildCheckedOutlineText({"1-\" x\""});  // a braced list of codes
  } catch (const pathtree::EUncarriedSegment& refused) {
    std::cout << refused.Message() << '\n';
  }
  return Exception().what() != nullptr ? 0 : 1;
}
