#include <pathtree/Errors.h>

#include <utility>

namespace pathtree {

Exception::Exception(std::string message) : message_(std::move(message)) {}

ETreeViewError::ETreeViewError(std::size_t level, std::string_view item)
    : Exception("Invalid level (" + std::to_string(level) + ") for item \"" + std::string(item) + "\""),
      level_(level),
      item_(item) {}

EUncarriedSegment::EUncarriedSegment(std::size_t code, std::size_t segment, std::string_view text,
                                     std::string_view shown)
    : Exception("Path code " + std::to_string(code) + ", segment " + std::to_string(segment) + ": \"" +
                std::string(shown) + "\" cannot stand in an outline line"),
      code_(code),
      segment_(segment),
      text_(text) {}

}  // namespace pathtree
