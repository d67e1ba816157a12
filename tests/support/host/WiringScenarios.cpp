// Scenarios for the calls between the kernel's parts and the instrumentation:
// final exits from the program's own exit handlers, the end notice, the
// hooks and events seen from a caller.
#include <cstdio>
#include <cstdlib>

#include "HostScenario.h"
#include "platform/hostsys/QORSysProcess.h"

namespace {
void LaterHandlerAsksExit() {
  std::printf("program handler\n");  // stays buffered until the final exit
  QORExit(9);
}
void EarlierHandler() { std::printf("earlier handler\n"); }
}  // namespace

// The program registers its own exit handlers after load, returns normally,
// and the last-registered one asks QORExit(9): the process ends with 9, its
// output kept, and no exit handler runs a second time or after it.
QOR_HOST_SCENARIO(exit_from_program_handler) {
  std::atexit(EarlierHandler);
  std::atexit(LaterHandlerAsksExit);
  std::printf("main done\n");
  return 0;
}

#include <cstring>

#include "QORMathematics/QORCallCount.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULDynamic.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemory.h"
#include "instrumentation/debug/QORZULDebugHooksState.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {
int NewHookCount() { return qor::hooks::ThreadCount(reinterpret_cast<const void*>(&qorcxnew)); }
}  // namespace

// Pools disabled in a call-count mode: a raw and a pooled booking each go
// through the relay (one call number each); a booking the C heap refuses
// fires qorcxnew once and raises the out-of-memory error.
QOR_HOST_SCENARIO(wiring_pools_disabled_bookings) {
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 2, "WiringCell", qorzulPoolTEMP);
  const int calls = QORCallCount::__QORCallCount_Count.load();
  void* raw = QORZULemBook(100, 'x');
  void* cell = qorzulnew(cls, 24);
  std::printf("relayed %d\n", QORCallCount::__QORCallCount_Count.load() - calls);
  qorzuldel(cls, cell);
  QORZULemClear(raw, 'x');
  const int hooks = NewHookCount();
  bool raised = false;
  try {
    QORZULemBook(size_t(1) << 46, 'x');
  } catch (const QORError::ThrowSmartPtr& e) {
    raised = QORZULIsANoMoreMemoryError(e.Get());
  }
  std::printf("failed booking: hook %d, raised %d\n", NewHookCount() - hooks, raised ? 1 : 0);
  return 0;
}

// The memory companion, reached through its late-bound record, set the mode
// bits and the block strategy: every cell of a block pool is told to the
// test-support object, and the end of the test program is notified.
QOR_HOST_SCENARIO(wiring_test_support_notices) {
  std::printf("memory companion %s\n", QORZULDynamic::QORCX_MEMORY._Address ? "bound" : "unbound");
  QORZULNewMetaBloc* cls = qorzulinit(40, 8, 4, "WiringNoticed", qorzulPoolGEOM);
  void* a = qorzulnew(cls, 40);
  void* b = qorzulnew(cls, 40);
  qorzuldel(cls, a);
  qorzuldel(cls, b);
  std::fflush(stdout);
  const int code = QORPEVMEM_END(5);
  std::printf("end %d\n", code);
  return 0;
}

#include <memory>
#include <vector>

#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORPEVMeasureValue.h"

// A pool of its own: its first cell takes a chunk, the release of that cell
// gives the chunk back, a bulk release ends the pool's chunks; each step is a
// one-shot event of the measurement (traced).
QOR_HOST_SCENARIO(wiring_page_events) {
  std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("WIRE");
  QORZULNewMetaBloc* cls = qorzulinit(64, 8, 2, "WiringPage", pool.get());
  std::printf("-- first cell\n");
  void* cell = qorzulnew(cls, 64);
  std::printf("-- its release\n");
  qorzuldel(cls, cell);
  std::printf("-- bulk release\n");
  qorzulnew(cls, 64);
  QORPEVMEM::DeleteAllObjects(pool.get());
  std::printf("-- done\n");
  return 0;
}

// Above the measurement's working-set cap no chunk is taken: the booking
// raises the out-of-memory error.
QOR_HOST_SCENARIO(wiring_working_set_cap) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m) return 2;
  const int64_t start = QORPEVGetCurrentWorkingSet();
  m->_WorkingSetCap = (uint64_t)start + (uint64_t(48) << 20);
  std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("WCAP");
  QORZULNewMetaBloc* cls = qorzulinit(4000, 8, 2, "WiringCap", pool.get());
  std::vector<void*> cells;
  bool raised = false;
  try {
    for (int i = 0; i < 100000; ++i) {  // 400 MB at most
      void* c = qorzulnew(cls, 4000);
      std::memset(c, 1, 4000);
      cells.push_back(c);
    }
  } catch (const QORError::ThrowSmartPtr& e) {
    raised = QORZULIsANoMoreMemoryError(e.Get());
  }
  const bool beyond = QORPEVGetCurrentWorkingSet() > (int64_t)m->_WorkingSetCap;
  std::printf("raised %d, beyond the cap %d, within 10 chunks %d\n", raised ? 1 : 0, beyond ? 1 : 0,
              (int)(cells.size() * 4096 / (8 << 20)) <= 10 ? 1 : 0);
  for (void* c : cells) qorzuldel(cls, c);
  return 0;
}

#include "QORMathematics/QORMathDebug.h"

// The pools' statistics through their three entry points, with outputs that
// start non-zero.
QOR_HOST_SCENARIO(wiring_pool_stats) {
  for (int form = 0; form < 3; ++form) {
    unsigned int count = 99;
    QORPEVMEMStats* stats = reinterpret_cast<QORPEVMEMStats*>(&count);
    size_t a = 99, b = 99;
    double ratio = 9.0;
    if (form == 0) QORPEVMEM::GetStats(count, stats, a, b, ratio);
    if (form == 1) QORPEVMEMGetStats(count, stats, a, b, ratio);
    if (form == 2) QORMathDebug::QORPEVMEM_GetStats(count, stats, a, b, ratio);
    std::printf("stats %u %d %zu %zu %g\n", count, stats ? 1 : 0, a, b, ratio);
  }
  // The output object is only handed through.
  static int opaque = 0;
  QORZULOutput* output = reinterpret_cast<QORZULOutput*>(&opaque);
  QORPEVMEM::PrintStats(*output);
  QORPEVMEMPrintStats(*output);
  std::printf("printed\n");
  return 0;
}

#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORZULManageMemory.h"

namespace {
void G8(QORZULEventGarbage e) { std::printf("ZULG8 callback %d\n", (int)e); }
}  // namespace

// Each memory-garbage event after a marker line; the product's end callback
// declared, a multi-run dictionary made, one history record held.
QOR_HOST_SCENARIO(wiring_garbage_events) {
  QORZULManageMemory::DeclareMemoryGarbage(QORZULManageMemory::_ZULG8, &G8);
  QORZULManageMemory::_qorzulmultirun = new QORHashDico(8);
  QORDUFHistory::Key key;
  QORDUFHistory::Key::FindOrCreate(nullptr, 32, 7, key);
  for (int e : {4, 0, 2, 3, 3, 1, 4}) {
    std::printf("== event %d\n", e);
    std::fflush(stdout);
    QORZULManageMemory::MemoryGarbage(static_cast<QORZULEventGarbage>(e));
    std::printf("history records %d\n", QORDUFHistory::Management::GetRecordCount());
    std::fflush(stdout);
  }
  std::printf("== done\n");
  return 0;
}
