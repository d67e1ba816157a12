// Memory-garbage events and the memory tools' switches.
#ifndef QORMathematics_QORZULManageMemory_h
#define QORMathematics_QORZULManageMemory_h

#include "QORMathematics/QORBase.h"

class QOR_API QORZULManageMemory {
 public:
  // True unless "ReplayPurify" is defined (read once).
  static bool NoReplayPurify();
  // Multi-run mode of the memory tools: "qorzulmultirun" is defined (read once).
  static bool Withqorzulmultirun();
};

#endif
