// The base of the library's static objects: each counts itself among the
// live static objects and, with "QORStaticZULCallStack" defined, prints the
// call stack that made it.
#ifndef QORMathematics_QORStaticZUL_h
#define QORMathematics_QORStaticZUL_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORStaticZUL {
 public:
  // serial = the live count after counting this one.
  QORStaticZUL();
  // Copies the serial; the copy is one more live object (its destructor
  // counts down like any other).
  QORStaticZUL(const QORStaticZUL& o);
  QORStaticZUL& operator=(const QORStaticZUL&) = default;
  virtual ~QORStaticZUL();

  int32_t GetSerial() const { return _Serial; }
  static int32_t GetLiveCount();

 protected:
  int32_t _Serial;
};

// A 32-bit counter that fires the hook qorzulem on every change, so that a
// debugger can stop there; -654321 marks a counter not yet initialised.
class QOR_API QORStaticZULInt {
 public:
  static constexpr int32_t NotInitialised = -654321;

  constexpr QORStaticZULInt() : _Value(NotInitialised) {}
  QORStaticZULInt& operator=(const QORStaticZULInt& o) {
    _Value = o._Value;
    return *this;
  }

  // The hook fires only when the counter was not initialised yet.
  void Init(int32_t v);
  void Set(int32_t v);
  void Incr();
  void Decr();
  int32_t Get() const { return _Value; }

 private:
  int32_t _Value;
};

#endif
