// The few services of the kernel, the instrumentation and the platform layer
// that the geometric primitives call, reached through one place so that the
// rest of this folder does not depend on where each of them lives.
#ifndef QOR_primitives_QORPrimitivesDeps_h
#define QOR_primitives_QORPrimitivesDeps_h

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

namespace qor::prim {

// Stops the process: a broken invariant ("TRUE==checks" and the like).
[[noreturn]] void Fatal(const char* expression, const char* file, int line);

// The kernel's null-pointer error ("MathIntNullPointer_ERR_100").
[[noreturn]] void RaiseNull(const char* file, int line);

// Raises QORMathInputError `code` through the one throw path, with the
// message parameters the error table asks for.
[[noreturn]] void RaiseMathInput(uint32_t code, const char* file, int line,
                                 std::initializer_list<const char*> params = {});

// Fires the debug hooks qorcxtol and qorzulerror.
void ToleranceHooks();

// Fires the debug hook qorzulerror.
void ErrorHook();

// The one-shot form of that hook: state 0 fires it and becomes -1, -1 fires
// nothing, any other state fires it every time.
void ErrorHookOneShotOrMore(int32_t* state);

// Records and dumps the calling thread's call stack (certification level 5).
void DumpCallStack();

// The environment value or null.
const char* GetEnv(const char* name);

// Whether the process runs in the internal development environment: the
// internal marker was found, or the development stage is set.
bool InternalEnvironment();

// The developer gate and an integer developer switch read behind it
// (0 with the gate closed).
bool DebugAvailable();
int IntegerSwitch(const char* name);

// The test harness's scale-check level and the memory-checker mode.
int HarnessXScaleLevel();
bool UnderMemoryChecker();

// The process-wide mutex that serialises reading the session-scale setting.
std::mutex& SystemAllocatorMutex();

// Reads the double attribute `key` of the settings repository `repository`:
// 0 not found (no repository), 1 repository found but no attribute (or not
// a finite number), 2 read.
int ReadSettingDouble(const char* repository, const char* key, double& value);

}  // namespace qor::prim

#endif
