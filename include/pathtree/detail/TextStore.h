#pragma once
// The texts of one tree's nodes: bytes in blocks that never move, so that a text stays where it
// was put, and stays readable, until the store is emptied. Blocks grow from 256 bytes to 1 MiB;
// a text of more than 64 KiB gets a block of its own, so that no block wastes much of itself.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace pathtree::detail {

class TextStore {
public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Copies text in and gives where it now stands (nullptr for an empty text). The text may lie
  // in this store itself. On failure nothing is stored and std::bad_alloc passes on.
  char* Store(std::string_view text);
  // Gives every block back.
  void Clear() noexcept;
  // Exchanges the whole content with other.
  void Swap(TextStore& other) noexcept;

  std::size_t UsedBytes() const noexcept { return used_; }    // Bytes handed out since the last Clear.
  std::size_t MemoryUsage() const noexcept;                   // Heap bytes held.
  // The heap bytes that storing a text of size bytes would take: 0 where it fits the room left.
  std::size_t BytesToStore(std::size_t size) const noexcept;

private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the newest shared block
  std::size_t room_ = 0;  // bytes at free_
  std::size_t held_ = 0;  // bytes of all blocks
  std::size_t used_ = 0;
};

}  // namespace pathtree::detail
