#pragma once
// How much memory one conversion may take, so that no input, however large or odd, can exhaust
// the machine: a build that would need more fails as if memory had run out, and a tree refuses
// the nodes that would take it further.

#include <cstddef>

namespace pathtree {

// The most heap memory that BuildOutline's working state and outline text together, or the
// nodes of one tree (its default MaxMemory()), may hold: 2 GiB. Past it BuildOutline raises
// std::bad_alloc and a tree refuses further nodes with EOutOfResources. Below 4 GiB, so that
// 32-bit offsets reach every byte of an outline.
inline constexpr std::size_t kConversionMemoryBudget = std::size_t{2} << 30;

}  // namespace pathtree
