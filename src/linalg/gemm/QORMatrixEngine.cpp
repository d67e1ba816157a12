// The matrix-product engine: creation, slot objects, per-thread work areas,
// menage and reactivation.
#include "linalg/gemm/QORMatrixEngine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "QORMathematics/QORMatrixMult.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "linalg/cpu/QORFloatMode.h"
#include "linalg/kernels/QORMatrixKernels.h"
#include "linalg/pool/QORPoolSystem.h"
#include "linalg/solve/QORLinearSetup.h"

// Maps a kernel slot to the copy kind MakeCopy builds for it: slot 1 gives 0, slot 4 gives 1, slot
// 7 gives 2. The other slots have no per-thread copy and give -1.
extern "C" const int QORMatrixCopyKind[64] = {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace qor::linalg::gemm {

// Stored with release order only after g_engine, g_plan and g_portable are set, so a thread that
// sees true with an acquire load also sees those.
std::atomic<bool> g_engineMade{false};
bool g_portable = false;
QORMatrixEngine* g_engine = nullptr;
QORMatrixPlan* g_plan = nullptr;

namespace {

void* AlignedAllocate(size_t size) {
  void* p = nullptr;
  // The pointer is used only on success, since a failed posix_memalign need not leave it null. The
  // memory is released with std::free.
  return posix_memalign(&p, 128, size) == 0 ? p : nullptr;
}

// Slots 0 and 30 run the portable products; word 0 is their accumulate flag.
void MultCKernel(QOR_MATRIX_KERNEL_ARGS) { QORMatrixMultC(A, B, C, mb, nb, kb, lda, ldb, ldc, &block->accumulate); }
void MultTransCKernel(QOR_MATRIX_KERNEL_ARGS) {
  QORMatrixMultTransC(A, B, C, mb, nb, kb, lda, ldb, ldc, &block->accumulate);
}

// Rounds up to a multiple of to, which must be a power of two for the mask to work: address 4097
// with 4096 gives 8192.
unsigned char* AlignUp(unsigned char* p, uintptr_t to) {
  return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + to - 1) & ~(to - 1));
}

// The four areas of the stretch that starts at s.
void PlaceAreas(unsigned char* s, double* areas[4]) {
  // The offsets leave room for the rounding. Area 1 starts at most 4095 bytes past s + 267280, so
  // at least 1048593 bytes remain before area 2.
  areas[0] = reinterpret_cast<double*>(AlignUp(s, 4096));
  areas[1] = reinterpret_cast<double*>(AlignUp(s + 267280, 4096));
  areas[2] = reinterpret_cast<double*>(AlignUp(s + 1319968, 16));
  areas[3] = reinterpret_cast<double*>(AlignUp(s + 3417136, 16));
  // Only the first eight doubles of area 2 are cleared; the rest of the stretch keeps whatever the
  // allocator returned.
  std::memset(areas[2], 0, 8 * sizeof(double));
}

// A thread's or a work set's object of copy kind 0, 1 or 2; null without memory.
QORMatrixKernelPatch* MakeCopy(int kind) {
  // Reads the shared flag, so the engine's constructor has to set it before it makes the thread
  // areas.
  const bool amd = ReadShared(QORLinearIsAmd) != 0;
  switch (kind) {
    case 0: return amd ? static_cast<QORMatrixKernelPatch*>(new (std::nothrow) QORMatrixPatchSlot1Amd)
                       : new (std::nothrow) QORMatrixPatchSlot1;
    case 1: return new (std::nothrow) QORMatrixPatchSlot4;
    default: return new (std::nothrow) QORMatrixPatchSlot7(amd);
  }
}

std::mutex& WorkSetLock() {
  static std::mutex m;
  return m;
}
QORMatrixWorkSet* g_spareSets = nullptr;  // under WorkSetLock

// Also frees a set that TakeWorkSet could not finish, so copies not made yet must be null, for
// which delete does nothing.
void FreeWorkSet(QORMatrixWorkSet* set) {
  for (QORMatrixKernelPatch*& c : set->block.copies) delete c, c = nullptr;
  std::free(set->stretch);
  delete set;
}

}  // namespace

// A replacement must return memory that std::free accepts, or null on failure, because every area
// obtained here is released that way.
void* (*g_allocate)(size_t) = &AlignedAllocate;

// Reuses a spare set when there is one, with its areas and kernel choices as the last user left
// them. Otherwise it builds a new set outside the lock, so that other threads need not wait for
// the allocation. Null means no memory; a set obtained here goes back through GiveWorkSet.
QORMatrixWorkSet* TakeWorkSet() {
  {
    std::lock_guard<std::mutex> hold(WorkSetLock());
    if (QORMatrixWorkSet* set = g_spareSets) {
      g_spareSets = set->next;
      return set;
    }
  }
  auto* set = new (std::nothrow) QORMatrixWorkSet;
  if (set == nullptr) return nullptr;
  set->stretch = static_cast<unsigned char*>(g_allocate(size_t(kMatrixAreaStretch)));
  bool made = set->stretch != nullptr;
  if (made) PlaceAreas(set->stretch, set->block.area);
  // Stops at the first copy that cannot be made; the partial set is then freed as a whole.
  for (int kind = 0; made && kind < 3; ++kind) made = (set->block.copies[kind] = MakeCopy(kind)) != nullptr;
  if (!made) {
    FreeWorkSet(set);
    return nullptr;
  }
  return set;
}

// Puts the set at the head of the list, so the set given back last is taken first. The caller must
// not use it afterwards.
void GiveWorkSet(QORMatrixWorkSet* set) {
  std::lock_guard<std::mutex> hold(WorkSetLock());
  set->next = g_spareSets;
  g_spareSets = set;
}

// Detaches the whole list under the lock and frees it after the lock is released. Sets still in
// use are not on the list and stay valid.
void FreeSpareWorkSets() {
  QORMatrixWorkSet* list = nullptr;
  {
    std::lock_guard<std::mutex> hold(WorkSetLock());
    list = g_spareSets;
    g_spareSets = nullptr;
  }
  while (list != nullptr) {
    QORMatrixWorkSet* next = list->next;
    FreeWorkSet(list);
    list = next;
  }
}

}  // namespace qor::linalg::gemm

using namespace qor::linalg::gemm;
using qor::linalg::KeepShared;
using qor::linalg::ReadShared;

// The window arguments are accepted but not stored here.
QORMatrixKernelPatch::QORMatrixKernelPatch(QORMatrixKernelFunction fn, int64_t, int64_t) : code(fn) {}

// A slot with a fixed kernel has nothing to adapt; the derived classes override this.
void QORMatrixKernelPatch::Patch(int64_t, int64_t, double*, int64_t) {}

QORMatrixAccumulatePatch::QORMatrixAccumulatePatch(QORMatrixKernelFunction loadForm, QORMatrixKernelFunction clearForm,
                                                   int64_t windowStart, int64_t windowLength, bool keepsDepth)
    : QORMatrixKernelPatch(loadForm, windowStart, windowLength), forms_{clearForm, loadForm}, keepsDepth_(keepsDepth) {}

// Selects the kernel form for the next product. Any nonzero accumulate counts as 1, so 5 after 1
// changes nothing, while 0 after 1 switches to the clear form and adds one to rewrites.
void QORMatrixAccumulatePatch::Patch(int64_t kb, int64_t accumulate, double*, int64_t) {
  const int64_t key = accumulate != 0 ? 1 : 0;
  if (key != lastAccumulate) {
    code = forms_[key];
    ++rewrites;
    lastAccumulate = key;
  }
  if (keepsDepth_) lastDepth = int32_t(kb);
}

QORMatrixPatchSlot4::QORMatrixPatchSlot4()
    : QORMatrixAccumulatePatch(&QORMatrixKernel4, &QORMatrixKernel4Clear, 0, 0, true) {}

QORMatrixPatchSlot7::QORMatrixPatchSlot7(bool amd)
    : QORMatrixAccumulatePatch(QORMatrixKernel7Form(amd, 1), QORMatrixKernel7Form(amd, 0), 0, 0, false) {}

QORMatrixPatchSlot1::QORMatrixPatchSlot1() : QORMatrixPatchSlot1(false) {}

QORMatrixPatchSlot1::QORMatrixPatchSlot1(bool amd)
    : QORMatrixKernelPatch(QORMatrixKernel1Form(amd, 1, 1, 1), 0, 0), amd_(amd), avx_(PairRoadAvx()) {
  // The base was given the non-AVX form; this replaces it before the first run.
  if (avx_) code = PairBlockAvxForm(amd, 1);
  // Equals the depth that Patch computes for a kb of 127 or 128, since (128 - 1) / 2 truncates to
  // 63.
  lastDepth = 63;
}

QORMatrixPatchSlot1Amd::QORMatrixPatchSlot1Amd() : QORMatrixPatchSlot1(true) {}

// Chooses the kernel by accumulate flag and by the 16-byte alignment of C. Bit 3 of the address
// tells whether C lies 8 bytes off a boundary, and an odd ldc flips that for the address ldc
// doubles further on. With C off the boundary and ldc 5, even is 1 and odd is 0.
void QORMatrixPatchSlot1::Patch(int64_t kb, int64_t accumulate, double* C, int64_t ldc) {
  const int32_t depth = int32_t((kb - 1) / 2);
  const int32_t even = (reinterpret_cast<uintptr_t>(C) & 8) != 0 ? 1 : 0;
  const int32_t odd = int32_t(ldc & 1) ^ even;
  const int64_t acc = accumulate != 0 ? 1 : 0;
  // The depth is only recorded; it does not take part in the choice of kernel.
  if (depth != lastDepth) lastDepth = depth;
  if (even != key2 || odd != key3 || acc != lastAccumulate) {
    key2 = even;
    key3 = odd;
    lastAccumulate = acc;
    // The AVX form depends on the accumulate flag alone, the other on both alignments too.
    code = avx_ ? PairBlockAvxForm(amd_, int(acc)) : QORMatrixKernel1Form(amd_, int(acc), even, odd);
    ++rewrites;
  }
}

// Order matters here: the processor flags come first, since the kernel choice and MakeCopy depend
// on them, then the pool, the floating-point mode, the slots and the thread areas. Missing memory
// shows in three ways: a null pool, a thrown bad_alloc, or areasPresent at 0. QORMatrixInitEngine
// handles all three.
QORMatrixEngine::QORMatrixEngine() {
  areasPresent = 1;
  const int probed = QORInitIsAmd();
  if (probed == 0) QORInitIsSSE3();
  // A forced slot makes the engine choose the non-AMD kernels whatever the processor is.
  const int amd = g_forcedSlot >= 0 ? 0 : probed;
  KeepShared(QORLinearIsAmd, amd);
  pool = qor::linalg::pool::TryGetPool();
  if (pool == nullptr) return;  // out of memory: the creation reports failure
  threadCount = int(QORMathPoolThread::_MaxThreads);
  if (threadCount < 1) threadCount = 1;
  // Unmasking traps ends the host process on Linux: only in the test mode.
  qor::linalg::GuardedRadarOn(qor::linalg::FPExceptionsTestMode());
  // Copied after the mode switch, because RadarOn is what computes the distance from the cache
  // size.
  KeepShared(QORLinearPrefetch, __atomic_load_n(&QORPrefetchDistance, __ATOMIC_RELAXED));
  try {
    slots[0] = new QORMatrixKernelPatch(&MultCKernel, 0, 0);
    slots[1] = amd ? static_cast<QORMatrixKernelPatch*>(new QORMatrixPatchSlot1Amd) : new QORMatrixPatchSlot1;
    slots[3] = new QORMatrixKernelPatch(&QORMatrixKernel3, 0, 0);
    slots[4] = new QORMatrixPatchSlot4;
    slots[6] = new QORMatrixKernelWindow(&QORMatrixKernel6, 0, 0);
    slots[7] = new QORMatrixPatchSlot7(amd);
    slots[8] = new QORMatrixKernelWindow(&QORMatrixKernel8, 0, 0);
    slots[30] = new QORMatrixKernelPatch(&MultTransCKernel, 0, 0);
  } catch (const std::bad_alloc&) {
    // A half-made engine would not be destroyed: free the objects made so far.
    for (QORMatrixKernelPatch*& s : slots) delete s, s = nullptr;
    // Reaches QORMatrixInitEngine, which turns it into a return of -1.
    throw;
  }
  if (!MakeThreadAreas()) areasPresent = 0;
}

QORMatrixEngine::~QORMatrixEngine() {
  FreeThreadAreas();
  for (QORMatrixKernelPatch*& s : slots) delete s, s = nullptr;
}

// Allocates one stretch per thread in a single block. With one thread the engine's own areas are
// used and records stays null; with more, each thread gets a record with its areas and kernel
// copies. On failure everything made so far is freed and false is returned.
bool QORMatrixEngine::MakeThreadAreas() {
  const int64_t T = threadCount;
  block = static_cast<unsigned char*>(g_allocate(size_t(T * kMatrixAreaStretch)));
  if (block == nullptr) return false;
  if (T == 1) {
    PlaceAreas(block, areas);
    return true;
  }
  records = static_cast<QORMatrixThreadBlock*>(g_allocate(size_t(T) * sizeof(QORMatrixThreadBlock)));
  if (records == nullptr) {
    FreeThreadAreas();
    return false;
  }
  for (int64_t t = 0; t < T; ++t) {
    // The allocator does not clear memory. All records are zeroed before the first copy is made,
    // so that FreeThreadAreas finds null for the copies a failure leaves unmade.
    std::memset(static_cast<void*>(&records[t]), 0, sizeof(QORMatrixThreadBlock));
    PlaceAreas(block + t * kMatrixAreaStretch, records[t].area);
  }
  // Each thread has its own objects of the adaptable slots: no thread ever
  // swaps a kernel that another one is about to run.
  for (int64_t t = 0; t < T; ++t)
    for (int kind = 0; kind < 3; ++kind)
      if ((records[t].copies[kind] = MakeCopy(kind)) == nullptr) {
        FreeThreadAreas();
        return false;
      }
  return true;
}

// Returns a buffer of at least the given number of doubles. A request for 500 after 1000 gets the
// same buffer; one for 2000 frees it, so older pointers become invalid and the contents are lost.
// On failure the result is null and the capacity 0, so the next call tries again.
double* QORMatrixEngine::SharedA(int64_t doubles) {
  if (doubles <= sharedACapacity) return sharedA;
  std::free(sharedA);
  sharedA = static_cast<double*>(g_allocate(size_t(doubles) * sizeof(double)));
  sharedACapacity = sharedA != nullptr ? doubles : 0;
  return sharedA;
}

// Resets each pointer after freeing it, so a second call does nothing. The copies are deleted
// before the records that hold them, and threadCount must still be the value the records were made
// with.
void QORMatrixEngine::FreeThreadAreas() {
  std::free(sharedA);
  sharedA = nullptr;
  sharedACapacity = 0;
  if (records != nullptr) {
    for (int64_t t = 0; t < threadCount; ++t)
      for (QORMatrixKernelPatch*& c : records[t].copies) delete c, c = nullptr;
    std::free(records);
    records = nullptr;
  }
  std::free(block);
  block = nullptr;
  for (double*& a : areas) a = nullptr;
}

// Gives back the memory and the floating-point mode but keeps the engine and its slot objects, so
// that Reactivate only has to remake the areas.
void QORMatrixEngine::Menage() {
  qor::linalg::GuardedRadarOff();
  FreeThreadAreas();
  areasPresent = 0;
}

// Restores the mode and the prefetch distance even when the areas are still there. On false
// areasPresent stays 0, so a later call tries again.
bool QORMatrixEngine::Reactivate() {
  qor::linalg::GuardedRadarOn(qor::linalg::FPExceptionsTestMode());
  KeepShared(QORLinearPrefetch, __atomic_load_n(&QORPrefetchDistance, __ATOMIC_RELAXED));
  if (areasPresent != 0) return true;
  if (!MakeThreadAreas()) return false;
  areasPresent = 1;
  return true;
}

// Creation is serialised, so two first products never build two engines.
extern "C" int QORMatrixInitEngine(void) {
  // The usual case returns without the lock. The flag is tested again under it, since another
  // thread may have finished the creation in between.
  if (g_engineMade.load(std::memory_order_acquire)) return 0;
  auto lock = LockEngine();
  if (g_engineMade.load(std::memory_order_relaxed)) return 0;
  // In portable mode no engine is built: g_engine stays null and the call still counts as a
  // success.
  if (!QORZULManageMemory::NoReplayPurify()) {
    g_portable = true;
    // Marks the portable mode; never dereferenced.
    g_plan = reinterpret_cast<QORMatrixPlan*>(uintptr_t(1));
    g_engineMade.store(true, std::memory_order_release);
    return 0;
  }
  // A failed creation leaves nothing behind: the product runs on the portable
  // road and the next one tries again.
  QORMatrixEngine* engine = nullptr;
  // Both pointers start null so that the handler can delete the engine whether its own constructor
  // threw or the plan's allocation did.
  QORMatrixPlan* plan = nullptr;
  try {
    engine = new QORMatrixEngine;
    if (engine->pool == nullptr || engine->areasPresent == 0) {
      delete engine;
      return -1;
    }
    plan = new QORMatrixPlan;
  } catch (const std::bad_alloc&) {
    delete engine;
    return -1;
  }
  // The plan is completed before either global is set, and the flag comes last.
  plan->engine = engine;
  plan->pool = engine->pool;
  g_engine = engine;
  g_plan = plan;
  KeepShared(QORLinearMaxThreads, engine->threadCount);
  g_engineMade.store(true, std::memory_order_release);
  return 0;
}

QOR_EXTERN_C int QORMatrixMenage(void) {
  auto lock = LockEngine();
  // In portable mode g_plan is only a marker, so the work goes through g_engine. The spare work
  // sets are freed in either mode.
  if (g_plan != nullptr && !g_portable && g_engine != nullptr) g_engine->Menage();
  FreeSpareWorkSets();
  return 0;
}

QOR_EXTERN_C void QORMatrixReactivate(void) {
  auto lock = LockEngine();
  // Does nothing before the engine exists or in portable mode.
  if (g_plan != nullptr && !g_portable && g_engine != nullptr) g_engine->Reactivate();
}
