// Process-wide log of thrown kernel errors, opened and closed on demand by
// other libraries; while it is open every kernel error thrown is copied into
// it with the name of the operation that threw it. Not locked: it belongs to
// the modelling thread.
#ifndef QORMathematics_QORZULErrorLog_h
#define QORMathematics_QORZULErrorLog_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORZULOutput;

// One logged throw.
struct QOR_API QORZULErrorLogged {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  char* operation;          // heap copy, or the shared "?"
  QORError* error;          // a clone, null when none was given
  QORZULErrorLogged* next;  // the older entry
};

class QOR_API QORZULErrorLog {
 public:
  typedef QORZULErrorLogged Entry;

  // Open makes an empty log when none is open; Close destroys it.
  static void Open();
  static void Close();
  static QORZULErrorLog* Get() { return _Log; }

  // Pushes a new newest entry: a copy of the name ("?" for null) and a clone
  // of the error (null for none).
  void Log(const char* operation, QORError* error);
  const Entry* Newest() const { return _Newest; }

  // Boxed report of every entry, newest first, on the test harness's stream
  // for the output; nothing without one.
  void Print(QORZULOutput& output) const;
  void Print(std::ostream& os) const;

  virtual ~QORZULErrorLog();

 private:
  QORZULErrorLog() = default;
  Entry* _Newest = nullptr;
  static QORZULErrorLog* _Log;
};

#endif
