#pragma once
// The hash of the tables that find a list's nodes, roots and children by their text: keyed
// afresh for every table, so that no input can be shaped to make its keys collide.
//
// A table probed from where a fixed hash places its keys can be flooded: keys crafted to share
// a hash make every look-up walk all the keys placed before, and a list of n such keys costs
// n * n. Here each table takes a 128-bit key of its own when it is made, derived from one secret
// that the run draws from the system's random source, and hashes with SipHash-1-3 under it, a keyed function whose output cannot be foretold, nor
// its collisions found, without the key; the key never leaves the process, so keys crafted
// against one run fall in another as random keys do.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace pathtree::detail {

using HashKey = std::array<std::uint64_t, 2>;

// A key for a new table: derived from the run's secret, drawn once from getrandom(2), unless a
// test has fixed it.
HashKey NewHashKey() noexcept;
// For tests alone: every key from now on is key (std::nullopt: random ones again), so that a
// test can craft keys against the hash of the tables it makes.
void FixHashKeyForTesting(std::optional<HashKey> key) noexcept;

// SipHash-1-3 under key of a word of context (such as the hash of a parent's path) and text.
std::uint64_t KeyedHash(const HashKey& key, std::uint64_t context, std::string_view text) noexcept;

// The hash of a path of a list: of its last segment's key after the hash of the path above it
// (kTopPathHash for the top level), in 32 bits.
inline constexpr std::uint32_t kTopPathHash = 0x4f6cdd1du;
inline std::uint32_t PathHash(const HashKey& key, std::uint32_t above, std::string_view segmentKey) noexcept {
  const std::uint64_t hash = KeyedHash(key, above, segmentKey);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The hasher of a std::unordered_set or map of strings, with a key of its own.
class KeyedStringHash {
public:
  KeyedStringHash() noexcept : key_(NewHashKey()) {}
  std::size_t operator()(std::string_view text) const noexcept { return KeyedHash(key_, 0, text); }

private:
  HashKey key_;
};

// A set of strings that no choice of them can crowd into one bucket.
using KeyedStringSet = std::unordered_set<std::string, KeyedStringHash>;

}  // namespace pathtree::detail
