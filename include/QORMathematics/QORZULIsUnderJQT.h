// Recognition of the product's test driver, the file names of the running
// test and the stricter check modes a test may ask for.
#ifndef QORMathematics_QORZULIsUnderJQT_h
#define QORMathematics_QORZULIsUnderJQT_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORUnicodeString;

class QOR_API QORZULIsUnderJQT {
 public:
  // bufLen 0: the driver control alone. Otherwise recognised with an output
  // prefix and not performance-only; buf receives the log name (and, with
  // withScenario, "/" and the scenario) cut to bufLen - 1 bytes and a NUL.
  static unsigned char IsUnderJQT(size_t bufLen, unsigned char withScenario, char* buf, size_t* len);
  static void InitIfNecessary();
  // Output prefix ("<out>/<log>.") of the running test under the driver, else null.
  static const char* GetOutput();
  static const char* GetInput();
  static const char* GetJQTName();
  // A run under the driver that must behave as if there were none.
  static unsigned char IsPerfOnly();
  static unsigned char GetFileComputed(const QORUnicodeString& name, QORUnicodeString& out);
  static unsigned char GetFileReferential(const QORUnicodeString& name, QORUnicodeString& out);
  static const char* GetFwName();
  static const char* GetWorkspaceLOG();
  static const char* GetWorkspaceLOGSave();
  static const char* GetQORMathJQTLOG();
  static int IsUnderActivate();
  static int IsUnderOLK();
  static int IsUnderXScale();
  static unsigned char IsUnder_QORCX_MEMORY_MAIN_FUNCTION();

  static unsigned char _IsUnderJQT;
  static unsigned char _IsPerfOnly;
  static char* _OutputName;
  static char* _InputName;
  static char* _JqtName;
  static int64_t _LgrInputName;
  static int64_t _LgrJqtName;
  static unsigned char __FwWorkspaceLOGInitialised;
  static unsigned char _WithFwWorkspaceLOG;
  static unsigned char _WithFwWorkspaceLOGSave;
  static char _FwWorkspaceLOG[512];
  static char _FwWorkspaceLOGSave[512];
  static char _QORMathJQTLOG[512];

 private:
  static void _LocalInitIfNecessary();
  static void _InitWorkspaceLOG();
  static void InitActivateIfNecessary();
  static void InitOLKIfNecessary();
  static void InitXScaleIfNecessary();
  friend struct QORZULIsUnderJQTRelease;
};

#endif
