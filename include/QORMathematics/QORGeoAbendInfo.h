// Abend information of the modeller: process-wide counters that the abend
// report and the measurement report print.
#ifndef QORMathematics_QORGeoAbendInfo_h
#define QORMathematics_QORGeoAbendInfo_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORGeoAbendInfo {
 public:
  struct ZULError {
    std::atomic<int32_t> thrown;    // errors thrown or rethrown
    std::atomic<int32_t> created;   // kernel errors created
    std::atomic<int32_t> released;  // kernel errors destroyed
  };
  struct ZULInterrupt {
    std::atomic<int32_t> reserved;
    std::atomic<int32_t> created;  // interruption errors created
  };

  static ZULError _ZULError;
  static ZULInterrupt _ZULInterrupt;

  // Makes the singleton when it does not exist yet.
  static void GenerateTheOnlyOneIfNecessary();
};

#endif
