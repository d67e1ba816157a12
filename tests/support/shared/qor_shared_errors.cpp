// Throws every error class from the shared library and catches it here, in
// a program built apart from it: the handlers must match across the boundary.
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
  return failures;
}
