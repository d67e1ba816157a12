// What the kernel asks of the layers above it. The kernel includes nothing of
// them: it calls through this table, which it owns, and the layers above fill
// it from their load step. Every entry starts as a default that does nothing
// or answers "off", so the kernel behaves as with no instrumentation until the
// table is filled, and never calls through a null entry.
//
// The table is filled once, at load, before any other load step runs; it is
// only read afterwards, so entries are plain pointers (one load and an
// indirect call, as cheap as the direct call it replaces).
#ifndef QOR_kernel_hooks_QORKernelHooks_h
#define QOR_kernel_hooks_QORKernelHooks_h

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class QORError;
class QORUnicodeString;
class QORZULOperator;
class QORZULOutput;
class QORZULemoryPOOL;
struct QORPEVMEMStats;
class QORZULNewMetaBloc;

namespace qor::kernel {

struct UpwardHooks {
  // ---- debug hooks: breakpoint places fired at notable events
  int32_t (*thrown)();       // every throw
  int32_t (*flushed)();      // an error released
  int32_t (*nullPointer)();  // before the null-pointer error is thrown
  int32_t (*interrupted)();  // an interruption error made
  int32_t (*error)();        // every modeller error
  int32_t (*loaded)();       // a library declared
  int32_t (*lateBound)();    // before every late-bound lookup
  void (*cellNew)(void* pointer);  // a pooled allocation returned null
  void (*badNew)();
  void (*fileIO)();  // diagnostic file input and output
  void (*quota)();
  uint32_t (*currentTag)();
  void (*multiRun)(const QORUnicodeString& name, QORZULOperator* op, int32_t value);

  // ---- the test driver and its support object
  std::ostream* (*harnessStream)();  // null when none answers
  std::ostream* (*harnessConvert)(QORZULOutput& output);
  const char* (*scenarioName)();  // the valid scenario's name, else null
  void (*harnessExit)(int code);  // ends the test run under the driver
  // The support object already exists and journals the history.
  bool (*historyJournals)();

  // ---- developer switches, honoured only behind the developer gate
  unsigned char (*developerGate)();
  int (*integerSwitch)(const char* name, int dflt);
  double (*doubleSwitch)(const char* name, double dflt);
  const char* (*stringSwitch)(const char* name);  // null when unset or gated

  // ---- debug references, the level-1 operator, the error's call stacks
  void (*createReference)(void* referenced, void* referencer);
  void (*deleteReference)(void* referenced, void* referencer);
  bool (*findReference)(void* referenced, void* referencer);
  void (*referenceErrorBreakPoint)(void* unused, int force);
  const char* (*level1Operator)();  // the calling thread's, null when none
  int (*keepWritingRecord)();
  // Records the calling thread's stack at an error's creation, depth frames.
  void (*creationStack)(int depth);

  // ---- measurement
  void (*logError)(QORError* error);
  void (*makeMeasurement)();  // the measurement object made if it is due
  // The history file's name when the measurement follows the history.
  bool (*historyFileName)(QORUnicodeString& name);
  void (*installStreamHook)();

  // ---- the allocators
  // The test support's dump of the memory at `level`; the stream as it was when none.
  std::ostream& (*dumpMemory)(std::ostream& stream, unsigned int level);
  // The test support told of a cell of a block or synchronous pool.
  void (*poolCellNew)(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls);
  void (*poolCellDel)(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls);
  bool (*underHarness)();  // the test driver runs this process
  // A block of the C heap through the call-count relay, tagged when `tag` is
  // not 0; a plain malloc when no relay answers.
  void* (*countedMalloc)(int bytes, int tag);
  // The guarded probe of a clear made after exit.
  int32_t (*safeProbe)(const unsigned char* address, int32_t flag);
  // The debug services' pool statistics; none when no service answers.
  void (*poolStats)(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b, double& ratio);
  void (*printPoolStats)(QORZULOutput& output);
  // The program's end code given to the test support as its status mode.
  void (*statusMode)(short code);
  // The measurement's computed values start again (the program's begin).
  void (*measureRestart)();
  bool (*measureActive)();
  // A one-shot node named `operation` of the "Session" reported to an
  // active measurement.
  void (*measureEvent)(const char* operation);
  // The process holds more than the measurement's working-set cap.
  bool (*overWorkingSetCap)();
  // The measurement object, made if it is due, is active.
  bool (*measureOn)();
  // The test driver's settings read, its output directory (null when none)
  // and its performance-only mode.
  void (*harnessInit)();
  const char* (*harnessOutput)();
  bool (*harnessPerfOnly)();

  // ---- the memory-garbage events
  // The test support's and the measurement's part of an event (a
  // QORZULEventGarbage), at its place among the frameworks' callbacks.
  void (*garbageEvent)(int event);
  // The session tolerances' debug pass at the session's begin.
  void (*toleranceDebug)(unsigned int mode);
};

// The defaults: what every entry answers before the table is filled.
extern const UpwardHooks kDefaultUpwardHooks;

// Written only by the layers above at load; read everywhere.
extern UpwardHooks g_upward;
inline const UpwardHooks& Upward() { return g_upward; }

// The developer switches, read as every developer switch is: once, on first
// use, into a function-local static of the caller.
inline int IntegerSwitch(const char* name, int dflt) { return g_upward.integerSwitch(name, dflt); }
inline double DoubleSwitch(const char* name, double dflt) { return g_upward.doubleSwitch(name, dflt); }
inline const char* StringSwitch(const char* name) { return g_upward.stringSwitch(name); }

}  // namespace qor::kernel

#endif
