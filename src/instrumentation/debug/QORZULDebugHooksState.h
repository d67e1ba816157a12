// What the debug hooks keep beside their counters: the values a developer
// sets from a debugger, and read access to the counters for the library's
// own checks.
#ifndef QOR_instrumentation_debug_QORZULDebugHooksState_h
#define QOR_instrumentation_debug_QORZULDebugHooksState_h

#include <atomic>
#include <cstdint>

// The internal anchors: never called by the library; their addresses serve
// as last-hook values. The tag-set anchor raises the null-pointer error when
// called with a non-zero value.
extern "C" __attribute__((noinline, used)) void qorcxtagset(const int32_t* value);
extern "C" __attribute__((noinline, used)) void qorcxtagchanged(void);

namespace qor::hooks {

// Set from a debugger; nothing in the library writes them.
extern const void* volatile g_watchedTag;
extern volatile int32_t g_errorTarget;
extern volatile int32_t g_printStackOnThrow;
extern volatile uint64_t g_newToFollow;

int32_t HookCallCount();
const void* LastHook();
int32_t ErrorCount();
int32_t UseTagCount();
// The calling thread's count of the hook (its address), 0 for an unknown one.
int32_t ThreadCount(const void* hook);
int32_t CatchState();
// Reading the stream position at load and the load hook.
void LoadStep();

}  // namespace qor::hooks

#endif
