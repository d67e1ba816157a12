/*
 * Hands out blocks from the TEMP pool that are released together, not one by one. Each allocation
 * is linked at the head of a list, which Reset() and the destructor walk to give everything back.
 * The placement forms of new lead here too; Reset() runs no destructors, so objects needing one
 * must be destroyed before it.
 */
#include "QORMathematics/QORZULMemoryManager.h"

#include <cstring>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace {
constexpr const char* kSource = "Mathematics\\QORZULKernel.m\\src\\QORZULMemoryManager";
// Sizes beyond this cannot be counted in words plus the header.
constexpr size_t kMaxBytes = (size_t)1 << 48;
}  // namespace

QORZUL_DEFINE_POOLED_NEW_N(QORZULMemoryManager, "TEMP", 10)

QORZULMemoryManager::QORZULMemoryManager() : QORZULMemoryManager("Unknown") {}

// The count of bytes held starts at the manager's own size, so an empty manager does not show 0.
QORZULMemoryManager::QORZULMemoryManager(const char* name)
    : _Head(nullptr), _BytesHeld(sizeof(QORZULMemoryManager)), _Name{} {
  SetName(name);
}

// Takes over the name but not the blocks: with a shared list both destructors would release them.
QORZULMemoryManager::QORZULMemoryManager(const QORZULMemoryManager& other)
    : QORMathRefCounted(other), _Head(nullptr), _BytesHeld(sizeof(QORZULMemoryManager)), _Name{} {
  std::memcpy(_Name, other._Name, sizeof(_Name));
}

QORZULMemoryManager::~QORZULMemoryManager() { Reset(); }

void QORZULMemoryManager::SetName(const char* name) {
  std::memset(_Name, 0, sizeof(_Name));
  // Copies at most one byte less than the buffer, so the zero fill above always leaves a
  // terminator; a longer name is cut.
  if (name) std::strncpy(_Name, name, sizeof(_Name) - 1);
}

void* QORZULMemoryManager::AllocateWithSizeInBytes(size_t size) {
  if (size > kMaxBytes) qor::memory::RaiseNoMoreMemory(size, kSource, 185);
  // Rounds up and adds two words for the link and the word count: 20 bytes give 3 + 2 = 5 words.
  const size_t words = (size + 7) / 8 + 2;
  double* raw = QORZULTemporaryArrayDoubleNew(words, qorzulPoolTEMP);
  if (!raw) qor::memory::RaiseNoMoreMemory(8 * words, kSource, 185);
  Block* b = reinterpret_cast<Block*>(raw);
  b->next = _Head;
  b->words = words;
  _Head = b;
  _BytesHeld += 8 * words;
  return b + 1;
}

void QORZULMemoryManager::Reset() {
  while (Block* b = _Head) {
    // The link and the count are stored in the block itself, so both are read before it is
    // released.
    _Head = b->next;
    const uint64_t words = b->words;
    QORZULTemporaryArrayDoubleDel(reinterpret_cast<double*>(b), words, qorzulPoolTEMP);
    _BytesHeld -= 8 * words;
  }
}

void* operator new(size_t size, QORZULMemoryManager& manager) { return manager.AllocateWithSizeInBytes(size); }
void* operator new[](size_t size, QORZULMemoryManager& manager) { return manager.AllocateWithSizeInBytes(size); }
// Called when a constructor throws after placement new. The block is still on the manager's list,
// so releasing it here would make Reset() release it twice.
void operator delete(void*, QORZULMemoryManager&) noexcept {}
void operator delete[](void*, QORZULMemoryManager&) noexcept {}
