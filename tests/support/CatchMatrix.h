// The catch matrix of the error classes: which smart-pointer handlers catch
// each class. Shared by the in-process test and the program linked against
// the shared library.
#ifndef QOR_tests_support_CatchMatrix_h
#define QOR_tests_support_CatchMatrix_h

#include <QORMathematics/QORMathError.h>

#include <string>
#include <vector>

namespace qortest {

// Bits of the handlers that caught one throw.
enum Handler : unsigned {
  kOwn = 1,        // the class's own ThrowSmartPtr
  kInput = 2,      // QORInputError::ThrowSmartPtr
  kInternal = 4,   // QORInternalError::ThrowSmartPtr
  kError = 8,      // QORError::ThrowSmartPtr
};

struct CatchCase {
  std::string name;
  QORError* (*make)();
  unsigned (*own)(QORError* (*make)());  // 1 when caught by its own smart pointer
  unsigned expected;
};

template <class Ptr>
unsigned CaughtAs(QORError* (*make)(), unsigned bit) {
  try {
    QORZULThrowFunction(make(), nullptr, 0)->Throw("CatchMatrix", 1);
  } catch (Ptr& e) {
    return e.Get() ? bit : 0;
  } catch (...) {
    return 0;
  }
  return 0;
}

template <class E>
unsigned OwnCaught(QORError* (*make)()) {
  return CaughtAs<typename E::ThrowSmartPtr>(make, kOwn);
}

inline std::vector<CatchCase> CatchCases() {
  return {
      {"QORMathInputError", [] { return static_cast<QORError*>(new QORMathInputError(0x20001)); },
       &OwnCaught<QORMathInputError>, kOwn | kInput | kError},
      {"QORMathInError", [] { return static_cast<QORError*>(new QORMathInError("MathInIndexOutOfRange_ERR_107", "QORMathematics")); },
       &OwnCaught<QORMathInError>, kOwn | kInput | kError},
      {"QORMathInternalError", [] { return static_cast<QORError*>(new QORMathInternalError(0x20001)); },
       &OwnCaught<QORMathInternalError>, kOwn | kInternal | kError},
      {"QORMathIntError", [] { return static_cast<QORError*>(new QORMathIntError("MathIntNullPointer_ERR_100", "QORMathematics")); },
       &OwnCaught<QORMathIntError>, kOwn | kInternal | kError},
      // The kernel classes have no smart pointer of their own: the host's.
      {"QORZULInputError", [] { return static_cast<QORError*>(new QORZULInputError("MathInteruptedOperator_ERR_110", "QORMathematics")); },
       &OwnCaught<QORInputError>, kOwn | kInput | kError},
      {"QORZULInternalError", [] { return static_cast<QORError*>(new QORZULInternalError(7u)); },
       &OwnCaught<QORInternalError>, kOwn | kInternal | kError},
  };
}

// The handlers that catch the case, as bits.
inline unsigned CatchBits(const CatchCase& c) {
  return c.own(c.make) | CaughtAs<QORInputError::ThrowSmartPtr>(c.make, kInput) |
         CaughtAs<QORInternalError::ThrowSmartPtr>(c.make, kInternal) |
         CaughtAs<QORError::ThrowSmartPtr>(c.make, kError);
}

}  // namespace qortest

#endif
