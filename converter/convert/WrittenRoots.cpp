// The written roots: a front-coded run of the keys that come in order, a hash set of the others.
#include "converter/convert/WrittenRoots.h"

#include <algorithm>

namespace pathtree::converter {

namespace {

// A key after a block's first: one byte of two half-bytes, the length shared with the key
// before and the length of the rest, each 15 and then a number of its own where it is more.
constexpr std::uint8_t kLong = 15;

void AppendNumber(std::string& to, std::size_t number) {
  for (; number >= 0x80; number >>= 7) to.push_back(static_cast<char>(0x80 | (number & 0x7F)));
  to.push_back(static_cast<char>(number));
}

std::size_t ReadNumber(std::string_view bytes, std::size_t& at) {
  std::size_t number = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<std::uint8_t>(bytes[at++]);
    number |= std::size_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return number;
  }
}

// Reads the keys of a block one after another into key.
class BlockReader {
public:
  explicit BlockReader(std::string_view bytes) : bytes_(bytes) {}
  bool Next(std::string& key) {
    if (at_ == bytes_.size()) return false;
    if (at_ == 0) {
      const std::size_t length = ReadNumber(bytes_, at_);
      key.assign(bytes_.substr(at_, length));
      at_ += length;
      return true;
    }
    const auto lengths = static_cast<std::uint8_t>(bytes_[at_++]);
    std::size_t shared = lengths >> 4;
    std::size_t rest = lengths & 0x0F;
    if (shared == kLong) shared = ReadNumber(bytes_, at_);
    if (rest == kLong) rest = ReadNumber(bytes_, at_);
    key.resize(shared);
    key.append(bytes_.substr(at_, rest));
    at_ += rest;
    return true;
  }

private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string_view WrittenRoots::BlockBytes(std::size_t block) const {
  const std::size_t begin = heads_[block];
  const std::size_t end = block + 1 < heads_.size() ? heads_[block + 1] : run_.size();
  const auto from = run_.begin() + static_cast<std::ptrdiff_t>(begin);
  scratch_.assign(from, from + static_cast<std::ptrdiff_t>(end - begin));
  return scratch_;
}

// The last block whose first key is not past key holds key, where the run does.
bool WrittenRoots::InRun(std::string_view key) const {
  if (runKeys_ == 0 || key > last_) return false;
  std::string head;
  std::size_t low = 0;
  std::size_t high = heads_.size();
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    BlockReader(BlockBytes(middle)).Next(head);
    if (head <= key) low = middle;
    else high = middle;
  }
  BlockReader reader(BlockBytes(low));
  while (reader.Next(head))
    if (head >= key) return head == key;
  return false;
}

bool WrittenRoots::Contains(std::string_view key) const {
  return InRun(key) || (!outOfOrder_.empty() && outOfOrder_.contains(std::string(key)));
}

bool WrittenRoots::Insert(std::string_view key) {
  if (runKeys_ == 0 || key > last_) {
    if (!outOfOrder_.empty() && outOfOrder_.contains(std::string(key))) return false;
    Append(key);
    return true;
  }
  if (InRun(key)) return false;
  const bool inserted = outOfOrder_.emplace(key).second;
  if (inserted) outOfOrderBytes_ += key.size();
  return inserted;
}

void WrittenRoots::Append(std::string_view key) {
  std::string coded;
  if (runKeys_ % kBlockKeys == 0) {
    heads_.push_back(run_.size());
    AppendNumber(coded, key.size());
    coded.append(key);
  } else {
    const std::size_t shared =
        static_cast<std::size_t>(std::mismatch(key.begin(), key.end(), last_.begin(), last_.end()).first - key.begin());
    const std::size_t rest = key.size() - shared;
    coded.push_back(static_cast<char>(std::min<std::size_t>(shared, kLong) << 4 | std::min<std::size_t>(rest, kLong)));
    if (shared >= kLong) AppendNumber(coded, shared);
    if (rest >= kLong) AppendNumber(coded, rest);
    coded.append(key.substr(shared));
  }
  run_.insert(run_.end(), coded.begin(), coded.end());
  last_.assign(key);
  ++runKeys_;
}

template <class Visit>
void WrittenRoots::ForEachInRun(Visit&& visit) const {
  std::string key;
  for (std::size_t block = 0; block < heads_.size(); ++block) {
    // The block's bytes are copied, as scratch_ serves the look-ups that visit may make.
    const std::string bytes(BlockBytes(block));
    BlockReader reader(bytes);
    while (reader.Next(key)) visit(key);
  }
}

void WrittenRoots::Merge(const WrittenRoots& later) {
  later.ForEachInRun([&](const std::string& key) { Insert(key); });
  for (const std::string& key : later.outOfOrder_) Insert(key);
}

std::size_t WrittenRoots::MemoryUsage() const noexcept {
  // A node of the set: its string and its links, and the buckets' table.
  constexpr std::size_t kPerKey = sizeof(std::string) + 2 * sizeof(void*) + sizeof(std::size_t);
  // The deque's pieces of 512 bytes, and its table of them.
  constexpr std::size_t kPiece = 512;
  const std::size_t pieces = run_.size() / kPiece + 1;
  return pieces * (kPiece + sizeof(void*)) + heads_.capacity() * sizeof(std::uint64_t) + last_.capacity() +
         outOfOrder_.size() * kPerKey + outOfOrder_.bucket_count() * sizeof(void*) + outOfOrderBytes_;
}

}  // namespace pathtree::converter
