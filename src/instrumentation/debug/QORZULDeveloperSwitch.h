// How every developer switch of the library is read: once, on first use,
// into a function-local static, and only behind the developer gate:
//
//   static const int trace = qor::debug::IntegerSwitch("QORZULemoryPoolTrace", 0);
//
// With the gate closed the default is kept and the environment is not read;
// an unset variable also keeps the default.
#ifndef QOR_instrumentation_debug_QORZULDeveloperSwitch_h
#define QOR_instrumentation_debug_QORZULDeveloperSwitch_h

#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORZULDebugAvailable.h"

namespace qor::debug {

struct SwitchReader {
  static int Integer(const char* name, int dflt) {
    if (!QORZULDebugAvailable() || !QORMathDebug::_stringGetEnv(name)) return dflt;
    return QORMathDebug::_integerGetEnv(name);
  }
  static double Double(const char* name, double dflt) {
    if (!QORZULDebugAvailable() || !QORMathDebug::_stringGetEnv(name)) return dflt;
    return QORMathDebug::_doubleGetEnv(name);
  }
  static const char* String(const char* name) {
    return QORZULDebugAvailable() ? QORMathDebug::_stringGetEnv(name) : nullptr;
  }
};

inline int IntegerSwitch(const char* name, int dflt) { return SwitchReader::Integer(name, dflt); }
inline double DoubleSwitch(const char* name, double dflt) { return SwitchReader::Double(name, dflt); }
// The value, or null when the gate is closed or the variable unset.
inline const char* StringSwitch(const char* name) { return SwitchReader::String(name); }

}  // namespace qor::debug

#endif
