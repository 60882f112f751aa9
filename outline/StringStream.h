#pragma once
// An in-memory text stream: a growable byte string with a read/write position. The outline
// builder writes its text into one and hands it on positioned at its start; the loader reads
// from the position to the end.

#include <cstddef>
#include <string>
#include <string_view>

// Where a seek offset is counted from.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Bytes in memory with a position, as a file would be.
class TStringStream {
public:
  TStringStream() = default;
  // A stream holding text, positioned at its start.
  explicit TStringStream(std::string text);

  // Writes bytes at the position, overwriting or extending, and moves the position past them.
  void Write(std::string_view bytes);
  // Gives the bytes from the position to the end in one piece and moves the position to the end.
  // The view stays valid until the stream is next written or destroyed.
  std::string_view ReadToEnd();
  // Makes room for a number of bytes in all, so that writing up to it does not reallocate.
  void Reserve(std::size_t bytes) { data_.reserve(bytes); }
  // Moves the position; it is clamped to the stream's bounds. Gives the new position.
  std::size_t Seek(std::ptrdiff_t offset, TSeekOrigin origin);

  std::size_t Position() const noexcept { return position_; }  // The read/write position.
  std::size_t Size() const noexcept { return data_.size(); }   // Number of bytes held.
  const std::string& DataString() const noexcept { return data_; }  // All bytes held.

private:
  std::string data_;
  std::size_t position_ = 0;
};
