// Typed environment getters behind the developer gate, for the other
// libraries of the product. Inside this library switches are read with
// src/instrumentation/debug/QORZULDeveloperSwitch.h.
#ifndef QORMathematics_QORMathDebug_h
#define QORMathematics_QORMathDebug_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

namespace qor::debug {
struct SwitchReader;
}

class QOR_API QORMathDebug {
 public:
  // Gate closed: 0 (null for text) without reading the environment.
  static int __integerGetEnv(const char* name);
  static int32_t __longGetEnv(const char* name);
  static float __floatGetEnv(const char* name);
  static double __doubleGetEnv(const char* name);
  static const char* __stringGetEnv(const char* name);
  static int integerGetEnv(const char* name);
  static int32_t longGetEnv(const char* name);
  static float floatGetEnv(const char* name);
  static double doubleGetEnv(const char* name);
  static const char* stringGetEnv(const char* name);

 private:
  friend struct qor::debug::SwitchReader;
  // Ungated: an unset variable gives 0 (null for text); a value is converted
  // like atoi/atol/atof (blanks skipped, longest prefix, no number gives 0).
  static int _integerGetEnv(const char* name);
  static int32_t _longGetEnv(const char* name);
  static float _floatGetEnv(const char* name);
  static double _doubleGetEnv(const char* name);
  static const char* _stringGetEnv(const char* name);
};

#endif
