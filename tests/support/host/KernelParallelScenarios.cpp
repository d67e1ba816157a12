// Scenarios of the processor query and the parallel-computing policy.
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORCpuQuery.h"

QOR_HOST_SCENARIO(cpu_query) {
  QORCpuQuery q;
  std::printf("logical=%d cores=%d ht=%d\n", q.GetLogiProcs(), q.GetCores(), q.GetHyperThreading());
  return 0;
}
