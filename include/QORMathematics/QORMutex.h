// The string library's mutex. Like the host's, it may be locked again by the
// thread that holds it (each Lock needs its Unlock).
#ifndef QORMathematics_QORMutex_h
#define QORMathematics_QORMutex_h

#include <mutex>

#include "QORMathematics/QORBase.h"

class QOR_API QORMutex {
 public:
  // The three arguments of the host form (the library passes 0, 1, 0) name
  // options this mutex does not need.
  explicit QORMutex(int = 0, int = 1, int = 0) {}
  QORMutex(const QORMutex&) = delete;
  QORMutex& operator=(const QORMutex&) = delete;

  void Lock() { _Mutex.lock(); }
  void Unlock() { _Mutex.unlock(); }

 private:
  std::recursive_mutex _Mutex;
};

#endif
