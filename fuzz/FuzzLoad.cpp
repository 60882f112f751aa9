// LoadOutline of any bytes: it loads one node per line or stops at the first line that is too
// deep or refused, exactly as the reference reading does, keeps the earlier nodes, finds every
// child where the reference puts it, reads the stream to its end and leaves the drawing count
// where it was. Input: byte 0 gives the capacity in its low six bits (63: no limit), whether the
// caller holds drawing suspended (bit 6) and whether the tree holds nodes before the load
// (bit 7); byte 1 gives the stream's position, modulo the text's length plus one; the rest is
// the stream's text.
#include <pathtree/Errors.h>
#include <pathtree/OutlineLoader.h>
#include "tests/support/Fixture.h"
#include "tests/support/Reference.h"
#include "tests/support/TreeMatch.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace pathtree;

namespace {

using reference::Check;

void AddOldNodes(TTreeNodes& tree) {
  const TTreeNode old = tree.AddChild(TTreeNode(), "old");
  tree.AddChild(old, "older");
  tree.AddChild(TTreeNode(), "gone");
}

}  // namespace

// The window's outline first: the library and the reference both give its known tree.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTreeNodes tree;
  TStringStream source{std::string(kWindowOutline)};
  LoadOutline(tree, source);
  Check(TreeNotation(tree) == kWindowTree, "the window's tree from the library");
  Check(TreeDifference(tree, reference::LoadText(kWindowOutline)).empty(), "the window's tree from the reference");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t capacityBits = data[0] & 0x3F;
  const std::size_t capacity = capacityBits == 0x3F ? TTreeNodes::kDefaultMaxNodes : capacityBits;
  const bool callerSuspends = (data[0] & 0x40) != 0;
  const bool oldNodes = (data[0] & 0x80) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t position = data[1] % (text.size() + 1);

  TTreeNodes tree;
  if (oldNodes) AddOldNodes(tree);
  tree.SetMaxNodes(capacity);  // lowering it removes nothing; the load empties the tree first
  if (callerSuspends) tree.BeginUpdate();
  TStringStream source{text};
  source.Seek(static_cast<std::ptrdiff_t>(position), TSeekOrigin::soBeginning);
  std::string error = "none";
  std::string message;
  try {
    LoadOutline(tree, source);
  } catch (const ETreeViewError& failure) {
    error = "ETreeViewError";
    message = failure.Message();
  } catch (const EOutOfResources& failure) {
    error = "EOutOfResources";
    message = failure.Message();
  }
  Check(tree.UpdateCount() == (callerSuspends ? 1 : 0), "the drawing count is back where it was");
  Check(source.Position() == source.Size(), "the stream is read to its end");

  const reference::Load expected = reference::LoadText(std::string_view(text).substr(position), capacity);
  Check(error == expected.error, "how the load ended");
  Check(message == expected.message, "the failure's message");
  Check(TreeDifference(tree, expected).empty(), "the nodes, their places and their children");
  if (callerSuspends) tree.EndUpdate();
  return 0;
}
