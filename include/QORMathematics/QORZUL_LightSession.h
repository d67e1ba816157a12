// The light session: development stage, a few bytes shared with the test
// support, a test program's exit code and the two lists of exit callbacks
// other libraries register to run when this library is unloaded.
#ifndef QORMathematics_QORZUL_LightSession_h
#define QORMathematics_QORZUL_LightSession_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

typedef int (*QORPEVMEM_ExitFunction)();

class QOR_API QORZUL_LightSession {
 public:
  static constexpr int32_t MaxExitFunctions = 48;

  // Zero-filled: the process-wide instance is constant-initialised, so a
  // reader at any point of the load sees either this or the built session.
  constexpr QORZUL_LightSession() = default;
  QORZUL_LightSession(const QORZUL_LightSession&) = default;
  QORZUL_LightSession(QORZUL_LightSession&&) = default;
  QORZUL_LightSession& operator=(const QORZUL_LightSession&) = default;
  QORZUL_LightSession& operator=(QORZUL_LightSession&&) = default;

  static QORZUL_LightSession& Get() { return _QORZUL_LightSession; }

  unsigned char _DevelopmentStage = 0;     // "QORDevelopmentStage" begins with T, t or 1
  unsigned char _InternalEnvironment = 0;  // set by QORZULControlInternalVQ_GVQTST
  unsigned char _UnderJQT = 0;             // set by QORZULControlUnderJQT
  unsigned char _MeasureState = 0;         // measurement activation state
  unsigned char _InsideMain = 0;           // set by QORPEVMEM_BEGIN
  uint16_t _ExitCode = 0;                  // last code 1..255 given to QORPEVMEM_END
  int32_t _NbAtExit = 0;
  int32_t _NbBeforeExit = 0;
  QORPEVMEM_ExitFunction _AtExit[MaxExitFunctions] = {};
  QORPEVMEM_ExitFunction _BeforeExit[MaxExitFunctions] = {};

  static QORZUL_LightSession _QORZUL_LightSession;
};

// Start and end of a test program's main function. QORPEVMEM_END keeps a code
// of 1 to 255 as the exit code and returns its argument.
QOR_API void QORPEVMEM_BEGIN();
QOR_API int QORPEVMEM_END(int code);

// Exit callbacks, run by the end of process: before-exit first, then at-exit,
// whose results choose the process exit code. At most 48 of each; from the
// 44th registration on a warning is printed, beyond 48 the function is
// ignored. _Remove empties every slot holding the function (slots are never
// reused).
QOR_API void QORPEVMEM_AtExit(QORPEVMEM_ExitFunction function);
QOR_API void QORPEVMEM_BeforeExit(QORPEVMEM_ExitFunction function);
QOR_API void QORPEVMEM_AtExit_Remove(QORPEVMEM_ExitFunction function);
QOR_API void QORPEVMEM_BeforeExit_Remove(QORPEVMEM_ExitFunction function);

#endif
