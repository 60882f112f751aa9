#pragma once
// The yardstick for the node model: the same outline text put into Qt's QStandardItemModel by the
// same level rules as LoadOutline (the first line at the top, then each line after, below or
// above the item before it), without recursion, with the loader's own line cutting.

#include <cstddef>
#include <string_view>

class QStandardItemModel;

// Empties model and fills it with one item per line of text; gives the number of items made.
// A line two or more levels deeper than the item before it raises std::runtime_error.
std::size_t FillStandardItemModel(QStandardItemModel& model, std::string_view text);
