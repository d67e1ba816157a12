// Memory-garbage events (the host's notice that a phase of the session ends,
// passed on to the client frameworks that declared a callback) and the
// memory tools' switches.
#ifndef QORMathematics_QORZULManageMemory_h
#define QORMathematics_QORZULManageMemory_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORPEVMEM.h"

class QORHashDico;

class QOR_API QORZULManageMemory {
 public:
  enum FwGarbage : int32_t {
    _AdvMath = 0,
    _GeoZUL = 1,
    _TessDisc = 2,
    _ZULG8 = 3,
    _TopoZUL = 4,
    _TechTools = 5,
  };
  using Callback = void (*)(QORZULEventGarbage);

  // The first callback declared for a framework stays; null empties its slot.
  static void DeclareMemoryGarbage(FwGarbage framework, Callback callback);
  // A memory-garbage event; nothing at all once the end of process is handled.
  static void MemoryGarbage(QORZULEventGarbage event);
  // True unless "ReplayPurify" is defined (read once).
  static bool NoReplayPurify();
  // "FmiLeaks" is defined (read once).
  static bool WithOmxMlkTracker();
  // "qorzulmultirun" is defined (read once).
  static bool Withqorzulmultirun();

  // Multi-run dictionary, made by the test support; null otherwise.
  static QORHashDico* _qorzulmultirun;
};

#endif
