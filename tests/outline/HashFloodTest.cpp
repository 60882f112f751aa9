// Keys crafted to crowd one place of a list's tables, as an attacker who knew the hash's key
// would craft them: against the key they were crafted for they cost many times what random
// keys cost, counted in slots looked at; against any other key, as every run draws its own,
// they cost what random keys cost.
#include <pathtree/ListTree.h>

#include "outline/KeyedHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pathtree {
namespace {

constexpr detail::HashKey kCraftedFor = {0x0123456789abcdefu, 0xfedcba9876543210u};
constexpr detail::HashKey kAnotherRun = {0x1f2e3d4c5b6a7988u, 0x8877665544332211u};
constexpr std::size_t kKeys = 8000;

// Makes the tables that the scope makes keyed by key.
class FixedHashKey {
public:
  explicit FixedHashKey(const detail::HashKey& key) { detail::FixHashKeyForTesting(key); }
  ~FixedHashKey() { detail::FixHashKeyForTesting(std::nullopt); }
  FixedHashKey(const FixedHashKey&) = delete;
  FixedHashKey& operator=(const FixedHashKey&) = delete;
};

std::string RandomSegment(std::mt19937_64& random) {
  std::string segment(8, 'a');
  for (char& c : segment) c = static_cast<char>('a' + random() % 26);
  return segment;
}

// Distinct segments of eight small letters whose paths under the parent path hashed as above
// all fall in the first table, within the first 128 of the slots it has for this many keys,
// under key; with crafted false, random ones.
std::vector<std::string> Segments(bool crafted, const detail::HashKey& key, std::uint32_t above) {
  std::mt19937_64 random(7);
  std::vector<std::string> segments;
  while (segments.size() < kKeys) {
    std::string segment = RandomSegment(random);
    const std::uint32_t hash = detail::PathHash(key, above, segment);
    if (!crafted || ((hash >> 29) == 0 && ((hash >> 7) & 0x7f) == 0)) segments.push_back(std::move(segment));
  }
  return segments;
}

struct FloodCase {
  const char* name;
  bool merge;
  bool siblings;  // each code a child of one parent, else a root
  bool oneAtATime;
};

const FloodCase kFloodCases[] = {
    {"merged roots, many at once", true, false, false},
    {"merged siblings under one parent, many at once", true, true, false},
    {"merged siblings under one parent, one at a time", true, true, true},
    {"roots as the window reads them, one at a time", false, false, true},
};

// The slots looked at in building the list of the codes made of segments under a key.
std::uint64_t SlotsProbed(const FloodCase& c, const std::vector<std::string>& segments, const detail::HashKey& key) {
  const FixedHashKey fixed(key);
  BuildOptions options;
  options.separator = "/";
  options.merge = c.merge;
  ListTree list(options);
  std::vector<std::string> codes;
  for (const std::string& segment : segments) codes.push_back(c.siblings ? "p/" + segment : segment);
  if (c.oneAtATime) {
    for (const std::string& code : codes) list.Add(code);
  } else {
    std::vector<ListTree::Code> all;
    for (const std::string& code : codes) all.push_back({code, 0, std::nullopt});
    list.AddAll(all);
  }
  EXPECT_EQ(list.Count(), kKeys + (c.siblings ? 1 : 0));
  return list.SlotsProbed();
}

TEST(HashFlood, CraftedKeysCostWhatRandomKeysCostInAnotherRun) {
  for (const FloodCase& c : kFloodCases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t above =
        c.siblings ? detail::PathHash(kCraftedFor, detail::kTopPathHash, "p") : detail::kTopPathHash;
    const std::vector<std::string> crafted = Segments(true, kCraftedFor, above);
    const std::vector<std::string> random = Segments(false, kCraftedFor, above);
    // Against the key they were crafted for, the keys crowd the table.
    EXPECT_GT(SlotsProbed(c, crafted, kCraftedFor), 50 * SlotsProbed(c, random, kCraftedFor));
    // Under the key of another run they are as any keys are.
    const std::uint64_t randomCost = SlotsProbed(c, random, kAnotherRun);
    EXPECT_LT(SlotsProbed(c, crafted, kAnotherRun), 2 * randomCost);
    EXPECT_LT(randomCost, 4 * kKeys);
  }
}

}  // namespace
}  // namespace pathtree
