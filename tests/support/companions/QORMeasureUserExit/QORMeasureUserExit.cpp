// A measurement user exit: prints every event it is given.
#include <cstdio>

#include "QORMathematics/QORBase.h"

QOR_EXTERN_C void PrintEvents(int kind, const char* operation, const char* domain, void*) {
  std::printf("exit %d %s %s\n", kind, operation ? operation : "(null)", domain ? domain : "(null)");
  std::fflush(stdout);
}
