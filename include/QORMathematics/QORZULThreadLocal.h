// Thread-local objects: at most 64 bytes replicated once per thread slot,
// each copy in its own 64-byte line; thread t's copy lies 64·t bytes after
// the object's address (its slot-0 copy).
#ifndef QORMathematics_QORZULThreadLocal_h
#define QORMathematics_QORZULThreadLocal_h

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <typeinfo>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"

// A thread-local class of 1 to 64-byte objects in the pool; null when no
// record could be had.
QOR_API QORZULNewMetaBloc* qorzulinitThreadLocal(size_t bytes, size_t alignBytes, const char* name, QORPEVMEM* pool);

namespace zul {

struct QOR_API ThreadLocalTEMPBase {
  // A new object of the class: the address of its slot-0 copy.
  static void* New(QORZULNewMetaBloc* cls);
  static void Del(QORZULNewMetaBloc* cls, void* object);
};
struct QOR_API ThreadLocalPERMBase {
  static void* New(QORZULNewMetaBloc* cls) { return ThreadLocalTEMPBase::New(cls); }
};

namespace detail {
QOR_API uint32_t ThreadLocalSlot();
QOR_API std::string ThreadLocalClassName(const std::type_info& type);
}  // namespace detail

// One object per use, made on first use in "PERM" from the class
// "ThreadLocal<type>", its copies zeroed once.
template <class T>
class ThreadLocal {
  static_assert(sizeof(T) <= 64, "a thread-local object fits one line");

 public:
  constexpr ThreadLocal() noexcept = default;
  ThreadLocal(const ThreadLocal&) = delete;
  ThreadLocal& operator=(const ThreadLocal&) = delete;

  T* Get() {
    T* p = _Object.load(std::memory_order_acquire);
    return p ? p : Make();
  }
  // The calling thread slot's copy.
  T& Local() { return At(detail::ThreadLocalSlot()); }
  T& At(uint32_t slot) { return *reinterpret_cast<T*>(reinterpret_cast<char*>(Get()) + 64 * static_cast<size_t>(slot)); }

 private:
  static QORZULNewMetaBloc* Class() {
    static const std::string name = detail::ThreadLocalClassName(typeid(T));
    static QORZULNewMetaBloc* const cls = qorzulinitThreadLocal(sizeof(T), alignof(T), name.c_str(), qorzulPoolPERM);
    return cls;
  }
  T* Make() {
    std::call_once(_Once, [this] {
      char* p = static_cast<char*>(ThreadLocalPERMBase::New(Class()));
      for (uint32_t t = 0; t < ThreadMaximum(); ++t) std::memset(p + 64 * static_cast<size_t>(t), 0, sizeof(T));
      _Object.store(reinterpret_cast<T*>(p), std::memory_order_release);
    });
    return _Object.load(std::memory_order_acquire);
  }
  static uint32_t ThreadMaximum();

  std::atomic<T*> _Object{nullptr};
  std::once_flag _Once;
};

namespace detail {
QOR_API uint32_t ThreadLocalCopies();
}
template <class T>
uint32_t ThreadLocal<T>::ThreadMaximum() {
  return detail::ThreadLocalCopies();
}

}  // namespace zul

#endif
