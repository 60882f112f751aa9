// Loaded into the converter with LD_PRELOAD, ends it at the first thread it starts, with a
// message and SIGABRT: a run that is to start no thread shows that it started none by ending
// well. The converter itself is not changed.
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
  static const char kMessage[] = "a thread was started\n";
  [[maybe_unused]] const ssize_t wrote = write(2, kMessage, sizeof kMessage - 1);
  std::abort();
}
