// The thread count: from the CPUs in the affinity mask, not the machine's, and as set.
#include <pathtree/ThreadCount.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sched.h>

namespace pathtree {
namespace {

// Runs the calling thread on one CPU of its mask while it lasts.
class OneCpu {
public:
  OneCpu() {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    ok_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCpu() { sched_setaffinity(0, sizeof before_, &before_); }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;
  bool Ok() const { return ok_; }
  std::size_t CpusBefore() const { return static_cast<std::size_t>(CPU_COUNT(&before_)); }

private:
  cpu_set_t before_;
  bool ok_ = false;
};

TEST(ThreadCount, FollowsTheAffinityMask) {
  std::size_t cpusBefore = 0;
  {
    const OneCpu one;
    ASSERT_TRUE(one.Ok());
    cpusBefore = one.CpusBefore();
    EXPECT_EQ(UsableCpus(), 1u);
    EXPECT_EQ(ThreadCount(), 1u);
  }
  EXPECT_EQ(UsableCpus(), cpusBefore);
  EXPECT_EQ(ThreadCount(), std::min(cpusBefore, kMostThreads));
}

TEST(ThreadCount, IsTheCountSetUpToTheMost) {
  const OneCpu one;
  ASSERT_TRUE(one.Ok());
  SetThreadCount(3);
  EXPECT_EQ(ThreadCount(), 3u) << "more threads than CPUs, as asked";
  SetThreadCount(kMostThreads + 5);
  EXPECT_EQ(ThreadCount(), kMostThreads);
  SetThreadCount(0);
  EXPECT_EQ(ThreadCount(), 1u) << "the default again, from the mask";
}

}  // namespace
}  // namespace pathtree
