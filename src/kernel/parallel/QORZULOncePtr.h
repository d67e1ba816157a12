// Lazily built pointers whose lock state lives in the pointer word itself:
// bits 0..47 the pointer once built, bit 54 locked, bit 55 waiters present,
// bits 56..63 the slot of the building thread. Waiters sleep on the
// builder's thread record.
#ifndef QOR_kernel_parallel_QORZULOncePtr_h
#define QOR_kernel_parallel_QORZULOncePtr_h

#include <atomic>
#include <cstdint>

namespace zul {

class OncePtrBase {
 public:
  static constexpr uint64_t PointerMask = (uint64_t(1) << 48) - 1;
  static constexpr uint64_t Locked = uint64_t(1) << 54;
  static constexpr uint64_t Waiters = uint64_t(1) << 55;
  static constexpr int BuilderShift = 56;

  // expected: the caller's last reading of the word (0 at first). True: the
  // caller builds and must Unlock. False: the object exists, expected holds
  // the word with its pointer.
  static bool TryLock(std::atomic<uint64_t>& word, uint64_t& expected);
  // Publishes the built pointer (or 0 after a failure) and wakes the waiters.
  static void Unlock(std::atomic<uint64_t>& word, uint64_t value);
};

// The pattern over OncePtrBase: Get() builds with make() once; every other
// caller waits for it. make() must return a pointer below 2^48.
template <class T>
class OncePtr {
 public:
  template <class Make>
  T* Get(Make make) {
    uint64_t seen = _Word.load(std::memory_order_acquire);
    if (seen & OncePtrBase::PointerMask) return Decode(seen);
    if (!OncePtrBase::TryLock(_Word, seen)) return Decode(seen);
    T* built = nullptr;
    try {
      built = make();
    } catch (...) {
      OncePtrBase::Unlock(_Word, 0);
      throw;
    }
    OncePtrBase::Unlock(_Word, reinterpret_cast<uintptr_t>(built));
    return built;
  }
  T* Peek() const { return Decode(_Word.load(std::memory_order_acquire)); }

 private:
  static T* Decode(uint64_t w) { return reinterpret_cast<T*>(static_cast<uintptr_t>(w & OncePtrBase::PointerMask)); }
  std::atomic<uint64_t> _Word{0};
};

}  // namespace zul

#endif
