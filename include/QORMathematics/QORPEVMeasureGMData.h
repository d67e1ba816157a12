// What the measurement counts of the geometric objects made under a level.
#ifndef QORMathematics_QORPEVMeasureGMData_h
#define QORMathematics_QORPEVMeasureGMData_h

#include <cstdint>

struct QORPEVMeasureGMData {
  uint64_t leanWorkingSetDelta = 0;
  uint64_t created = 0;
  uint64_t deleted = 0;
  uint64_t lean = 0;
  uint64_t locked = 0;
  uint64_t otherCreated = 0;
  uint64_t otherDeleted = 0;
};

#endif
