// Debug references: who holds a reference on whom. Every (referenced,
// referencer) couple keeps its count, so that references still held at the
// end of the process can be listed with a maintainability score. Fed by the
// reference counting when "ZULDebugRefForQORAddRef" is on, and by the other
// libraries of the modeller. Developer aids.
#ifndef QORMathematics_QORZULDebugReference_h
#define QORMathematics_QORZULDebugReference_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULPooledNew.h"

class QOR_API QORZULDebugReference {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  // count and cumulated count 1, no links.
  QORZULDebugReference(void* referenced, void* referencer, int32_t number, int32_t event);
  QORZULDebugReference(const QORZULDebugReference&) = delete;
  // Copies every field.
  QORZULDebugReference& operator=(const QORZULDebugReference& o);
  // Zeroes the record.
  ~QORZULDebugReference();

  void* _Referenced;
  void* _Referencer;
  QORZULDebugReference* _Previous;
  QORZULDebugReference* _Next;
  int32_t _Count;      // references held now
  int32_t _Number;     // rank among the couples created
  int32_t _Event;      // event number at creation
  int32_t _Cumulated;  // references ever taken
};

// One more / one less reference of referencer on referenced.
QOR_EXTERN_C void CreateZULDebugReference(void* referenced, void* referencer);
QOR_EXTERN_C void DeleteZULDebugReference(void* referenced, void* referencer);
// The live couple, or null.
QOR_EXTERN_C QORZULDebugReference* FindZULDebugReference(void* referenced, void* referencer);
// The first live couple on referenced, or null.
QOR_EXTERN_C QORZULDebugReference* FindAnyZULDebugReference(void* referenced);
// At every error creation (1) and flush (0); with force, or traces on, dumps.
QOR_EXTERN_C void QORZULDebugReferenceErrorBreakPoint(void* unused, int force);
// A place for a breakpoint from which the targets below may be set.
QOR_EXTERN_C void QORZULDebugReferenceBreakPoint(void);

// The process-wide state. The targets are set from a debugger stopped in
// QORZULDebugReferenceBreakPoint: both stay exported for a stripped library.
struct QOR_API QORZULDebugReferenceState {
  QORZULDebugReference* live;  // head of the live list
  QORZULDebugReference* free;  // recycled couples
  int32_t couples;             // couples created
  int32_t events;              // create and delete requests
  int32_t peak;                // largest count of any couple
  int32_t total;               // largest cumulated count
  int32_t traces;
  int32_t finalReports;
  int32_t printOnce;           // set from a debugger: one traced print
  int32_t objectTarget;        // from "ZULDebugReferenceObjectTarget"
  void* referencedTarget;      // these four from a debugger
  int32_t eventTarget;
  int32_t countTarget;
  int32_t cumulatedTarget;
};
QOR_API extern QORZULDebugReferenceState QORZULDebugReferences;

#endif
