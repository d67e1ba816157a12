/*
 * Builds the process-wide memory session from environment variables, the development stage and the
 * test harness, then answers questions about it. InitializeMemoryManagement first restores
 * defaults, then applies the switches and may let a loaded companion change the result. The
 * QORPEVMEM functions read or change that same state, so their answers reflect the set-up only
 * once it has run.
 */
#include "QORMathematics/QORZULemoryPOOL_Session.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULDebugMemory.h"
#include "QORMathematics/QORZULDynamic.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/os/QOROsFiles.h"

constinit QORZULemoryPOOL_Session QORZULemoryPOOL_Session::_QORZULemoryPOOL_Session{};
unsigned char QORUnofficialAndNonOptimized = 0;

namespace {

using Session = QORZULemoryPOOL_Session;

// Entry point of the memory companion: may change the mode, the strategy and
// the companion flags of the session.
typedef void (*MemoryInitFunction)(QORZULemoryPOOL_Session* session, const char* settings);

// Clears the name and its flag together, so a set flag goes with a non-null name.
void ForgetLogName(Session& s) {
  std::free(s._LogName);
  s._LogName = nullptr;
  s._Flags &= ~Session::Flag_LogNameSet;
}

// Without the memory variable, and unless NoReplayPurify returns true, the process is also marked
// as running under a checker and moves to synchronous delete. The name is joined with no
// separator: run1. becomes run1.QORCX_MEMORY.
void SetLogName(Session& s, const char* output, bool memoryVariable) {
  if (!memoryVariable && !QORZULManageMemory::NoReplayPurify()) {
    s._Flags |= Session::Flag_MemoryChecker;
    s._DefaultStrategy = Session::Strategy_SynchronousDelete;
  }
  std::string name = std::string(output) + "QORCX_MEMORY";
  ForgetLogName(s);
  s._LogName = ::strdup(name.c_str());
  if (s._LogName) s._Flags |= Session::Flag_LogNameSet;
}

// Truncates (or creates) the file; never follows a link planted at its place.
bool OpenForWriting(const std::string& path) { return qor::os::TruncateForWriting(path.c_str()); }

}  // namespace

void QORZULemoryPOOL_Session::InitializeMemoryManagement() {
  Session& s = _QORZULemoryPOOL_Session;
  const bool dev = QORZUL_LightSession::Get()._DevelopmentStage != 0;

  s._DefaultPoolProvider = 'h';
  s._Flags &= ~(0x8u | 0x10u | 0x20u | 0x40u | 0x80u | 0x100u | 0x200u | 0x400u | Flag_PoolTrace);
  s._Flags |= Flag_HeaderMode;
  QORZULDebugMemoryOutput = nullptr;
  QORZULIsDebuggingMemory = 0;

  if (dev) {
    // Being static, the switch is read once per process; a later initialisation reuses the first
    // value.
    static const int trace = qor::kernel::IntegerSwitch("QORZULemoryPoolTrace", 0);
    if (trace & 1) s._Flags |= Flag_PoolTrace;
  }

  if (QORGetEnv("DisableZULPool")) s._Flags |= Flag_PoolsDisabled;
  if (QORGetEnv("ZULAllocCallCount")) {
    // Counting calls also disables the pools. Value 2 below swaps the plain count for the tagged
    // one, and the pools stay off.
    s._Flags |= Flag_CallCount | Flag_PoolsDisabled;
    if (dev) {
      static const int mode = qor::kernel::IntegerSwitch("ZULAllocCallCount", 0);
      if (mode == 2) s._Flags = (s._Flags & ~Flag_CallCount) | Flag_CallCountTagged;
    }
  }

  s._Flags |= Flag_BadSizeExit;
  s._DefaultStrategy = Strategy_Page;
  s._Pools = nullptr;
  s._ChunkSize = DefaultChunkSize;
  s._CompanionValue = 23;
  ForgetLogName(s);
  std::free(s._TestName);
  s._TestName = nullptr;
  for (void*& e : s._Extra) e = nullptr;
  s._Flags &= ~(Flag_Mode | Flag_ReportVariant);
  s._DefaultRawProvider = 'm';
  s._PrivateHeap = nullptr;
  s._SystemPool = nullptr;
  s._MeasuredBooked.store(0, std::memory_order_relaxed);
  s._MeasuredCleared.store(0, std::memory_order_relaxed);
  s._ReportValue1 = -1;
  s._ReportValue2 = -1;

  const qor::kernel::UpwardHooks& up = qor::kernel::Upward();
  up.harnessInit();
  const bool measured = up.measureOn();

  const char* memory = QORGetEnv("QORCX_MEMORY");
  const char* output = up.harnessOutput();
  const bool perfOnly = up.harnessPerfOnly();
  // The memory variable wins over the harness output. With output set, performance-only on and no
  // variable, a development run still gets statistics, another run only if measured.
  if (memory) {
    s._Flags |= Flag_MemoryVariable;
    if (output) {
      s._Flags |= Flag_Statistics | Flag_HarnessLog;
      SetLogName(s, output, true);
    } else if (dev) {
      s._Flags |= Flag_Statistics;
    }
    // Runs after the defaults are in place, so they do not overwrite what the companion changes; a
    // null result skips it.
    if (void* init = QORZULDynamic::Load(QORZULDynamic::QORCX_MEMORY))
      reinterpret_cast<MemoryInitFunction>(init)(&s, memory);
  } else if (output && !perfOnly) {
    s._Flags |= Flag_Statistics | Flag_HarnessLog;
    SetLogName(s, output, false);
  } else if (!dev) {
    if (measured) s._Flags |= Flag_Statistics;
  } else {
    s._Flags |= Flag_Statistics;
  }

  if (!perfOnly && dev) QORUnofficialAndNonOptimized = 1;

  // Must follow the companion call, because the strategy it leaves decides whether these flags
  // survive.
  if (s._DefaultStrategy == Strategy_Page) s._Flags &= ~(Flag_GuardWords | Flag_Companion400);
  if (dev && (s._Flags & Flag_Mode) == 2) s._Flags |= Flag_Mode;
}

void QORZULemoryPOOL_Session::Release() {
  Session& s = _QORZULemoryPOOL_Session;
  ForgetLogName(s);
  std::free(s._TestName);
  s._TestName = nullptr;
}

// Gives a log only with the memory variable set, no checker flagged and a name present. The end of
// the process uses the name itself, other events a second file with .txt added. Each is truncated
// on its first request and the outcome is remembered, so a failed opening is not retried.
const char* QORPEVMEM::GetAvailableLog(QORZULEventGarbage event) {
  const Session& s = Session::GetGlobalSession();
  if ((s._Flags & Session::Flag_MemoryChecker) || !(s._Flags & Session::Flag_MemoryVariable) ||
      !(s._Flags & Session::Flag_LogNameSet) || !s._LogName)
    return nullptr;
  if (event == QORZULEventGarbage_EndOfProcess) {
    static const bool opened = [] {
      qor::kernel::Upward().fileIO();
      Session& m = Session::GetMutableGlobalSession();
      if (OpenForWriting(m._LogName)) return true;
      ForgetLogName(m);
      return false;
    }();
    return opened ? s._LogName : nullptr;
  }
  static const std::string* text = [] {
    const std::string name = std::string(Session::GetGlobalSession()._LogName) + ".txt";
    return OpenForWriting(name) ? new std::string(name) : nullptr;  // kept for the process
  }();
  return text && !text->empty() ? text->c_str() : nullptr;
}

unsigned char QORPEVMEM::IsExecutedUnderPurify() {
  return (Session::GetGlobalSession()._Flags & Session::Flag_MemoryChecker) ? 1 : 0;
}

int32_t QORPEVMEM::GetPool_Default_Strategy() { return Session::GetGlobalSession()._DefaultStrategy; }

// Only bit 0 counts: 3 sets the exit flag, 2 clears it.
void QORPEVMEM::SetExitForJQTOnBadNewSpecial(int32_t flag) {
  Session& s = Session::GetMutableGlobalSession();
  if (flag & 1)
    s._Flags |= Session::Flag_BadSizeExit;
  else
    s._Flags &= ~Session::Flag_BadSizeExit;
}
