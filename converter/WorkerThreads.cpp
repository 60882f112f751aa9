/*
 * Runs one callable on several threads, joined on request or at destruction, and sizes such a
 * group by cores and parts.
 */
#include "converter/WorkerThreads.h"

#include <algorithm>
#include <system_error>

namespace pathtree::converter {

WorkerThreads::WorkerThreads(std::size_t count, const std::function<void()>& work) {
  threads_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads_.emplace_back(work);
    } catch (const std::system_error&) {
      // Threads already started carry on, so there may be fewer than count, even none.
      return;
    }
  }
}

WorkerThreads::~WorkerThreads() { Join(); }

void WorkerThreads::Join() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

std::size_t ThreadsFor(std::size_t parts) {
  // hardware_concurrency may give 0 where the number is unknown.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min(cores, parts);
}

}  // namespace pathtree::converter
