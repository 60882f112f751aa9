#pragma once
// How many threads one conversion runs at once, the calling thread among them: by default one
// for each CPU that the process may run on (its affinity mask, as nproc(1) counts them, not the
// machine's CPUs), at most kMostThreads; a program may set it, as the converter's --parallel
// does. At one, a conversion runs on the calling thread alone and starts no thread.

#include <cstddef>

namespace pathtree {

inline constexpr std::size_t kMostThreads = 16;

// The CPUs in the process's affinity mask now (sched_getaffinity), 1 at the least.
std::size_t UsableCpus() noexcept;

// The threads a conversion may run: the count set, else UsableCpus() up to kMostThreads.
std::size_t ThreadCount() noexcept;

// Sets the count for every conversion of the process from now on, 1 to kMostThreads (a larger
// count is taken as kMostThreads); 0 gives the default back.
void SetThreadCount(std::size_t threads) noexcept;

}  // namespace pathtree
