// A measured program linked against the shared library: a few nested
// operations of known counts and a pool with known bookings; its reports are
// written when the library unloads. Arguments: "flush" flushes once before
// the end, "leak" leaves two cells of the pool taken.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"

namespace {

void Busy(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  volatile double x = 1.0;
  while (std::chrono::steady_clock::now() < end) x = x * 1.0000001;
}

}  // namespace

int main(int argc, char** argv) {
  bool flush = false, leak = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "flush")) flush = true;
    if (!std::strcmp(argv[i], "leak")) leak = true;
  }
  for (int i = 0; i < 3; ++i) {
    QORPEVMeasureNode pad("Pad", QORPEVMeasureDomain_Feat, nullptr);
    QORPEVMeasure::StartPush(pad);
    Busy(3);
    QORPEVMeasureNode open("Open", QORPEVMeasureDomain_Command, nullptr);
    QORPEVMeasure::StartPush(open);
    Busy(2);
    QORPEVMeasure::EndPop(open);
    QORPEVMeasure::EndPop(pad);
  }
  // Never destroyed: the report at unload must still find it.
  static QORZULemoryPOOL* const pool = QORPEVMEM::CreatePOOL("ZTST").release();
  QORZULNewMetaBloc* cls = qorzulinit(32, 8, 10, "ZTestCell", pool);
  void* cells[5];
  for (void*& c : cells) c = qorzulnew(cls, 32);
  qorzuldel(cls, cells[0]);
  qorzuldel(cls, cells[1]);
  if (!leak)
    for (int i = 2; i < 5; ++i) qorzuldel(cls, cells[i]);
  if (flush) std::printf("flush=%d\n", QORPEVMeasure::FlushCurrentReporting());
  std::printf("main ends\n");
  std::fflush(stdout);
  return 0;
}
