/*
 * Allocates each block with malloc behind a header that links it into a circular list, so that a
 * heap can count, check and release its own blocks. The heaps form a global doubly linked list,
 * which Enumerate walks. One global lock guards that list, and each heap's lock guards its ring
 * and count; no method here holds both at once.
 */
#include "platform/os/QORPrivateHeap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace qor::os {
namespace {

constexpr uint32_t kHeapMagic = 0x48454150;  // "HEAP"

// Every live heap, so that a heap check can walk them all.
std::mutex& HeapsLock() {
  static std::mutex m;
  return m;
}
PrivateHeap*& HeapsHead() {
  static PrivateHeap* head = nullptr;
  return head;
}

}  // namespace

// The sentinel header lives in the heap itself and points to itself when the heap is empty, so
// linking and unlinking need no null case.
PrivateHeap::PrivateHeap() : magic_(kHeapMagic) { ring_.next = ring_.prev = &ring_; ring_.owner = this; ring_.size = 0; }

PrivateHeap* PrivateHeap::Create() {
  void* mem = std::malloc(sizeof(PrivateHeap));
  if (!mem) return nullptr;
  PrivateHeap* h = new (mem) PrivateHeap();
  std::lock_guard<std::mutex> g(HeapsLock());
  h->nextHeap_ = HeapsHead();
  if (h->nextHeap_) h->nextHeap_->prevHeap_ = h;
  HeapsHead() = h;
  return h;
}

// The heap leaves the global list first, so Enumerate cannot find it half torn down. The block
// scope then releases lock_ before the destructor destroys that mutex.
void PrivateHeap::Destroy(PrivateHeap* heap) {
  if (!heap) return;
  {
    std::lock_guard<std::mutex> g(HeapsLock());
    if (heap->prevHeap_) heap->prevHeap_->nextHeap_ = heap->nextHeap_;
    else HeapsHead() = heap->nextHeap_;
    if (heap->nextHeap_) heap->nextHeap_->prevHeap_ = heap->prevHeap_;
  }
  {
    std::lock_guard<std::mutex> g(heap->lock_);
    Header* h = heap->ring_.next;
    while (h != &heap->ring_) {
      Header* next = h->next;
      h->owner = nullptr;
      std::free(h);
      h = next;
    }
    heap->ring_.next = heap->ring_.prev = &heap->ring_;
    heap->count_ = 0;
    heap->magic_ = 0;
  }
  heap->~PrivateHeap();
  std::free(heap);
}

void* PrivateHeap::Alloc(std::size_t bytes) {
  // Keeps the sum below from wrapping round to an allocation smaller than requested.
  if (bytes > SIZE_MAX - sizeof(Header)) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
  if (!h) return nullptr;
  h->owner = this;
  h->size = bytes;
  std::lock_guard<std::mutex> g(lock_);
  h->next = ring_.next;
  h->prev = &ring_;
  ring_.next->prev = h;
  ring_.next = h;
  ++count_;
  return Payload(h);
}

// Steps back one header from the payload and accepts it only when the owner and both neighbours
// agree. The caller must hold lock_.
PrivateHeap::Header* PrivateHeap::Owned(const void* block) const {
  if (!block || reinterpret_cast<uintptr_t>(block) % 16 != 0) return nullptr;
  Header* h = static_cast<Header*>(const_cast<void*>(block)) - 1;
  if (h->owner != this || !h->next || !h->prev) return nullptr;
  if (h->next->prev != h || h->prev->next != h) return nullptr;
  return h;
}

bool PrivateHeap::Free(void* block) {
  std::lock_guard<std::mutex> g(lock_);
  Header* h = Owned(block);
  if (!h) return false;
  h->prev->next = h->next;
  h->next->prev = h->prev;
  h->owner = nullptr;
  --count_;
  std::free(h);
  return true;
}

std::size_t PrivateHeap::Size(const void* block) const {
  std::lock_guard<std::mutex> g(lock_);
  const Header* h = Owned(block);
  return h ? h->size : SIZE_MAX;
}

std::size_t PrivateHeap::BlockCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return count_;
}

// The count bounds the walk: a ring that never returns to the sentinel exceeds it and fails, and
// one that closes too early fails the last comparison.
bool PrivateHeap::Validate() const {
  std::lock_guard<std::mutex> g(lock_);
  if (magic_ != kHeapMagic) return false;
  std::size_t n = 0;
  for (const Header* h = ring_.next; h != &ring_; h = h->next) {
    if (h->owner != this || h->next->prev != h || ++n > count_) return false;
  }
  return n == count_;
}

// Counting goes on past max: with three heaps and max 2, two are written and 3 is returned.
std::size_t PrivateHeap::Enumerate(PrivateHeap** out, std::size_t max) {
  std::lock_guard<std::mutex> g(HeapsLock());
  std::size_t n = 0;
  for (PrivateHeap* h = HeapsHead(); h; h = h->nextHeap_, ++n)
    if (out && n < max) out[n] = h;
  return n;
}

}  // namespace qor::os
