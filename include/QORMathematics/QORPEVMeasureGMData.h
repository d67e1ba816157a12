// What the measurement counts of the geometric objects made under a level.
#ifndef QORMathematics_QORPEVMeasureGMData_h
#define QORMathematics_QORPEVMeasureGMData_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

// Seven counters of one level. The lean working-set delta is a signed
// quantity kept in two's complement.
struct QOR_API QORPEVMeasureGMData {
  QORPEVMeasureGMData() = default;
  QORPEVMeasureGMData(const QORPEVMeasureGMData&) = default;
  QORPEVMeasureGMData& operator=(const QORPEVMeasureGMData&) = default;
  ~QORPEVMeasureGMData() { Reset(); }
  void AddMeasure(const QORPEVMeasureGMData& other);
  void Reset() {
    leanWorkingSetDelta = created = deleted = lean = locked = otherCreated = otherDeleted = 0;
  }

  uint64_t leanWorkingSetDelta = 0;
  uint64_t created = 0;
  uint64_t deleted = 0;
  uint64_t lean = 0;
  uint64_t locked = 0;
  uint64_t otherCreated = 0;
  uint64_t otherDeleted = 0;
};

#endif
