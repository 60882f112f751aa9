/*
 * Keeps threads waiting for rounds of work and holds them in step within a round. Start publishes
 * the work, the caller's locale and the count of threads still busy under one mutex, then raises
 * the round number; Serve sees the new number, runs the work unlocked and counts itself off, which
 * is what Wait sleeps on. A round must be waited for before the next is started, since Start
 * overwrites that count.
 */
#include "outline/WorkerPool.h"

#include <pathtree/ThreadCount.h>

#include <algorithm>

namespace pathtree::detail {

std::size_t WorkersFor(std::size_t parts) noexcept { return std::max<std::size_t>(1, std::min(ThreadCount(), parts)); }

WorkerPool::WorkerPool(std::size_t workers) { StartThreads(workers); }

WorkerPool::WorkerPool(std::size_t workers, const std::function<void(std::size_t worker)>& work, Starter starter)
    : oneRound_(true), asked_(workers) {
  if (workers < 2) return;
  work_ = &work;
  locale_ = uselocale(nullptr);
  // Set before any thread exists, so no lock is needed: a new thread finds round 1 against its own
  // 0 and goes straight to work.
  running_ = workers - 1;
  round_ = 1;
  if (starter == Starter::Caller) {
    StartThreads(workers);
    // The threads that could not be started have no round to finish.
    const std::lock_guard lock(mutex_);
    // With 5 workers asked for and 2 threads started, Count() is 3, so 4 - 2 leaves 2 to finish,
    // less those already done.
    running_ -= workers - Count();
    if (running_ == 0) finished_.notify_one();
    return;
  }
  others_.emplace();
  try {
    threads_.emplace_back([this, workers] {
      StartOthers(workers);
      Serve(1);
      // The destructor joins only threads_, so this thread must outlast the ones it started.
      for (std::thread& thread : *others_) thread.join();
    });
  } catch (...) {
    running_ = 0;  // no thread to be had
  }
}

void WorkerPool::StartThreads(std::size_t workers) {
  if (workers > 1) threads_.reserve(workers - 1);
  for (std::size_t worker = 1; worker < workers; ++worker) {
    try {
      threads_.emplace_back([this, worker] { Serve(worker); });
    } catch (...) {
      break;  // no thread to be had, for want of threads or of memory
    }
  }
}

void WorkerPool::StartOthers(std::size_t workers) {
  std::size_t worker = 2;
  try {
    others_->reserve(workers - 2);
    for (; worker < workers; ++worker) others_->emplace_back([this, worker] { Serve(worker); });
  } catch (...) {
    // The threads that could not be started have no round to finish; this one has yet to.
    const std::lock_guard lock(mutex_);
    running_ -= workers - worker;
  }
}

WorkerPool::~WorkerPool() {
  // Must come before stopping_ is set: Serve checks that flag first, so a thread yet to take up
  // the round would leave without running it.
  Wait();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  started_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Run(const std::function<void(std::size_t worker)>& work) {
  Start(work);
  work(0);
  Wait();
}

void WorkerPool::Start(const std::function<void(std::size_t worker)>& work) {
  // running_ stays 0 here, so Wait returns at once and Run does everything as worker 0.
  if (threads_.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    work_ = &work;
    locale_ = uselocale(nullptr);
    running_ = threads_.size();
    ++round_;
  }
  started_.notify_all();
}

void WorkerPool::Wait() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return running_ == 0; });
  work_ = nullptr;
}

void WorkerPool::Serve(std::size_t worker) {
  std::uint64_t served = 0;
  for (;;) {
    std::unique_lock lock(mutex_);
    started_.wait(lock, [&] { return stopping_ || round_ != served; });
    if (stopping_) return;
    served = round_;
    // Taken under the lock; Wait clears work_ only once running_ is 0, after this call has ended.
    const std::function<void(std::size_t)>& work = *work_;
    uselocale(locale_);
    lock.unlock();
    work(worker);
    lock.lock();
    if (--running_ == 0) finished_.notify_one();
    if (oneRound_) return;
  }
}

StepBarrier::StepBarrier(std::size_t count, std::function<void()> stepDone)
    : count_(count), stepDone_(std::move(stepDone)), spins_(count <= UsableCpus()) {}

void StepBarrier::ArriveAndWait() {
  // Read before arriving: once the last thread has come the step may move on, and a later read
  // would wait for the wrong one.
  const std::uint32_t step = step_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
    // Reset before the step moves on, as released threads may arrive for the next step at once.
    arrived_.store(0, std::memory_order_relaxed);
    stepDone_();
    {
      const std::lock_guard lock(mutex_);
      step_.store(step + 1, std::memory_order_release);
    }
    stepped_.notify_all();
    return;
  }
  const int spins = spins_ ? 4096 : 0;
  for (int spin = 0; spin < spins; ++spin) {
    if (step_.load(std::memory_order_acquire) != step) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock lock(mutex_);
  stepped_.wait(lock, [&] { return step_.load(std::memory_order_acquire) != step; });
}

}  // namespace pathtree::detail
