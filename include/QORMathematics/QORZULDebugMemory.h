// Memory debug output: places for a debugger to stop on pool block traffic,
// and the dump of the test-support object's memory report.
#ifndef QORMathematics_QORZULDebugMemory_h
#define QORMathematics_QORZULDebugMemory_h

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"

// Empty notices: the pools call the first while memory is being debugged.
QOR_EXTERN_C void QORZULDebugMemoryMalloc(size_t bytes, const char* text);
QOR_EXTERN_C void QORZULDebugMemoryFree(size_t bytes, const char* text);

// The debug-memory output stream (null: none) and the debugging switch.
QOR_API extern std::ostream* QORZULDebugMemoryOutput;
QOR_API extern unsigned char QORZULIsDebuggingMemory;

typedef void (*QORZULDebugMemoryCallback)(int16_t code, size_t bytes, const char* text);

// With an output stream: the memory report (code 3), then the text.
QOR_API void QORZULDebugMemoryGlobalDump(const char* text);
// The memory report (code 3) into the stream.
QOR_API std::ostream& QORZULDebugMemoryLOG(std::ostream& stream);
// A callback switches the debugging on; null switches it off unless an
// output stream is set.
QOR_API void QORZULDebugMemoryUI(QORZULDebugMemoryCallback callback);
QOR_API QORZULDebugMemoryCallback QORZULDebugMemoryGetUI();

#endif
