#include "outline/WorkerPool.h"

#include <pathtree/ThreadCount.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace pathtree::detail {
namespace {

// More threads than CPUs, so that each wait sleeps rather than spins, and each thread checks at
// every step that all the others have finished the one before: a thread let on early, or one
// that sleeps past its step, fails or hangs the test.
TEST(StepBarrier, LetsEveryThreadOnOnlyOnceAllHaveComeAndRunsTheStepOnceAtEach) {
  const std::size_t threads = UsableCpus() + 2;
  constexpr std::size_t kSteps = 3000;
  std::atomic<std::size_t> stepsDone = 0;
  std::vector<std::atomic<std::size_t>> reached(threads);
  StepBarrier barrier(threads, [&] { ++stepsDone; });
  std::atomic<bool> early = false;
  std::vector<std::thread> running;
  for (std::size_t thread = 0; thread < threads; ++thread) {
    running.emplace_back([&, thread] {
      for (std::size_t step = 0; step < kSteps; ++step) {
        for (const std::atomic<std::size_t>& other : reached) {
          if (other.load() < step) early = true;
        }
        ++reached[thread];
        barrier.ArriveAndWait();
        if (stepsDone.load() != step + 1) early = true;
      }
    });
  }
  for (std::thread& thread : running) thread.join();
  EXPECT_FALSE(early);
  EXPECT_EQ(stepsDone.load(), kSteps);
}

}  // namespace
}  // namespace pathtree::detail
