#pragma once
// Of the refusals that a tree's nodes give, the one that the default reading gives: it reads
// line by line, so it refuses the first line in the input that holds a node it refuses, and
// within that line a segment before the label. A node's origin is the line of the code that
// made it (its label's, of the code that gave the label), so the refusal with the least origin
// is that line's, whatever order the tree's nodes stand in.

#include <cstdint>
#include <optional>
#include <tuple>

namespace pathtree::converter {

class FirstRefusal {
public:
  // A node refused at origin, for its segment or for its label; true where its refusal now
  // stands. Of the refusals of one line, the first offered stands: offered in tree order, that
  // is the segment nearest the root, the first that its line spells.
  bool Offer(std::uint64_t origin, std::uint32_t node, bool ofLabel = false) {
    if (found_ && std::tuple(origin, ofLabel) >= std::tuple(found_->origin, found_->ofLabel)) return false;
    found_ = Found{origin, node, ofLabel};
    return true;
  }

  struct Found {
    std::uint64_t origin;
    std::uint32_t node;
    bool ofLabel;
  };
  // The refusal that stands, if any was offered.
  const std::optional<Found>& First() const noexcept { return found_; }

private:
  std::optional<Found> found_;
};

}  // namespace pathtree::converter
