/*
 * Starts threads that wait at a shared flag until the constructor has started as many as it can,
 * then work together.
 */
#include "converter/convert/WorkerThreads.h"

#include <pathtree/ThreadCount.h>

#include <algorithm>

namespace pathtree::converter {

WorkerThreads::WorkerThreads(std::size_t count, const std::function<void()>& work) {
  threads_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads_.emplace_back([this, work] {
        go_.wait(false);
        work();
      });
    } catch (...) {
      break;  // no thread to be had, for want of threads or of memory
    }
  }
  // Set even after a failed start, as the threads already made would otherwise wait forever and
  // Join never return.
  go_ = true;
  go_.notify_all();
}

WorkerThreads::~WorkerThreads() { Join(); }

void WorkerThreads::Join() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

std::size_t ThreadsFor(std::size_t parts) {
  return std::max<std::size_t>(1, std::min(ThreadCount(), parts));
}

}  // namespace pathtree::converter
