// A private heap that can be sized, walked, validated and destroyed whole:
// what the memory providers expect of a Windows private heap.
#ifndef QOR_platform_os_QORPrivateHeap_h
#define QOR_platform_os_QORPrivateHeap_h

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace qor::os {

class PrivateHeap {
 public:
  // A new heap, or null when no memory is left for its record.
  static PrivateHeap* Create();
  // Releases every block still in the heap, then the heap itself.
  static void Destroy(PrivateHeap* heap);

  // 16-byte aligned block of at least `bytes`, or null.
  void* Alloc(std::size_t bytes);
  // False when the block is not a live block of this heap (nothing released).
  bool Free(void* block);
  // Requested size of a live block of this heap, or SIZE_MAX when it is not one.
  std::size_t Size(const void* block) const;
  // Walks every block: true when each header is intact and the list is closed.
  bool Validate() const;
  std::size_t BlockCount() const;
  // Calls visit(block, size) for every live block, under the heap's lock.
  template <class F>
  void Walk(F&& visit) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const Header* h = ring_.next; h != &ring_; h = h->next) visit(Payload(h), h->size);
  }

  // Live heaps of the process, at most `max` written; returns how many exist.
  static std::size_t Enumerate(PrivateHeap** out, std::size_t max);

 private:
  struct Header {
    Header* next;
    Header* prev;
    const PrivateHeap* owner;
    std::size_t size;
  };
  static_assert(sizeof(Header) % 16 == 0, "blocks stay 16-byte aligned");
  static void* Payload(const Header* h) { return const_cast<Header*>(h) + 1; }
  Header* Owned(const void* block) const;  // null when not a live block of this heap

  PrivateHeap();
  ~PrivateHeap() = default;

  mutable std::mutex lock_;
  Header ring_;
  std::size_t count_ = 0;
  uint32_t magic_;
  PrivateHeap* nextHeap_ = nullptr;
  PrivateHeap* prevHeap_ = nullptr;
};

}  // namespace qor::os

#endif
