// The debug-services object, installed by the optional debug companion
// (entry "QORZulDebugMath_Init"), its static forwarders, the records of object
// creation and deletion, the floating-point control variable, and the typed
// environment getters behind the developer gate for the other libraries of
// the product. Inside this library switches are read with
// src/instrumentation/debug/QORZULDeveloperSwitch.h.
#ifndef QORMathematics_QORMathDebug_h
#define QORMathematics_QORMathDebug_h

#include <cstdint>

#include <cstddef>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

class QORTrace;
class QORMathStreamImpl;
class QORMathStreamDump;
class QORZULOutput;
struct QORPEVMEMStats;
struct ZULVersionDebug;

namespace qor::debug {
struct SwitchReader;
}

class QOR_API QORMathDebug {
 protected:
  // Dumps the records, then destroys them.
  virtual ~QORMathDebug();

 public:
  // The companion's operations, in slot order; the static forwarders carry
  // the same names without "Do".
  virtual QORTrace* DoTrace(const char* a, const char* b, short c, const char* d, int e) = 0;
  virtual int DoTraceIsActive(const char* name) = 0;
  virtual QORMathStreamDump* DoCreateQORMathStreamDump(QORMathStreamImpl* stream) = 0;
  virtual void DoQORPEVMEM_PrintStats(QORZULOutput& output) = 0;
  virtual void DoQORPEVMEM_GetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b,
                                    double& ratio) = 0;
  virtual int DomusteChangeExit(int code) = 0;
  virtual void DoHelp_QORCX_MEMORY(std::ostream& stream) = 0;
  virtual int DoZULVersionDebugNumber() = 0;
  virtual const ZULVersionDebug* DoZULVersionDebugAccess(int index) = 0;
  virtual short DoZUL_Versionning(const char* name) = 0;
  virtual short DoSet_ZUL_Versionning(const char* name, short value) = 0;
  virtual short DoReset_ZUL_Versionning(const char* name) = 0;
  virtual void DoReset_All_ZUL_Versionning() = 0;
  virtual void DoDumpFloatingPointControl(std::ostream& stream) = 0;
  virtual unsigned int DoSetFloatingPointControl() = 0;
  virtual void DoGetPerformanceData_IO(unsigned int& a, unsigned int& b, unsigned int& c, unsigned int& d,
                                       unsigned int& e, unsigned int& f) = 0;

  // The installed object, null until the companion installs one.
  static QORMathDebug* _Debug;
  static short IsAvailable();

  // Forwarders: 0 or null without an object (musteChangeExit: the code).
  static QORTrace* Trace(const char* a, const char* b, short c, const char* d, int e);
  static int TraceIsActive(const char* name);
  static QORMathStreamDump* CreateQORMathStreamDump(QORMathStreamImpl* stream);
  static void QORPEVMEM_PrintStats(QORZULOutput& output);
  static void QORPEVMEM_GetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b,
                                 double& ratio);
  static int musteChangeExit(int code);
  static void Help_QORCX_MEMORY(std::ostream& stream);
  static int ZULVersionDebugNumber();
  static const ZULVersionDebug* ZULVersionDebugAccess(int index);
  static short ZUL_Versionning(const char* name);
  static short Set_ZUL_Versionning(const char* name, short value);
  static short Activate_ZUL_Versionning(const char* name);
  static short Inactivate_ZUL_Versionning(const char* name);
  static short RestoreDefault_ZUL_Versionning(const char* name);
  static short Reset_ZUL_Versionning(const char* name);
  static void Reset_All_ZUL_Versionning();
  static void DumpFloatingPointControl(std::ostream& stream);
  static unsigned int SetFloatingPointControl();
  static void GetPerformanceData_IO(unsigned int& a, unsigned int& b, unsigned int& c, unsigned int& d,
                                    unsigned int& e, unsigned int& f);
  // Answered by the test-support object.
  static short Get_ZULVersionNumber(const char* name);
  static char* Get_ZULVersionString(short number);

  // Creation records (active only with "QORCX_NEW_DELETE" behind the gate).
  static int RecordCreation(void* object);
  static int RecordDeletion(void* object);
  static int RecordDump();

  // "QORZULFPControl" decoded: 0 with the developer gate closed.
  static unsigned int DecodeFloatingPointControlEnv();
  static unsigned int _FPControlMask();
  static unsigned int _FPControlValue();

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

 protected:
  QORMathDebug() = default;
  QORMathDebug(const QORMathDebug&) = default;
  QORMathDebug& operator=(const QORMathDebug&) = default;
  static void InitDebugOnly();
  static void _DecodeFloatingPointControlEnv();
  static void _DecodeFloatingPointControlEnv(const char* text, unsigned int& value, unsigned int& mask);
  int _RecordCreation(void* object);
  int _RecordDeletion(void* object);
  int _RecordDump();

  static const char* _pFPControlStr;
  static unsigned int __FPControlValue;
  static unsigned int __FPControlMask;

  QORRawCollPV _Records;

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
