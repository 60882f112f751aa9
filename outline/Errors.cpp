/*
 * Composes each error's message in full at construction and passes it to the common base, while
 * the derived classes keep some of the values behind it as members.
 */
#include <pathtree/Errors.h>

#include <utility>

namespace pathtree {

Exception::Exception(std::string message) : message_(std::move(message)) {}

ETreeViewError::ETreeViewError(std::size_t level, std::string_view item)
    : Exception("Invalid level (" + std::to_string(level) + ") for item \"" + std::string(item) + "\""),
      level_(level),
      item_(item) {}

// Only the blanks found are kept as a member; the step, such as 2 where 5 blanks were read,
// survives in the message alone.
EIndentationError::EIndentationError(std::size_t blanks, std::size_t blanksPerLevel)
    : Exception("Indentation of " + std::to_string(blanks) + " blanks is not a multiple of " +
                std::to_string(blanksPerLevel)),
      blanks_(blanks) {}

// The origin is kept but left out of the message.
EBranchComesBack::EBranchComesBack(std::string_view segment, std::uint64_t origin)
    : Exception("Branch \"" + std::string(segment) + "\" comes back after another"), segment_(segment), origin_(origin) {}

// The message quotes shown, while the member keeps text, so the two may differ.
EUncarriedSegment::EUncarriedSegment(std::size_t code, std::size_t segment, std::string_view text,
                                     std::string_view shown)
    : Exception("Path code " + std::to_string(code) + ", segment " + std::to_string(segment) + ": \"" +
                std::string(shown) + "\" cannot stand in an outline line"),
      code_(code),
      segment_(segment),
      text_(text) {}

}  // namespace pathtree
