#pragma once
// A few threads that run the same work side by side, as many as the system gives.

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace pathtree::converter {

class WorkerThreads {
public:
  // Starts up to count threads, each running work(), which must catch what it raises. They begin
  // it together once all have started: a thread started while the others already work, taking
  // memory, can take milliseconds to start. Where the system refuses a thread (its limit on
  // threads is reached, or memory runs out), no more are started: Count() says how many run,
  // which may be none.
  WorkerThreads(std::size_t count, const std::function<void()>& work);
  // Waits for every thread to end.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  std::size_t Count() const noexcept { return threads_.size(); }
  void Join();  // Waits for every thread to end.

private:
  std::atomic<bool> go_{false};
  std::vector<std::thread> threads_;
};

// The threads that are worth running for work in parts, the calling one among them: ThreadCount(),
// and no more than the parts.
std::size_t ThreadsFor(std::size_t parts);

// A large file is cut into no more parts than this, however many cores there are: past it the
// parts' shares of the budget grow too small.
inline constexpr std::size_t kMostParts = 16;

}  // namespace pathtree::converter
