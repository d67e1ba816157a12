// Processor topology of the machine as the process may use it: logical
// processors, physical cores and whether hyper-threading is on.
#ifndef QORMathematics_QORCpuQuery_h
#define QORMathematics_QORCpuQuery_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORCpuQuery {
 public:
  // Measures: one short-lived probe thread per processor of the affinity mask
  // reads its APIC identifier. On failure prints "Error: <step> failed." and
  // keeps the defaults (1 core, no hyper-threading).
  QORCpuQuery();
  ~QORCpuQuery();
  QORCpuQuery(const QORCpuQuery&) = default;
  QORCpuQuery& operator=(const QORCpuQuery&);

  int32_t GetLogiProcs() const { return _LogiProcs; }
  int32_t GetCores() const { return _Cores; }
  int32_t GetHyperThreading() const { return _IsHyperThread; }

 private:
  int32_t _LogiProcs = 1;
  int32_t _Cores = 1;
  int32_t _IsHyperThread = 0;
};

#endif
