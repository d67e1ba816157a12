/*
 * Decides whether parallel computing is on and how many processors it may use. InitStaticData
 * settles the processor count and the environment override once, and most accessors call it first.
 * The available count is settled later, on first request, from a setting or the enabled flag. The
 * lock counter is separate and is the only state here guarded by the policy mutex.
 */
#include "QORMathematics/QORZULParallelComputing.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "QORMathematics/QORCpuQuery.h"
#include "QORMathematics/QORMutex.h"
#include "kernel/parallel/QORZULParallelComputingLoad.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORGetFunctionAddress.h"
#include "platform/hostsys/QORSysSettingRepository.h"

unsigned char QORZULParallelComputing::_Enabled = 0;
unsigned char QORZULParallelComputing::_EnvEnabled = 0;
unsigned char QORZULParallelComputing::_EnvDisabled = 0;
uint32_t QORZULParallelComputing::_NbAllProcessors = 0;
// 0 means not decided yet; GetNbAvailableProcessors then works it out.
uint32_t QORZULParallelComputing::_NbAvailableProcessors = 0;
unsigned char QORZULParallelComputing::_MonoProcMode = 0;
unsigned char QORZULParallelComputing::_SingleCoreSimulActive = 0;
uint32_t QORZULParallelComputing::_NumberOfSimulatedProcessors = 0;
uint32_t QORZULParallelComputing::_NbLocks = 0;

namespace {

// Raw storage, so the mutex lives exactly from BuildParallelPolicyMutex to
// DestroyParallelPolicyMutex; Lock, Unlock and IsLocked may be called only between the two.
alignas(QORMutex) unsigned char g_mutexStorage[sizeof(QORMutex)];
QORMutex& PolicyMutex() { return *std::launder(reinterpret_cast<QORMutex*>(g_mutexStorage)); }

// The test switches count only where the multiprocessing test hook library
// is installed.
constexpr const char* kTestHookLibrary = "QORZULMProcHook";

bool TestHookPresent() {
  static const bool present = [] {
    QORFunctionHandle* h = QORGetFunctionAddress(kTestHookLibrary, "MPROCHook", nullptr, 0, 1, 0);
    return h && h->address;
  }();
  return present;
}

bool EnvEquals1(const char* name) {
  const char* v = QORGetEnv(name);
  return v && std::atoi(v) == 1;
}

// Once per process (one guard per Id): a test switch equal to 1 turns the
// flag on.
template <int Id>
void ReadTestSwitchOnce(const char* name, unsigned char& flag) {
  // Each Id has its own guard: two switches sharing an Id would leave the second one unread. The
  // flag is only ever raised, so a value set earlier by code survives.
  static const bool once = [&] {
    if (TestHookPresent() && EnvEquals1(name)) flag = 1;
    return true;
  }();
  (void)once;
}

}  // namespace

namespace qor::kernel {

// "8" and "8x" give 8, "abc" and "-2" give 0, meaning no simulation, and anything too large gives
// the maximum.
uint32_t ParseSimulatedProcessors(const char* text) {
  // Consumers size threads and tables from it: a positive decimal only,
  // bounded.
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (end == text || n <= 0) return 0;
  if (errno == ERANGE || n > static_cast<long>(QORZULParallelComputing::MaxSimulatedProcessors))
    return QORZULParallelComputing::MaxSimulatedProcessors;
  return static_cast<uint32_t>(n);
}

void BuildParallelPolicyMutex() { new (g_mutexStorage) QORMutex(0, 1, 0); }
void DestroyParallelPolicyMutex() { PolicyMutex().~QORMutex(); }
}  // namespace qor::kernel

unsigned char QORZULParallelComputing::IsSingleCoreSimulActive() {
  ReadTestSwitchOnce<0>("ZULTest_MProcSingleCoreSimulActive", _SingleCoreSimulActive);
  return _SingleCoreSimulActive;
}

uint32_t QORZULParallelComputing::ReadNumberOfSimulatedProcessors() {
  static const bool once = [] {
    const char* v = QORGetEnv("QORZULParallelComputing_NumberOfSimulatedProcessors");
    if (v && TestHookPresent()) _NumberOfSimulatedProcessors = qor::kernel::ParseSimulatedProcessors(v);
    return true;
  }();
  (void)once;
  return _NumberOfSimulatedProcessors;
}

void QORZULParallelComputing::EnableMonoProcMode() { _MonoProcMode = 1; }

unsigned char QORZULParallelComputing::IsMonoProcModeActive() {
  InitStaticData();
  ReadTestSwitchOnce<1>("QORZULParallelComputing_MonoProc", _MonoProcMode);
  return _MonoProcMode;
}

// Single-core simulation wins over a simulated count, which wins over the measured cores. Nothing
// called inside the initializer may call InitStaticData again, as re-entering a static's
// initialization is undefined; so the fields are written directly rather than through
// SetNbAvailableProcessors.
void QORZULParallelComputing::InitStaticData() {
  static const bool once = [] {
    if (IsSingleCoreSimulActive())
      _NbAllProcessors = 1;
    else if (uint32_t simulated = ReadNumberOfSimulatedProcessors())
      _NbAllProcessors = simulated;
    else
      _NbAllProcessors = static_cast<uint32_t>(QORCpuQuery().GetCores());
    if (const char* v = QORGetEnv("QORZULParallelComputing")) {
      // Text that is not a number reads as 0 and so disables; numbers other than 0 and 1 change
      // nothing.
      int value = std::atoi(v);
      if (value == 1) {
        _EnvEnabled = 1;
        _NbAvailableProcessors = _NbAllProcessors;
      } else if (value == 0) {
        _EnvDisabled = 1;
        _NbAvailableProcessors = 1;
      }
    }
    return true;
  }();
  (void)once;
}

// The environment overrides the stored flag, so a value given to SetEnabled stays hidden until
// ForceEnabled drops the override.
unsigned char QORZULParallelComputing::GetEnabled() {
  InitStaticData();
  if (_EnvEnabled) return 1;
  if (_EnvDisabled) return 0;
  return _Enabled;
}

void QORZULParallelComputing::SetEnabled(unsigned char flag) {
  InitStaticData();
  _Enabled = flag;
}

void QORZULParallelComputing::ForceEnabled(unsigned char flag) {
  InitStaticData();
  _Enabled = flag;
  _EnvEnabled = 0;
  _EnvDisabled = 0;
}

uint32_t QORZULParallelComputing::GetNbAllProcessors() {
  InitStaticData();
  return _NbAllProcessors;
}

// The first answer is stored and returned from then on, until SetNbAvailableProcessors replaces
// it.
uint32_t QORZULParallelComputing::GetNbAvailableProcessors() {
  InitStaticData();
  if (_NbAvailableProcessors) return _NbAvailableProcessors;
  if (_NbAllProcessors > 1) {
    if (QORSysSettingRepository* repo = QORSysSettingRepository::GetRepository("KOBCPUResourceManager")) {
      int usage = 0;
      // With 8 processors, a usage of 0 gives 1 and any other value gives 8. A failed read leaves
      // the count at 0, so the enabled flag decides below.
      if (repo->ReadAttr("CPUIntensiveUsage", &usage, 1) == S_OK)
        SetNbAvailableProcessors(usage != 0 ? _NbAllProcessors : 1);
    }
  }
  if (!_NbAvailableProcessors) SetNbAvailableProcessors(_Enabled ? _NbAllProcessors : 1);
  return _NbAvailableProcessors;
}

// Also sets the enabled flag: 4 turns it on, while 1 turns it off, as does 0, which is stored as
// 1.
void QORZULParallelComputing::SetNbAvailableProcessors(uint32_t count) {
  InitStaticData();
  _NbAvailableProcessors = count ? count : 1;
  _Enabled = _NbAvailableProcessors >= 2 ? 1 : 0;
}

// Queries the machine anew on each call, so simulated counts do not show here or in
// GetNbPhysicalCores.
int32_t QORZULParallelComputing::GetNbLogicalCores() {
  InitStaticData();
  return QORCpuQuery().GetLogiProcs();
}

int32_t QORZULParallelComputing::GetNbPhysicalCores() {
  InitStaticData();
  return QORCpuQuery().GetCores();
}

// Only counts: the mutex is released before returning, so a second caller is not blocked. Code
// that must respect the lock asks IsLocked.
void QORZULParallelComputing::Lock() {
  PolicyMutex().Lock();
  ++_NbLocks;
  PolicyMutex().Unlock();
}

void QORZULParallelComputing::Unlock() {
  PolicyMutex().Lock();
  // An Unlock without a Lock is ignored; the unsigned counter would otherwise wrap and read as
  // locked.
  if (_NbLocks > 0) --_NbLocks;
  PolicyMutex().Unlock();
}

// The answer is a snapshot; another thread may change the count right after the mutex is released.
unsigned char QORZULParallelComputing::IsLocked() {
  PolicyMutex().Lock();
  bool locked = _NbLocks > 0;
  PolicyMutex().Unlock();
  return locked ? 1 : 0;
}
