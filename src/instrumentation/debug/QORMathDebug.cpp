/*
 * Reads environment variables as int, 32-bit integer, float, double or raw text, answering zero or
 * null for a variable that is not set. Names with one leading underscore read unconditionally;
 * those with two ask QORZULDebugAvailable first and give the same zero or null when it refuses.
 * The plain names only forward to the gated forms.
 */
#include "QORMathematics/QORMathDebug.h"

#include <climits>
#include <cstdlib>

#include "QORMathematics/QORZULDebugAvailable.h"
#include "platform/hostsys/QORGetEnv.h"

int QORMathDebug::_integerGetEnv(const char* name) {
  const char* v = QORGetEnv(name);
  return v ? std::atoi(v) : 0;
}

int32_t QORMathDebug::_longGetEnv(const char* name) {
  const char* v = QORGetEnv(name);
  if (!v) return 0;
  // A Windows long is 32 bits: clamp what a 64-bit atol gives.
  long x = std::atol(v);
  // Where long has 64 bits, "3000000000" gives 2147483647 and "-3000000000" gives -2147483648; a
  // bare cast would wrap instead.
  if (x > INT32_MAX) return INT32_MAX;
  if (x < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(x);
}

float QORMathDebug::_floatGetEnv(const char* name) {
  const char* v = QORGetEnv(name);
  return v ? static_cast<float>(std::atof(v)) : 0.0f;
}

double QORMathDebug::_doubleGetEnv(const char* name) {
  const char* v = QORGetEnv(name);
  return v ? std::atof(v) : 0.0;
}

const char* QORMathDebug::_stringGetEnv(const char* name) { return QORGetEnv(name); }

// A closed gate looks exactly like an unset variable, so a caller cannot tell the two apart from
// the result.
int QORMathDebug::__integerGetEnv(const char* name) { return QORZULDebugAvailable() ? _integerGetEnv(name) : 0; }
int32_t QORMathDebug::__longGetEnv(const char* name) { return QORZULDebugAvailable() ? _longGetEnv(name) : 0; }
float QORMathDebug::__floatGetEnv(const char* name) { return QORZULDebugAvailable() ? _floatGetEnv(name) : 0.0f; }
double QORMathDebug::__doubleGetEnv(const char* name) { return QORZULDebugAvailable() ? _doubleGetEnv(name) : 0.0; }
const char* QORMathDebug::__stringGetEnv(const char* name) {
  return QORZULDebugAvailable() ? _stringGetEnv(name) : nullptr;
}

int QORMathDebug::integerGetEnv(const char* name) { return __integerGetEnv(name); }
int32_t QORMathDebug::longGetEnv(const char* name) { return __longGetEnv(name); }
float QORMathDebug::floatGetEnv(const char* name) { return __floatGetEnv(name); }
double QORMathDebug::doubleGetEnv(const char* name) { return __doubleGetEnv(name); }
const char* QORMathDebug::stringGetEnv(const char* name) { return __stringGetEnv(name); }
