/*
 * Holds the stream, flag and callback of memory debugging and passes dump requests to the upward
 * hook at level 3. With the default hook a global dump writes just its text line, and without an
 * output stream nothing.
 */
#include "QORMathematics/QORZULDebugMemory.h"

#include <ostream>

#include "kernel/hooks/QORKernelHooks.h"

std::ostream* QORZULDebugMemoryOutput = nullptr;
unsigned char QORZULIsDebuggingMemory = 0;

namespace {
QORZULDebugMemoryCallback g_callback = nullptr;
}

// Places for a debugger to stop: kept real functions, with their arguments.
__attribute__((noinline)) void QORZULDebugMemoryMalloc(size_t bytes, const char* text) {
  // Names both arguments as inputs of an empty asm, so the optimiser cannot drop them or the call.
  __asm__ volatile("" : : "r"(bytes), "r"(text));
}
__attribute__((noinline)) void QORZULDebugMemoryFree(size_t bytes, const char* text) {
  __asm__ volatile("" : : "r"(bytes), "r"(text));
}

void QORZULDebugMemoryGlobalDump(const char* text) {
  std::ostream* out = QORZULDebugMemoryOutput;
  if (!out) return;
  qor::kernel::Upward().dumpMemory(*out, 3);
  *out << (text ? text : "") << std::endl;
}

std::ostream& QORZULDebugMemoryLOG(std::ostream& stream) { return qor::kernel::Upward().dumpMemory(stream, 3); }

void QORZULDebugMemoryUI(QORZULDebugMemoryCallback callback) {
  g_callback = callback;
  // The flag falls only when neither a callback nor an output stream is left.
  if (callback)
    QORZULIsDebuggingMemory = 1;
  else if (!QORZULDebugMemoryOutput)
    QORZULIsDebuggingMemory = 0;
}

QORZULDebugMemoryCallback QORZULDebugMemoryGetUI() { return g_callback; }
