// Loaded into the converter with LD_PRELOAD, makes every new thread fail to start, as when the
// system's or the user's limit on threads is reached: pthread_create gives EAGAIN, which the
// standard library raises as std::system_error. The converter itself is not changed.
#include <cerrno>
#include <pthread.h>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }
