/*
 * Keeps a list of declared handlers so that those never undeclared can be reported when the
 * program ends. Declaring an address that is not on the list gives it a number and a 4000-byte
 * block; undeclaring it frees the block and drops the entry. The destructor of the single static
 * Spy prints what remains. In memory-check mode it leaves those blocks allocated, so that a leak
 * checker can show where each handler was declared.
 */
#include "QORMathematics/QORZULSpecialHandlerSpyer.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "QORMathematics/QORZULManageMemory.h"
#include "kernel/hooks/QORKernelHooks.h"

namespace {

struct Spy {
  int32_t watched = 0;  // set from a debugger
  int32_t declarations = 0;
  unsigned char memoryCheck = 0;
  int32_t hits = 0;
  int32_t active = 0;
  bool traces = false;
  // The three vectors run in parallel: index i is one live handler, its block and its number, so
  // entries are added and erased in all three together.
  std::vector<const void*> handlers;
  std::vector<void*> blocks;
  std::vector<int32_t> numbers;
  std::mutex mutex;

  Spy() {
    const int sw = qor::kernel::IntegerSwitch("QORZULSpecialHandler", 0);
    memoryCheck = QORZULManageMemory::NoReplayPurify() ? 0 : 1;
    active = sw != 0 || memoryCheck;
    traces = sw == 2;
  }
  ~Spy() {
    for (size_t i = 0; i < handlers.size(); ++i) {
      std::printf("remaining handler number %d at address 0x%" PRIxPTR, numbers[i],
                  reinterpret_cast<uintptr_t>(handlers[i]));
      if (memoryCheck)
        std::printf(" (MemoryCheck mode only) forced leak at address 0x%" PRIxPTR,
                    reinterpret_cast<uintptr_t>(blocks[i]));  // kept for the checker's report
      else
        std::free(blocks[i]);
      std::printf("\n");
    }
    if (!handlers.empty())
      std::printf("to debug with export QORZULSpecialHandler=1 (or 2 for traces)\n"
                  "then a second run with breakpoint in QORZULSpecialHandlerSpyerBreakPoint()\n"
                  "or redirect leak to the owner of software with handler declaration (if callstack available in "
                  "memorycheck report)\n");
    std::fflush(stdout);
  }
  void Print(const char* what, size_t i, size_t alive) const {
    std::printf(" QORZULSpecialHandlerSpyer %s Number = %d Var = 0x%" PRIxPTR " Allocation = 0x%" PRIxPTR
                " NbAlive = %zu\n",
                what, numbers[i], reinterpret_cast<uintptr_t>(handlers[i]), reinterpret_cast<uintptr_t>(blocks[i]),
                alive);
    std::fflush(stdout);
  }
};

Spy& TheSpy() {
  static Spy spy;
  return spy;
}

}  // namespace

// Does nothing itself: a debugger can stop here on the first declaration and on the one whose
// number equals `watched`.
void QORZULSpecialHandlerSpyerBreakPoint(void) {}

void QORZULSpecialHandlerSpyer(const void* handler, int declare) {
  Spy& s = TheSpy();
  if (!s.active) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  size_t i = 0;
  while (i < s.handlers.size() && s.handlers[i] != handler) ++i;
  const bool declared = i < s.handlers.size();
  // Declaring a listed address again, or undeclaring an unknown one, takes neither branch and
  // changes nothing.
  if (declared && !declare) {
    // Printed before the erase because Print reads entry i; the alive count is therefore lowered
    // by hand.
    if (s.traces) s.Print("Free  ", i, s.handlers.size() - 1);
    std::free(s.blocks[i]);
    s.handlers.erase(s.handlers.begin() + (ptrdiff_t)i);
    s.blocks.erase(s.blocks.begin() + (ptrdiff_t)i);
    s.numbers.erase(s.numbers.begin() + (ptrdiff_t)i);
  } else if (!declared && declare) {
    void* block = std::malloc(4000);
    const int32_t number = ++s.declarations;
    s.numbers.push_back(number);
    s.handlers.push_back(handler);
    s.blocks.push_back(block);
    if (s.traces) s.Print("Declare", s.handlers.size() - 1, s.handlers.size());
    if (number == 1 || number == s.watched) {
      ++s.hits;
      QORZULSpecialHandlerSpyerBreakPoint();
    }
  }
}
