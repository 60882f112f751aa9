#pragma once
// An in-memory text stream: a byte string with a read position. The outline builder hands its
// text on in one, positioned at its start; the loader reads from the position to the end.

#include <cstddef>
#include <string>
#include <string_view>

namespace pathtree {

// Where a seek offset is counted from.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Bytes in memory with a position, as a file would be.
class TStringStream {
public:
  TStringStream() = default;
  // A stream holding text, positioned at its start; the text is taken over, not copied.
  explicit TStringStream(std::string text);

  // Gives the bytes from the position to the end in one piece and moves the position to the end.
  // The view stays valid until the stream is destroyed.
  std::string_view ReadToEnd();
  // Moves the position by offset from origin, kept between 0 and Size() whatever the offset,
  // and gives the new position.
  std::size_t Seek(std::ptrdiff_t offset, TSeekOrigin origin) noexcept;

  std::size_t Position() const noexcept { return position_; }  // The read position.
  std::size_t Size() const noexcept { return data_.size(); }   // Number of bytes held.
  const std::string& DataString() const noexcept { return data_; }  // All bytes held.

private:
  std::string data_;
  std::size_t position_ = 0;
};

}  // namespace pathtree
