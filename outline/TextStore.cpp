/*
 * Packs copies of texts one after another into heap blocks that stay at their address, so a
 * pointer from Store holds until the block is freed. Store fills the free end of the current block
 * and opens another when a text does not fit. BytesToStore forecasts what that call would add to
 * MemoryUsage, so both must choose block sizes alike.
 */
#include <pathtree/detail/TextStore.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace pathtree::detail {

namespace {

constexpr std::size_t kFirstBlock = 256;
constexpr std::size_t kLastBlock = std::size_t{1} << 20;
constexpr std::size_t kOwnBlockAbove = std::size_t{64} << 10;

}  // namespace

std::size_t TextStore::BytesToStore(std::size_t size) const noexcept {
  if (size == 0 || size <= room_) return 0;
  // Blocks double with what is held, so a small tree stays small and a big one allocates rarely.
  const std::size_t block = size > kOwnBlockAbove ? size : std::max(size, std::clamp(held_, kFirstBlock, kLastBlock));
  // Store doubles a full pointer array, so with 8 of 8 in use this adds 8 more.
  const std::size_t pointers = blocks_.size() == blocks_.capacity() ? (blocks_.empty() ? 8 : blocks_.size()) : 0;
  return block + pointers * sizeof(std::unique_ptr<char[]>);
}

char* TextStore::Store(std::string_view text) {
  if (text.empty()) return nullptr;
  if (text.size() > room_) {
    const bool own = text.size() > kOwnBlockAbove;
    const std::size_t size = own ? text.size() : std::max(text.size(), std::clamp(held_, kFirstBlock, kLastBlock));
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.empty() ? 8 : 2 * blocks_.size());
    // If this throws, no counter has changed yet and the texts held stay intact.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    held_ += size;
    char* block = blocks_.back().get();
    std::memcpy(block, text.data(), text.size());
    used_ += text.size();
    // A text with its own block leaves the current block's free end open for later small texts.
    if (!own) {
      free_ = block + text.size();
      room_ = size - text.size();
    }
    return block;
  }
  char* place = free_;
  // The source, if it lies in this store, lies in bytes handed out before, never in the free end.
  std::memcpy(place, text.data(), text.size());
  free_ += text.size();
  room_ -= text.size();
  used_ += text.size();
  return place;
}

void TextStore::Clear() noexcept {
  // Swapping with a temporary also frees the pointer array, which clear() would keep.
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  free_ = nullptr;
  room_ = held_ = used_ = 0;
}

// Blocks change owner without moving, so pointers already handed out now depend on the other
// store.
void TextStore::Swap(TextStore& other) noexcept {
  blocks_.swap(other.blocks_);
  std::swap(free_, other.free_);
  std::swap(room_, other.room_);
  std::swap(held_, other.held_);
  std::swap(used_, other.used_);
}

std::size_t TextStore::MemoryUsage() const noexcept {
  return held_ + blocks_.capacity() * sizeof(std::unique_ptr<char[]>);
}

}  // namespace pathtree::detail
