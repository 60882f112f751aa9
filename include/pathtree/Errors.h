#pragma once
// The program's error classes. Every error of the conversion is an exception derived from
// Exception, which carries the text that the error box shows.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pathtree {

// Base of the program's own errors; what() is the message shown to the user.
class Exception : public std::exception {
public:
  explicit Exception(std::string message);
  // The message, exactly as the user sees it.
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// Raised when a line of outline text is two or more levels deeper than the node before it.
class ETreeViewError : public Exception {
public:
  using Exception::Exception;
  // The level failure of a line: "Invalid level (level) for item "item"", with the line's level
  // and item text kept for a caller that shows them its own way.
  ETreeViewError(std::size_t level, std::string_view item);
  std::size_t Level() const noexcept { return level_; }  // 0 where the message was given whole.
  const std::string& Item() const noexcept { return item_; }

private:
  std::size_t level_ = 0;
  std::string item_;
};

// Raised by a load where a number of blanks makes one level, for a line whose leading blanks
// are not a whole number of levels: "Indentation of B blanks is not a multiple of N".
class EIndentationError : public Exception {
public:
  EIndentationError(std::size_t blanks, std::size_t blanksPerLevel);
  std::size_t Blanks() const noexcept { return blanks_; }

private:
  std::size_t blanks_;
};

// Raised by a ListTree whose branches are to stand together for a code that goes back into a
// branch after another: "Branch "segment" comes back after another", with the segment where it
// goes back and the number given with the code.
class EBranchComesBack : public Exception {
public:
  EBranchComesBack(std::string_view segment, std::uint64_t origin);
  const std::string& Segment() const noexcept { return segment_; }
  std::uint64_t Origin() const noexcept { return origin_; }

private:
  std::string segment_;
  std::uint64_t origin_;
};

// Raised when the tree refuses a further node.
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};

// Raised by the checked build for a segment that an outline line cannot carry: "Path code C,
// segment S: "shown" cannot stand in an outline line", with the code and the segment counted
// from 1 and the segment kept as it is.
class EUncarriedSegment : public Exception {
public:
  EUncarriedSegment(std::size_t code, std::size_t segment, std::string_view text, std::string_view shown);
  std::size_t Code() const noexcept { return code_; }        // From 1, in the order given.
  std::size_t Segment() const noexcept { return segment_; }  // From 1: 1 is the root.
  const std::string& Text() const noexcept { return text_; }

private:
  std::size_t code_;
  std::size_t segment_;
  std::string text_;
};

}  // namespace pathtree
