// A per-thread value whose end function runs when its thread ends (after the
// thread's C++ thread-local objects are destroyed).
#ifndef QOR_platform_os_QOROsThreadEnd_h
#define QOR_platform_os_QOROsThreadEnd_h

#include <pthread.h>

namespace qor::os {

class ThreadEndKey {
 public:
  using EndFn = void (*)(void* value);
  // Without a key (none left in the process) Set fails and nothing is called.
  explicit ThreadEndKey(EndFn end);
  ThreadEndKey(const ThreadEndKey&) = delete;
  ThreadEndKey& operator=(const ThreadEndKey&) = delete;

  // A non-null value arms the end function for the calling thread; a value set
  // again from an end function is ended again.
  bool Set(void* value);
  // Forgets every thread's value; no end function runs after this.
  void Delete();

 private:
  pthread_key_t _Key{};
  bool _Made = false;
};

}  // namespace qor::os

#endif
