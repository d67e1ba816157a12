// Process-wide check levels shared by the tolerance object and its externals.
#ifndef QOR_primitives_QORToleranceSession_h
#define QOR_primitives_QORToleranceSession_h

class QORTolerance;

namespace qor::prim {

// The session check level L, read from the environment on first use.
int SessionCheckLevel();
// The level of an unowned tolerance: L, or -1 when L is 0.
int CheckLevelFromSession();

}  // namespace qor::prim

// Stores a tolerance's check level (the harness synchronisation does this on
// the const default tolerance).
void QORToleranceSetCheckLevel(const QORTolerance& t, int level);

#endif
