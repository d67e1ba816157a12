// Uses the host layer from a program linked against the shared library, as
// an outside caller does: late binding must look beside the library, and
// stack frames inside the library must be named, hidden functions included.
#include <cstdio>

#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORStackTrace.h"
#include "QORMathematics/QORZULDynamic.h"

namespace {

int PrintTraceOnce(int a, int b) {
  static bool printed = false;
  if (!printed) {
    printed = true;
    QORStackTrace t;
    int depth = t.GetTrace();
    char buf[1024];
    for (int i = 0; i < depth; ++i)
      if (t.Read(i, buf, sizeof buf) >= 0) std::printf("frame %s\n", buf);
  }
  return a - b;
}

}  // namespace

int main() {
  void* answer = QORZULDynamicFunction("QORTestCompanion", "QORTestCompanion_Answer");
  std::printf("companion %d\n", answer ? reinterpret_cast<int (*)()>(answer)() : -1);
  QORRawCollint l;
  for (int v : {3, 1, 2}) l.Append(v);
  l.QuickSort(PrintTraceOnce);  // the trace is taken inside the library's sort
  return 0;
}
