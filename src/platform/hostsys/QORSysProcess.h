// Process services of the system layer: the final exit, the pending exit
// code, the product level, the machine, and the start and stop points of
// the host's monitoring.
#ifndef QOR_platform_hostsys_QORSysProcess_h
#define QOR_platform_hostsys_QORSysProcess_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

// Ends the process with code; does not return. The code becomes the pending
// exit code. When the process is already exiting (an earlier QORExit, the
// library's unload has begun, or exit() has started on the thread that loaded
// the library: its thread-local objects are gone, see WatchThreadEnd), the C
// streams are flushed and the process ends with _exit: calling exit() again
// from inside an exit handler is undefined. Otherwise exit() runs the exit
// handlers as usual.
[[noreturn]] void QORExit(int code);

// S_OK (0) with *code when an exit code is pending; S_FALSE otherwise.
HRESULT QORGetExitCode(int* code);

// The product level: version, release, service pack, hot fix. S_OK.
HRESULT QORGetMURVOLevelInfo(int32_t* version, int32_t* release, int32_t* servicePack,
                             int32_t* hotFix);

struct QORSystemInfo {
  char hostName[260];    // the machine's name
  char systemName[260];  // the operating system ("Linux")
  char release[260];     // its release
  int32_t processors;    // online logical processors
};

// S_OK with the record filled (texts always terminated); E_FAIL otherwise.
HRESULT QORGetSystemInfo(QORSystemInfo* info);

// Monitoring points around a named piece of work. A start opens a point of
// that name, a stop closes the latest one: S_OK, or S_FALSE for a stop with
// no open point of that name; E_INVALIDARG for a null name.
int32_t QORMakeStartPoint(void* object, const char* name, int type);
int32_t QORMakeStopPoint(void* object, const char* name, int type);

namespace qor::hostsys {
// Marks the process as exiting: the first step of the library's unload, and
// for code that ends the process by other ways.
void MarkProcessExiting();
// Watches the calling thread (the load sequence calls it from the thread that
// loads the library): once exit() or the thread's end has destroyed its
// thread-local objects, a final exit from it no longer calls exit().
void WatchThreadEnd();
// Number of open points of that name.
int OpenPoints(const char* name);
}  // namespace qor::hostsys

#endif
