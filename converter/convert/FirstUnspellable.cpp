/*
 * Feeds the whole tree again to a fresh form whose output is dropped, and keeps, of the refusal
 * given and those met on the way, the one of least origin with its reason.
 */
#include "converter/convert/FirstUnspellable.h"

#include "converter/convert/FirstRefusal.h"
#include "converter/out/Output.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pathtree::converter {

Unspellable FirstUnspellable(const ListTree& list, const UnspellableNode& refused, std::uint64_t first,
                             const FormMaker& makeForm, std::size_t maxDepth) {
  std::vector<std::uint32_t> nodes;  // by their number in tree order
  list.Visit([&](std::uint32_t node, std::size_t, bool) { nodes.push_back(node); });
  const auto originOf = [&](std::uint64_t number, bool ofLabel) {
    const std::uint32_t node = nodes[number];
    return ofLabel ? list.LabelOrigin(node) : list.Origin(node);
  };
  FirstRefusal refusal;
  // The number counts on from first, so first is taken off: with first 100, node 103 is nodes[3].
  Unspellable found{originOf(refused.Node() - first, refused.OfLabel()), refused.what()};
  refusal.Offer(found.origin, 0, refused.OfLabel());
  DiscardingSink discard;
  const std::unique_ptr<NodeForm> form = makeForm(discard);
  auto* const codes = dynamic_cast<CodesForm*>(form.get());
  if (!codes) return found;
  // Set before any node is fed; these numbers index nodes directly, with no first to take off.
  codes->HandRefusalsTo([&](const UnspellableNode& other) {
    const std::uint64_t origin = originOf(other.Node(), other.OfLabel());
    // Only origin and ofLabel are compared, so the node is given as 0; a tie leaves found as it
    // was.
    if (refusal.Offer(origin, 0, other.OfLabel())) found = Unspellable{origin, other.what()};
  });
  NodeFeed feed(*form, maxDepth);
  list.Visit([&](std::uint32_t node, std::size_t depth, bool) {
    feed.Add(depth, list.Segment(node),
             list.HasLabel(node) ? std::optional<std::string_view>(list.Label(node)) : std::nullopt);
  });
  feed.End();
  return found;
}

}  // namespace pathtree::converter
