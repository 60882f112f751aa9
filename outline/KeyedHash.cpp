// SipHash-1-3 (Aumasson and Bernstein): one round a word of eight bytes, three at the end.
#include "outline/KeyedHash.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/random.h>

namespace pathtree::detail {

namespace {

std::atomic<bool> g_keyFixed = false;
HashKey g_fixedKey{};

template <typename Word>
Word Load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The last size % 8 bytes of a text, at the low end of a word whose other bytes are zero, as
// SipHash pads them; read in loads of a fixed size, since bytes copied one by one and read back
// as a word stall the load.
std::uint64_t TailWord(const char* bytes, std::size_t size) {
  const std::size_t rest = size % 8;
  if (rest == 0) return 0;
  if (size >= 8) return Load<std::uint64_t>(bytes + size - 8) >> (8 * (8 - rest));
  if (size >= 4) return Load<std::uint32_t>(bytes) | std::uint64_t{Load<std::uint32_t>(bytes + size - 4)} << (8 * (size - 4));
  const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * at); };
  return byte(0) | byte(size / 2) | byte(size - 1);
}

constexpr std::uint64_t RotateLeft(std::uint64_t word, int bits) { return (word << bits) | (word >> (64 - bits)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = RotateLeft(v1, 13) ^ v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16) ^ v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21) ^ v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17) ^ v2;
    v2 = RotateLeft(v2, 32);
  }
  void Absorb(std::uint64_t word) {
    v3 ^= word;
    Round();
    v0 ^= word;
  }
};

// A key from the clock and an address where the system gives no random bytes: not secret, but
// still unlike any other run's.
HashKey FallbackKey() noexcept {
  static std::atomic<std::uint64_t> drawn = 0;
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto place = reinterpret_cast<std::uintptr_t>(&drawn);
  return {now ^ (place * 0x9e3779b97f4a7c15u), ++drawn * 0xbf58476d1ce4e5b9u ^ now};
}

// The run's secret: one draw from the system, from which every table's key is derived, as a
// reading that makes a table for each of millions of groups would spend its time asking the
// system for bytes. A derived key is SipHash of the table's number under the secret, which no
// one can foretell without the secret, nor any key from the others.
const HashKey& RunSecret() noexcept {
  static const HashKey secret = [] {
    HashKey key;
    if (getrandom(key.data(), sizeof key, 0) == static_cast<ssize_t>(sizeof key)) return key;
    return FallbackKey();
  }();
  return secret;
}

}  // namespace

HashKey NewHashKey() noexcept {
  if (g_keyFixed.load(std::memory_order_acquire)) return g_fixedKey;
  static std::atomic<std::uint64_t> tables = 0;
  const std::uint64_t table = tables.fetch_add(1, std::memory_order_relaxed);
  const HashKey& secret = RunSecret();
  return {KeyedHash(secret, table, "first half"), KeyedHash(secret, table, "second half")};
}

void FixHashKeyForTesting(std::optional<HashKey> key) noexcept {
  if (key) g_fixedKey = *key;
  g_keyFixed.store(key.has_value(), std::memory_order_release);
}

// The message is the context's eight bytes, then the text's.
std::uint64_t KeyedHash(const HashKey& key, std::uint64_t context, std::string_view text) noexcept {
  SipState state{key[0] ^ 0x736f6d6570736575u, key[1] ^ 0x646f72616e646f6du, key[0] ^ 0x6c7967656e657261u,
                 key[1] ^ 0x7465646279746573u};
  state.Absorb(context);
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  for (std::size_t at = 0; at + 8 <= size; at += 8) state.Absorb(Load<std::uint64_t>(bytes + at));
  state.Absorb(TailWord(bytes, size) | std::uint64_t{(size + 8) & 0xff} << 56);
  state.v2 ^= 0xff;
  state.Round();
  state.Round();
  state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace pathtree::detail
