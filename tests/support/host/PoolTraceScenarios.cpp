#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"

// Cells of a class named by the first argument: three taken, the first given
// back before the third; the others are left for the final dump.
QOR_HOST_SCENARIO(pool_trace) {
  const char* name = args.empty() ? "QORTraceProbe" : args[0].c_str();
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 5, name, qorzulPoolTEMP);
  void* a = qorzulnew(cls, 24);
  void* b = qorzulnew(cls, 24);
  qorzuldel(cls, a);
  void* c = qorzulnew(cls, 24);
  std::printf("cells %p %p %p\n", a, b, c);
  std::fflush(stdout);
  return 0;
}
