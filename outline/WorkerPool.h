#pragma once
// The one way the library and the converter run threads: a pool of threads kept for rounds of
// work, each round the same work on every thread side by side, so that no round waits for
// threads to start; and the barrier between the steps of a round. Its size comes from
// ThreadCount(), so that one CPU, or --parallel=1, starts no thread at all.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <locale.h>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace pathtree::detail {

// The workers worth running for work in parts, the calling thread among them: ThreadCount(),
// no more than the parts, one at the least.
std::size_t WorkersFor(std::size_t parts) noexcept;

class WorkerPool {
public:
  // Starts workers - 1 threads, or as many of them as the system gives (its limit on threads
  // reached, or memory short): Count() says how many workers there are. One worker starts none.
  explicit WorkerPool(std::size_t workers);
  // Who starts the threads of a pool for one round: the caller, or its first thread, so that a
  // caller with other work to do at once waits for no thread but that one to start.
  enum class Starter { Caller, FirstThread };
  // A pool for one round, on the threads alone: workers - 1 threads, each of which runs
  // work(worker) as soon as it has started, while the later ones are still being started, and
  // ends after it, so that the end of the pool wakes none. The first thread, where it starts them,
  // starts the others before it runs work(1). Count() is 1 where no thread starts; else, where the
  // caller starts them, the workers started, and where the first thread does, the workers asked
  // for, though fewer may start. Wait waits for the round; Run and Start are not for it. work must
  // not raise, and must last until the round has been waited for.
  WorkerPool(std::size_t workers, const std::function<void(std::size_t worker)>& work, Starter starter);
  // Waits for a round that Start began, then for every thread to end.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The workers: the threads and the one that calls Run.
  std::size_t Count() const noexcept { return !others_ || threads_.empty() ? threads_.size() + 1 : asked_; }
  // Runs work(worker) for every worker from 0, 0 on this thread, each in this thread's locale,
  // and returns once every one has returned. work must not raise.
  void Run(const std::function<void(std::size_t worker)>& work);
  // Begins work(worker) for the workers from 1, on the threads alone, in this thread's locale,
  // and returns at once; Wait waits for them. work must not raise, and must last until then.
  void Start(const std::function<void(std::size_t worker)>& work);
  void Wait();

private:
  void StartThreads(std::size_t workers);  // from worker 1
  void StartOthers(std::size_t workers);   // from worker 2, on the first thread of a pool for one round
  void Serve(std::size_t worker);

  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable finished_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  locale_t locale_ = LC_GLOBAL_LOCALE;
  std::uint64_t round_ = 0;
  std::size_t running_ = 0;  // threads not yet done with the round
  bool stopping_ = false;
  bool oneRound_ = false;  // each thread ends after its first round
  std::size_t asked_ = 1;
  std::vector<std::thread> threads_;
  // The threads that the first thread started, where it starts them.
  std::optional<std::vector<std::thread>> others_;
};

// Holds count threads at the end of each step of a round until all have come, then runs
// stepDone on the last to come and lets them all on. The steps of a batch take a millisecond or
// less, so the wait is spun for some microseconds before the thread sleeps, which takes
// longer to wake from; but only where each thread can have a CPU of its own, since a thread
// that spins while others wait for a CPU keeps from it the very thread it waits for.
class StepBarrier {
public:
  StepBarrier(std::size_t count, std::function<void()> stepDone);
  // Waits for the others; stepDone must not raise.
  void ArriveAndWait();

private:
  const std::size_t count_;
  const std::function<void()> stepDone_;
  const bool spins_;
  std::atomic<std::size_t> arrived_ = 0;
  // The step moves on under mutex_, so that a thread that saw the old step and goes to sleep on
  // stepped_ cannot miss the notice. With an atomic wait in its place, the workers of a
  // sanitized run were once found all asleep in a step that had moved on.
  std::atomic<std::uint32_t> step_ = 0;
  std::mutex mutex_;
  std::condition_variable stepped_;
};

}  // namespace pathtree::detail
