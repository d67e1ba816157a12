// The abstract memory pool and its static services.
#ifndef QORMathematics_QORPEVMEM_h
#define QORMathematics_QORPEVMEM_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

// Memory-garbage events: the host's notice that a phase of the session ends.
enum QORZULEventGarbage : int32_t {
  QORZULEventGarbage_EndOfProcess = 1,
};

class QOR_API QORPEVMEM {
 public:
  // Services of the memory session.
  // Name of the pool log file for the event (opened once, truncated), or
  // null: in memory-checker mode, without "QORCX_MEMORY" or without a name.
  static const char* GetAvailableLog(QORZULEventGarbage event);
  static unsigned char IsExecutedUnderPurify();
  static int32_t GetPool_Default_Strategy();
  // Bit 0 of flag sets or clears the exit on a wrong-size pooled request.
  static void SetExitForJQTOnBadNewSpecial(int32_t flag);
};

#endif
