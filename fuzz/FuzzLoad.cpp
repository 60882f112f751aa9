// LoadOutline of any bytes: it loads one node per line or stops at the first line that is too
// deep, exactly as the reference reading does, keeps the earlier nodes, and always leaves the
// drawing count where it was. The first byte may set a small node capacity.
#include "tests/support/Reference.h"
#include "outline/Errors.h"
#include "outline/OutlineLoader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    __builtin_printf("invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t capacity = data[0] < 64 ? data[0] : TTreeNodes::kDefaultMaxNodes;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TTreeNodes tree;
  tree.SetMaxNodes(capacity);
  const bool callerSuspends = (data[0] & 0x80) != 0;
  if (callerSuspends) tree.BeginUpdate();
  TStringStream source{std::string(text)};
  std::string failure;
  bool refused = false;
  try {
    LoadOutline(tree, source);
  } catch (const ETreeViewError& error) {
    failure = error.Message();
  } catch (const EOutOfResources& error) {
    Check(error.Message() == "Unable to insert an item", "the refusal's message");
    refused = true;
  }
  Check(tree.UpdateCount() == (callerSuspends ? 1 : 0), "the drawing count is back where it was");

  const reference::Load expected = reference::LoadText(text);
  if (refused) {
    Check(tree.Count() == capacity, "a refusal comes only at the capacity");
    Check(expected.nodes.size() > capacity, "a refusal comes only when more nodes are due");
  } else {
    Check(failure == expected.failure.value_or(""), "the level failure, if any, and its message");
    Check(tree.Count() == expected.nodes.size(), "one node per line read");
  }
  for (std::uint32_t id = 0; id < tree.Count(); ++id) {
    const TTreeNode node = tree.Node(id);
    const reference::Node& want = expected.nodes[id];
    Check(node.Text() == want.text, "node text");
    Check(node.Level() == want.level, "node level");
    Check(want.parent < 0 ? !node.Parent() : node.Parent().Id() == static_cast<std::uint32_t>(want.parent), "node parent");
  }
  return 0;
}
