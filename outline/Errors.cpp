#include <pathtree/Errors.h>

#include <utility>

namespace pathtree {

Exception::Exception(std::string message) : message_(std::move(message)) {}

ETreeViewError::ETreeViewError(std::size_t level, std::string_view item)
    : Exception("Invalid level (" + std::to_string(level) + ") for item \"" + std::string(item) + "\""),
      level_(level),
      item_(item) {}

}  // namespace pathtree
