// The process-wide parallel-computing policy: whether parallel computing is
// on and how many processors the modeller may use, with test switches that
// simulate other machines.
#ifndef QORMathematics_QORZULParallelComputing_h
#define QORMathematics_QORZULParallelComputing_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORZULParallelComputing {
 public:
  // Once per process: the processors of the machine (or the simulated ones)
  // and "QORZULParallelComputing" (1 enables with every processor, 0
  // disables). Every member below but the lock functions, EnableMonoProcMode
  // and the test-switch readers runs it first.
  static void InitStaticData();

  static unsigned char GetEnabled();
  static void SetEnabled(unsigned char flag);
  // Sets the programmatic flag and drops what the environment decided.
  static void ForceEnabled(unsigned char flag);

  static uint32_t GetNbAllProcessors();
  // Decided on first use: the environment, then the settings attribute
  // "CPUIntensiveUsage" of "KOBCPUResourceManager", then the enable flag.
  static uint32_t GetNbAvailableProcessors();
  // 0 stores 1; enabled becomes (count >= 2).
  static void SetNbAvailableProcessors(uint32_t count);

  // Measured at every call (a processor query each): keep out of loops.
  static int32_t GetNbLogicalCores();
  static int32_t GetNbPhysicalCores();

  static void EnableMonoProcMode();
  static unsigned char IsMonoProcModeActive();
  static unsigned char IsSingleCoreSimulActive();
  // "QORZULParallelComputing_NumberOfSimulatedProcessors", 0 when unset; at
  // most MaxSimulatedProcessors.
  static uint32_t ReadNumberOfSimulatedProcessors();
  static constexpr uint32_t MaxSimulatedProcessors = 1024;

  static void Lock();
  static void Unlock();
  static unsigned char IsLocked();

 private:
  static unsigned char _Enabled;
  static unsigned char _EnvEnabled;
  static unsigned char _EnvDisabled;
  static uint32_t _NbAllProcessors;
  static uint32_t _NbAvailableProcessors;
  static unsigned char _MonoProcMode;
  static unsigned char _SingleCoreSimulActive;
  static uint32_t _NumberOfSimulatedProcessors;
  static uint32_t _NbLocks;
};

#endif
