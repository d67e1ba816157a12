// The demo: loads the library and shows what it sees of this process.
#include <QORMathematics/QORMathematics.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

int main() {
  std::printf("QORMathematics %s\n", QORMathematicsVersion());
  std::printf("hardware threads: %u\n", std::thread::hardware_concurrency());
  static const char* const kVars[] = {"QORDevelopmentStage", "QORCX_MEMORY", "OMP_NUM_THREADS",
                                      "QORPEVMeasure", "QORMathDebug"};
  std::printf("environment:\n");
  for (const char* v : kVars) {
    const char* value = std::getenv(v);
    std::printf("  %-22s %s\n", v, value ? value : "(unset)");
  }
  return 0;
}
