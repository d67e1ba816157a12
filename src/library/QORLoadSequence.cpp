// Runs every subsystem's load-time initialiser in the order the system
// depends on, so that nothing relies on the link order of static initialisers.
// A subsystem adds its step to the table below, at its place in that order.
#include "library/QORLoadSequence.h"

#include <cstddef>

#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "instrumentation/debug/QORZULDebugHooksState.h"
#include "instrumentation/debug/QORZULDebugReference.h"
#include "instrumentation/hooks/QORKernelHooksFill.h"
#include "instrumentation/measure/QORPEVMeasureLoad.h"
#include "instrumentation/testsupport/QORTestSupportLoad.h"
#include "kernel/errors/QORZULErrorRecord.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/hooks/QORLoadState.h"
#include "kernel/memory/QORZULExitCallbacks.h"
#include "kernel/memory/QORZULPoolTrace.h"
#include "kernel/memory/QORZULemoryLoad.h"
#include "kernel/objects/QORZULItfRegistration.h"
#include "kernel/parallel/QORZULMultithreadLoad.h"
#include "kernel/parallel/QORZULParallelComputingLoad.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/hostsys/QORSysProcess.h"
#include "primitives/QORPrimitivesLoad.h"
#include "sets/obb/QOROBBSwitches.h"

namespace qor::load {

// Steps that reach private start-up members of the kernel.
struct KernelSteps {
  static void InitMemorySession() { QORZULemoryPOOL_Session::InitializeMemoryManagement(); }
  static void ReleaseMemorySession() { QORZULemoryPOOL_Session::Release(); }
};

namespace {

void NoInit() {}

// Instrumentation fills the table; the session tolerances' debug pass lies
// above it, in primitives.
void FillKernelHooks() {
  qor::instrumentation::FillKernelHooks();
  qor::kernel::g_upward.toleranceDebug = &QORToleranceDebug;
}

constexpr Step kSteps[] = {
    // Instrumentation's answers to the kernel's upward hooks, before anything
    // can call one.
    {"kernel hooks", &FillKernelHooks, nullptr},
    // Instrumentation: report strings, lists, time stamp, "QORMathStream",
    // the load hook. The test driver's names are released last.
    {"debug hooks", &qor::hooks::LoadStep, &qor::testsupport::ReleaseDriverNames},

    // Kernel.
    {"thread records", &zul::BuildThreadRecords, &zul::DestroyThreadRecords},
    // What raising the out-of-memory error needs, made while memory is there.
    {"error records", &qor::errors::LoadStep, nullptr},
    // Its final dump lists the traced cells never released, after the pools went.
    {"allocation tracker", &qor::memory::LoadAllocationTracker, &qor::memory::UnloadAllocationTracker},
    {"light session", &qor::kernel::BuildLightSession, nullptr},
    {"memory session release", &NoInit, &KernelSteps::ReleaseMemorySession},
    {"memory session", &KernelSteps::InitMemorySession, nullptr},
    // Pools size their per-thread records by it.
    {"thread maximum", &zul::SetThreadMaximum, nullptr},
    // The cell class of classes, then the pools "D666", "GEOM", "PERM",
    // "TEMP", "TOPO", "G7XP".
    {"memory pools", &qor::memory::LoadPools, &qor::memory::UnloadPools},
    // The product's end node of the memory-garbage events, released after the
    // end of process and before the pools.
    {"memory garbage nodes", &NoInit, &qor::instrumentation::ClearGarbageNodes},
    {"parallel policy mutex", &qor::kernel::BuildParallelPolicyMutex, &qor::kernel::DestroyParallelPolicyMutex},
    // The scheduler is made by the first parallel run; its threads are
    // joined before the pools and thread records go.
    {"task runner scheduler", &NoInit, &zul::multithread::ReleaseScheduler},
    // The generic interfaces' meta classes, then the host module over the
    // registration table "kobom".
    {"generic interface meta classes", &qor::kernel::BuildGenericInterfaceMetaClasses, nullptr},
    {"object model module", &qor::kernel::BuildObjectModelModule, nullptr},

    // Instrumentation: the debug references' final report at unload, when
    // the end of process did not run it.
    {"debug references", &NoInit, &qor::debug::DebugReferencesAtUnload},
    // Instrumentation: the end of process runs first at unload, before the
    // kernel's own teardown.
    {"measurement", &qor::measure::LoadStep, &qor::measure::DestroyObject},
    {"end of process", &NoInit, &QORPEVMeasure::EndOfProcess},

    // Primitives, sets, similarity.
    {"primitives", &qor::prim::LoadStep, nullptr},
    {"sets", &qor::sets::LoadStep, nullptr},

    // Platform: its fini runs first at unload, so that a final exit asked
    // from there on ends the process without running exit handlers again.
    // Its init watches the loading thread: exit() there first destroys the
    // thread's objects, before any exit handler of the program runs.
    {"process exiting", &qor::hostsys::WatchThreadEnd, &qor::hostsys::MarkProcessExiting},
};

struct Sequence {
  Sequence() {
    for (const Step& s : kSteps)
      if (s.init) s.init();
    MarkLoaded();
  }
  ~Sequence() {
    MarkUnloading();
    for (std::size_t i = std::size(kSteps); i-- > 0;)
      if (kSteps[i].fini) kSteps[i].fini();
  }
};

// The only dynamic initialiser of the library that does work at load.
Sequence g_sequence;

}  // namespace

}  // namespace qor::load
