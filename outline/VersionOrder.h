#pragma once
// The order of sort -V and ls -v: GNU's version comparison as the coreutils manual documents it
// ("Version sort ordering"), so that --sort=version lists siblings as those tools list them.

#include <cstddef>
#include <string_view>

namespace pathtree::detail {

// Gives <0, 0 or >0 as a sorts before, with or after b in version order: "" first, then ".",
// then "..", then names that begin with a dot, then the rest; a file name's suffix (a run of
// dot, letter or tilde, then letters, digits and tildes, to the end) weighs only where the
// names without it are equal; within that, runs of digits compare as numbers (leading zeros
// ignored), and between them ASCII letters sort before other bytes, a tilde before anything,
// even the end. Names that differ only in leading zeros compare equal.
int CompareVersions(std::string_view a, std::string_view b);

// What CompareVersions reads of a name before its bytes, found once for a name compared often.
struct VersionKey {
  int rank;              // "" 0, "." 1, ".." 2, another name that begins with a dot 3, the rest 4
  std::size_t stemSize;  // the name without its suffix
};
VersionKey VersionKeyOf(std::string_view name);
// CompareVersions(a, b), given their keys.
int CompareVersions(std::string_view a, const VersionKey& keyA, std::string_view b, const VersionKey& keyB);

}  // namespace pathtree::detail
