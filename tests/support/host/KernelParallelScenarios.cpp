// Scenarios of the processor query and the parallel-computing policy.
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORCpuQuery.h"
#include "QORMathematics/QORZULParallelComputing.h"

QOR_HOST_SCENARIO(cpu_query) {
  QORCpuQuery q;
  std::printf("logical=%d cores=%d ht=%d\n", q.GetLogiProcs(), q.GetCores(), q.GetHyperThreading());
  return 0;
}

// What the parallel-computing policy decided for this process.
QOR_HOST_SCENARIO(parallel_policy) {
  using P = QORZULParallelComputing;
  uint32_t avail = P::GetNbAvailableProcessors();
  std::printf("all=%u avail=%u enabled=%d mono=%d single=%d sim=%u\n", P::GetNbAllProcessors(), avail,
              P::GetEnabled(), P::IsMonoProcModeActive(), P::IsSingleCoreSimulActive(),
              P::ReadNumberOfSimulatedProcessors());
  return 0;
}
