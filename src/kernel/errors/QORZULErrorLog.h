// Process-wide log of thrown kernel errors, opened and closed by other
// libraries; while open, each throw stores a clone of its error here.
#ifndef QOR_kernel_errors_QORZULErrorLog_h
#define QOR_kernel_errors_QORZULErrorLog_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORError.h"

class QOR_API QORZULErrorLog {
 public:
  struct Entry;

  static void Open();
  static void Close();
  static QORZULErrorLog* Get() { return _Log; }

  // Pushes a new newest entry: a copy of the name ("?" for null) and a clone
  // of the error (null for none).
  void Log(const char* operation, QORError* error);
  const Entry* Newest() const { return _Newest; }

  virtual ~QORZULErrorLog();

 private:
  QORZULErrorLog() = default;
  Entry* _Newest = nullptr;
  static QORZULErrorLog* _Log;
};

struct QORZULErrorLog::Entry {
  char* operation;  // heap copy, or the shared "?"
  QORError* error;
  Entry* next;      // the older entry
};

#endif
