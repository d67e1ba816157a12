// Process-wide data of the measurement that other parts of the library feed.
#ifndef QORMathematics_QORPEVMeasureGlobal_h
#define QORMathematics_QORPEVMeasureGlobal_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORPEVMeasureGlobal {
 public:
  // Breakpoints reached: raised by almost every debug hook.
  static std::atomic<int64_t> _qorcxbreakpoints_called;
};

#endif
