#pragma once
// The codes form refuses the first node in tree order that would not read back; a list's
// refusal is of the first line in the input, as the default reading's is. A second look at the
// tree finds, of every node that the form refuses, the one of the first line.

#include "converter/convert/ListConversion.h"
#include "converter/forms/CodesForm.h"
#include <pathtree/ListTree.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pathtree::converter {

// The refusal that stands, where the form that makeForm makes refused the node refused, its
// number in tree order counted on from first: the origin of the line that made the node, or
// gave its label, and why.
struct Unspellable {
  std::uint64_t origin;
  std::string why;
};
Unspellable FirstUnspellable(const ListTree& list, const UnspellableNode& refused, std::uint64_t first,
                             const FormMaker& makeForm, std::size_t maxDepth);

}  // namespace pathtree::converter
