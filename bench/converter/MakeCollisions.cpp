// Writes lists of 8-byte names shaped to crowd one place of the converter's tables, and random
// ones of the same size, for bench/converter/hostile.sh. Usage: make_collisions KIND COUNT FILE
// KIND is roots or siblings (each line p/NAME), crafted or random:
// - keyed-roots, keyed-siblings: crafted against the keyed hash under kBenchKey, as one who knew
//   a run's key would craft them; a run draws its own key, under which they fall as random ones;
// - fixed-roots, fixed-siblings: sharing one value of the unkeyed hash that builds before the
//   keyed one used, found by inverting it;
// - random-roots, random-siblings.
#include "outline/KeyedHash.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>

using namespace pathtree;

namespace {

constexpr detail::HashKey kBenchKey = {0x0123456789abcdefu, 0xfedcba9876543210u};
constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

std::string RandomName(std::mt19937_64& random) {
  std::string name(8, 'a');
  for (char& c : name) c = static_cast<char>('a' + random() % 26);
  return name;
}

// Names whose paths below the path hashed as above fall in the first table, within its first
// 1024 slots of 2^17 (the size it has for 80,000 names), under kBenchKey.
bool CrowdsKeyed(std::string_view name, std::uint32_t above) {
  const std::uint32_t hash = detail::PathHash(kBenchKey, above, name);
  return (hash >> 29) == 0 && ((hash >> 10) & 0x7f) == 0;
}

// The unkeyed hash of 8 bytes after seed: one word mixed in by a multiplication and a shift.
std::uint64_t FixedHash(std::uint64_t word, std::uint64_t seed) {
  std::uint64_t hash = seed ^ (8 * kMultiplier);
  hash = (hash ^ word) * kMultiplier;
  hash ^= hash >> 29;
  hash *= kMultiplier;
  return hash;
}

std::uint64_t Inverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int step = 0; step < 5; ++step) inverse *= 2 - odd * inverse;
  return inverse;
}

// A word whose unkeyed hash after seed folds to target: a final value chosen at random among
// those that fold to it, taken back through each step.
std::uint64_t FixedCollision(std::uint32_t target, std::uint64_t seed, std::mt19937_64& random) {
  const std::uint64_t high = random() & 0xffffffffu;
  std::uint64_t hash = (high << 32) | (high ^ target);
  hash *= Inverse(kMultiplier);
  std::uint64_t unshifted = hash;
  for (int step = 0; step < 3; ++step) unshifted = hash ^ (unshifted >> 29);
  return (unshifted * Inverse(kMultiplier)) ^ seed ^ (8 * kMultiplier);
}

bool Fits(std::string_view name) {
  for (const char c : name)
    if (c == '\n' || c == '\r' || c == '/' || c == '\0') return false;
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_collisions KIND COUNT FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const bool siblings = kind.ends_with("-siblings");
  std::mt19937_64 random(29);
  const std::uint32_t keyedAbove = siblings ? detail::PathHash(kBenchKey, detail::kTopPathHash, "p") : detail::kTopPathHash;
  // The unkeyed hash of the parent "p", a text of one byte.
  std::uint64_t fixedAbove = detail::kTopPathHash;
  if (siblings) {
    const std::uint64_t p = 'p';
    std::uint64_t hash = ((fixedAbove ^ kMultiplier) ^ (p | p << 8 | p << 16)) * kMultiplier;
    fixedAbove = static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }
  std::unordered_set<std::string> names;
  std::FILE* file = std::fopen(argv[3], "wb");
  if (!file) return std::perror(argv[3]), 1;
  while (names.size() < count) {
    std::string name;
    if (kind.starts_with("keyed-")) {
      do name = RandomName(random);
      while (!CrowdsKeyed(name, keyedAbove));
    } else if (kind.starts_with("fixed-")) {
      const std::uint64_t word = FixedCollision(0x12345678u, fixedAbove, random);
      const std::uint64_t hash = FixedHash(word, fixedAbove);
      if (static_cast<std::uint32_t>(hash ^ (hash >> 32)) != 0x12345678u) return std::fprintf(stderr, "make_collisions: no collision\n"), 1;
      name.assign(reinterpret_cast<const char*>(&word), 8);
      if (!Fits(name)) continue;
    } else if (kind.starts_with("random-")) {
      name = RandomName(random);
    } else {
      std::fprintf(stderr, "make_collisions: unknown kind %s\n", kind.c_str());
      return 2;
    }
    if (!names.insert(name).second) continue;
    const std::string line = (siblings ? "p/" : "") + name + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
