// One thread count for every conversion, from the CPUs the process may use.
#include <pathtree/ThreadCount.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sched.h>

namespace pathtree {

namespace {

std::atomic<std::size_t> g_threadsSet = 0;

}  // namespace

std::size_t UsableCpus() noexcept {
  // A mask as large as the system's CPUs need: doubled while the call finds it too small.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* mask = CPU_ALLOC(cpus);
    if (!mask) return 1;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const bool got = sched_getaffinity(0, size, mask) == 0;
    const int count = got ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (got) return static_cast<std::size_t>(std::max(count, 1));
    if (errno != EINVAL) return 1;
  }
  return 1;
}

std::size_t ThreadCount() noexcept {
  const std::size_t set = g_threadsSet.load(std::memory_order_relaxed);
  return set != 0 ? set : std::min(UsableCpus(), kMostThreads);
}

void SetThreadCount(std::size_t threads) noexcept {
  g_threadsSet.store(std::min(threads, kMostThreads), std::memory_order_relaxed);
}

}  // namespace pathtree
