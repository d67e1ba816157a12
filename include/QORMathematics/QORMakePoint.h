// Identity of a measured run (machine and program, a run key and its local
// time) and the host's monitoring points.
#ifndef QORMathematics_QORMakePoint_h
#define QORMathematics_QORMakePoint_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORTime.h"
#include "QORMathematics/QORUnicodeString.h"

// What a monitoring point watches; the host decides what it does with it.
enum QORMonitoredObjectType : int32_t { QORMonitoredObject_Unknown = 0 };

class QOR_API QORMakePoint {
 public:
  // The computer and level text, and the program name; built once.
  static void GetComputerAndMain(QORUnicodeString& computer, QORUnicodeString& main);
  // The run key (all 72 bytes are written) and the local time of the run;
  // the same for every caller of the process.
  static void GetPrimayKEY(char key[72], QORTime& time);
  static int32_t Start(void* object, const char* name, QORMonitoredObjectType type);
  static int32_t Stop(void* object, const char* name, QORMonitoredObjectType type);
};

#endif
