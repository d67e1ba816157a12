// Throws every error class from the shared library and catches it here, in
// a program built apart from it: the handlers must match across the boundary.
#include <QORMathematics/QORMathInNoMoreMemory.h>

#include <cstdio>

#include "../CatchMatrix.h"

int main() {
  int failures = 0;
  for (const qortest::CatchCase& c : qortest::CatchCases()) {
    unsigned got = qortest::CatchBits(c);
    std::printf("%s %u\n", c.name.c_str(), got);
    if (got != c.expected) ++failures;
  }
  // The not-null assertion raises from inside the library.
  try {
    QORZULnull();
  } catch (QORMathIntError::ThrowSmartPtr& e) {
    std::printf("QORZULnull %s\n", e->GetMsgId());
  }
  // The out-of-memory error, made and told apart through the exported names.
  try {
    QORZULThrowFunction(QORZULNoMoreMemoryError(64), nullptr, 0)->Throw("qor_shared_errors", 1);
  } catch (QORMathInError::ThrowSmartPtr& e) {
    std::printf("NoMoreMemory %s %d\n", e->GetMsgId(), QORZULIsANoMoreMemoryError(e.Get()) ? 1 : 0);
  }
  return failures;
}
