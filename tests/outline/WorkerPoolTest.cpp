#include "outline/WorkerPool.h"

#include <pathtree/ThreadCount.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace pathtree::detail {
namespace {

constexpr std::size_t kWorkers = 4;

// Holds each worker that comes until all have come: a round whose workers did not run side by
// side hangs the test.
class Gathering {
public:
  explicit Gathering(std::size_t count) : left_(count) {}
  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    if (--left_ == 0) all_.notify_all();
    all_.wait(lock, [&] { return left_ == 0; });
  }

private:
  std::mutex mutex_;
  std::condition_variable all_;
  std::size_t left_;
};

TEST(WorkerPool, RunsEveryWorkerOnceSideBySideWorkerZeroHereOnTheSameThreadsEachRound) {
  WorkerPool pool(kWorkers);
  ASSERT_EQ(pool.Count(), kWorkers);
  std::vector<std::thread::id> firstRound;
  for (int round = 0; round < 50; ++round) {
    Gathering gathering(kWorkers);
    std::vector<std::thread::id> ran(kWorkers);
    std::vector<int> times(kWorkers, 0);
    pool.Run([&](std::size_t worker) {
      ++times[worker];
      ran[worker] = std::this_thread::get_id();
      gathering.ArriveAndWait();
    });
    EXPECT_EQ(times, std::vector<int>(kWorkers, 1));
    EXPECT_EQ(ran[0], std::this_thread::get_id());
    EXPECT_EQ(std::set<std::thread::id>(ran.begin(), ran.end()).size(), kWorkers);
    if (round == 0) firstRound = ran;
    EXPECT_EQ(ran, firstRound) << "round " << round << " ran on threads started for it";
  }
}

TEST(WorkerPool, StartsARoundOnItsThreadsAloneWhileTheCallerGoesOn) {
  WorkerPool pool(kWorkers);
  ASSERT_EQ(pool.Count(), kWorkers);
  // The threads wait for the caller, which only a Start that returns at once lets on.
  Gathering gathering(kWorkers);
  std::vector<int> times(kWorkers, 0);
  const std::function<void(std::size_t)> work = [&](std::size_t worker) {
    ++times[worker];
    gathering.ArriveAndWait();
  };
  pool.Start(work);
  gathering.ArriveAndWait();
  pool.Wait();
  EXPECT_EQ(times, (std::vector<int>{0, 1, 1, 1}));
}

TEST(WorkerPool, GoingAwayWaitsForTheRoundStarted) {
  std::atomic<std::size_t> done = 0;
  const std::function<void(std::size_t)> work = [&](std::size_t) { ++done; };
  {
    WorkerPool pool(kWorkers);
    pool.Start(work);
  }
  EXPECT_EQ(done.load(), kWorkers - 1);
}

// Counts the threads of a one-round pool that have ended, each at the end of its life.
class Ends {
public:
  void Ended() {
    const std::lock_guard lock(mutex_);
    ++ended_;
    changed_.notify_all();
  }
  void WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ == count; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t ended_ = 0;
};

struct EndTeller {
  Ends* ends = nullptr;
  ~EndTeller() {
    if (ends) ends->Ended();
  }
};
// At namespace scope, so that each thread that uses it makes its own, to be ended with it.
thread_local EndTeller teller;

TEST(WorkerPool, OneRoundRunsOnTheThreadsAloneWhileTheCallerGoesOnAndTheThreadsEndAfterIt) {
  for (const WorkerPool::Starter starter : {WorkerPool::Starter::Caller, WorkerPool::Starter::FirstThread}) {
    SCOPED_TRACE(starter == WorkerPool::Starter::Caller ? "started by the caller" : "started by the first thread");
    Ends ends;
    Gathering gathering(kWorkers);
    std::vector<int> times(kWorkers, 0);
    std::vector<std::thread::id> ran(kWorkers);
    const std::function<void(std::size_t)> work = [&](std::size_t worker) {
      teller.ends = &ends;
      ++times[worker];
      ran[worker] = std::this_thread::get_id();
      gathering.ArriveAndWait();
    };
    WorkerPool pool(kWorkers, work, starter);
    ASSERT_EQ(pool.Count(), kWorkers);
    // The threads wait for the caller, which only a constructor that returns at once lets on.
    gathering.ArriveAndWait();
    pool.Wait();
    EXPECT_EQ(times, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(std::set<std::thread::id>(ran.begin() + 1, ran.end()).size(), kWorkers - 1);
    // Before the pool goes away: a thread that waited for another round would hang here.
    ends.WaitFor(kWorkers - 1);
  }
}

TEST(WorkerPool, OneWorkerStartsNoThreadAndOneCpuAsksForOne) {
  WorkerPool pool(1);
  EXPECT_EQ(pool.Count(), 1u);
  std::thread::id ran;
  pool.Run([&](std::size_t worker) {
    EXPECT_EQ(worker, 0u);
    ran = std::this_thread::get_id();
  });
  EXPECT_EQ(ran, std::this_thread::get_id());
  int started = 0;
  const std::function<void(std::size_t)> work = [&](std::size_t) { ++started; };
  pool.Start(work);
  pool.Wait();
  EXPECT_EQ(started, 0);
  for (const WorkerPool::Starter starter : {WorkerPool::Starter::Caller, WorkerPool::Starter::FirstThread}) {
    WorkerPool oneRound(1, work, starter);
    EXPECT_EQ(oneRound.Count(), 1u);
    oneRound.Wait();
  }
  EXPECT_EQ(started, 0);

  SetThreadCount(1);
  EXPECT_EQ(WorkersFor(16), 1u);
  SetThreadCount(3);
  EXPECT_EQ(WorkersFor(16), 3u);
  EXPECT_EQ(WorkersFor(2), 2u);
  EXPECT_EQ(WorkersFor(0), 1u);
  SetThreadCount(0);
}

}  // namespace
}  // namespace pathtree::detail
