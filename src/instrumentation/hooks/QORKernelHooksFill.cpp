/*
 * Connects the kernel to the debugging, measurement and test-harness code above it by storing
 * function addresses in the table kernel::g_upward. Many entries point straight at existing
 * functions; the small functions here adapt the others, turning results into bool or checking that
 * a measurement exists and has the right options. FillKernelHooks must run before the kernel can
 * reach these functions through the table. The product-end node is built on its first event and
 * kept in static storage, and ClearGarbageNodes clears it at unload.
 */
#include "instrumentation/hooks/QORKernelHooksFill.h"

#include <atomic>
#include <new>
#include <ostream>

#include "QORMathematics/QORCallCount.h"

#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORPEVMeasureGlobal.h"
#include "QORMathematics/QORPEVMeasureNode.h"
#include "QORMathematics/QORPEVMeasureValue.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULLevel1Operator.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"
#include "instrumentation/debug/QORZULDebugReference.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

using namespace QORPEVOption;

namespace qor::instrumentation {

namespace {

// The product's stream-hook library, lib<name>.so beside this library.
constexpr const char* kStreamHookLibrary = "QORMathStreamHook";

// Asks only an object that exists already: the query must not load the
// test support.
bool HistoryJournals() { return QORMathJQT::IsAlreadyAvailable() && QORMathJQT::IsJournalingActivated(8) == 1; }

bool FindReference(void* referenced, void* referencer) {
  return FindZULDebugReference(referenced, referencer) != nullptr;
}

// The depth is set before the stack is processed, and the number and count are read afterwards.
// Dump(1, number) runs only when the current stack's count is 1; Dump(0, 0) follows in either
// case.
void CreationStack(int depth) {
  QORCompactCallStackManager& m = QORCompactCallStackManager::ForThisThread();
  m.SetStackDepth(depth);
  m.StackChangeConditionalBreakPoint(1.0);
  int number = m.GetCurrentStackNumber();
  if (m.GetCurrentStackCount() == 1) m.Dump(1, number);
  m.Dump(0, 0);
  if (std::ostream* os = QORMathJQT::MayBeHelpFull()) {
    *os << "Error creation with stack number " << number << std::endl;
  }
}

bool UnderHarness() { return QORZULIsUnderJQT::IsUnderJQT(0, 0, nullptr, nullptr) != 0; }

// A zero tag means no forced tag; a non-zero one has to be set before Malloc to apply to this
// allocation.
void* CountedMalloc(int bytes, int tag) {
  QORCallCount relay;
  if (tag) relay.SetForcedTag(tag);
  return relay.Malloc(bytes);
}

// The node of the product's end: never destroyed (the measurement may hold it
// in a level until its end); its name record goes at unload.
alignas(QORPEVMeasureNode) unsigned char g_productNodeStorage[sizeof(QORPEVMeasureNode)];
// Stays null until the first product-end event, so the unload clean-up can tell whether a node
// exists without building one.
std::atomic<QORPEVMeasureNode*> g_productNode{nullptr};

// The static initialiser runs once even when threads arrive together. Placement new into raw
// storage means no destructor is registered for exit, and the release store publishes the node
// only after its construction.
QORPEVMeasureNode& ProductNode() {
  static QORPEVMeasureNode* const node = [] {
    auto* n = new (g_productNodeStorage) QORPEVMeasureNode("MoMore_Product", "Session", nullptr);
    g_productNode.store(n, std::memory_order_release);  // its clean-up at unload
    return n;
  }();
  return *node;
}

// One-shot events are reported only to an active measurement (Direct checks).
void Report(QORPEVMeasureNode& node) { QORPEVMeasure::Direct(node); }

// Maps the kernel's life-cycle events to measurement nodes; an event without a case is ignored.
void GarbageEvent(int event) {
  switch (event) {
    case QORZULEventGarbage_EndOfFactory: {
      if (QORZULManageMemory::_qorzulmultirun) QORMathJQT::Flush_qorzulmultirun();
      Report(QORPEVMeasureNode::NoMoreFactoryG8());
      QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
      // The end-of-factory event is reported before this flush, which needs an active measurement
      // with its flush option set.
      if (m && !m->IsInactive() && (m->GetW2() & W2_FlushOnLastGeoFactory)) m->_FlushReporting();
      break;
    }
    case QORZULEventGarbage_EndOfProcess:
      if (QORPEVMeasure::IsActive()) QORPEVMeasure::EndMeasures(QORPEVMeasureNode::GetEnd());
      break;
    case QORZULEventGarbage_EndOfProduct:
      Report(ProductNode());
      break;
    case QORZULEventGarbage_BeginOfSession:
      QORZULIsUnderJQT::GetQORMathJQTLOG();
      Report(QORPEVMeasureNode::GetBegin());
      break;
    case QORZULEventGarbage_StartFactory:
      Report(QORPEVMeasureNode::StartFactoryG8());
      break;
    default:
      break;
  }
}

void MeasureEvent(const char* operation) {
  QORPEVMeasureNode node(operation, "Session", nullptr);
  QORPEVMeasure::Direct(node);
}

bool OverWorkingSetCap() {
  const QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->_WorkingSetCap == 0) return false;
  const int64_t ws = QORPEVGetCurrentWorkingSet();
  // The sign is tested before the cast: a result of -1 would become 18446744073709551615 as
  // unsigned and exceed almost any cap. Zero or less therefore counts as not over the cap.
  return ws > 0 && (uint64_t)ws > m->_WorkingSetCap;
}

bool MeasureOn() {
  const QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  return m && !m->IsInactive();
}

bool HarnessPerfOnly() { return QORZULIsUnderJQT::IsPerfOnly() != 0; }

void MakeMeasurement() { QORPEVMeasure::GetSingleton(false); }

bool HistoryFileName(QORUnicodeString& name) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->IsInactive()) return false;
  // History must be asked for and not forbidden: when both options are set, W1_NoHistoryFile wins.
  // On these early returns the caller's name is left as it was.
  if (!(m->_W1 & W1_HistoryFollow) || (m->_W1 & W1_NoHistoryFile)) return false;
  return QORPEVMeasure::HasStatFile(name) != 0;
}

// With the measurement's hook option: the product's stream hook stored in
// the measurement.
void InstallStreamHook() {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || !(m->_W2 & W2_Hook)) return;
  QORFunctionHandle* h = QORGetFunctionAddress(kStreamHookLibrary, "qorzul_stream_hook", nullptr, -1, 1, 0);
  m->_StreamHook[0] = h ? h->address : nullptr;
  m->_StreamHook[1] = nullptr;
  // When no address was found the option is switched off, so later tests of W2_Hook do not count
  // on a hook, and another call returns early.
  if (!m->_StreamHook[0]) m->_W2 &= ~W2_Hook;
}

}  // namespace

// Only stores addresses and calls none of the hooks, so the order of the assignments does not
// matter and a second call writes the same values again.
void FillKernelHooks() {
  kernel::UpwardHooks& h = kernel::g_upward;
  h.thrown = &qorzulthrow;
  h.flushed = &qorzulflush;
  h.nullPointer = &qorzulnull;
  h.interrupted = &qorzulinterrupt;
  h.error = &qorzulerror;
  h.loaded = &qorzulload;
  h.lateBound = &qorcxdynamic;
  h.cellNew = &qorcxnew;
  h.badNew = &qorcxbadnew;
  h.fileIO = &qorcxio;
  h.quota = &qorcxquota;
  h.currentTag = &qorcxcurtag;
  h.multiRun = &qorzulmultirun;

  h.harnessStream = &QORMathJQT::MayBeHelpFull;
  h.harnessConvert = &QORMathJQT::HelpFullConvert;
  h.scenarioName = &QORMathJQT::GetValidScenarioName;
  h.harnessExit = &QORMathJQT::ExitForJQT;
  h.historyJournals = &HistoryJournals;

  h.developerGate = &QORZULDebugAvailable;
  h.integerSwitch = &debug::IntegerSwitch;
  h.doubleSwitch = &debug::DoubleSwitch;
  h.stringSwitch = &debug::StringSwitch;

  h.createReference = &CreateZULDebugReference;
  h.deleteReference = &DeleteZULDebugReference;
  h.findReference = &FindReference;
  h.referenceErrorBreakPoint = &QORZULDebugReferenceErrorBreakPoint;
  h.level1Operator = &QORZULGetLevel1OperatorId;
  h.keepWritingRecord = &QORMathDebugForceKeepWritingRecord;
  h.creationStack = &CreationStack;

  h.logError = &QORPEVMeasure::LogQORZULError;
  h.makeMeasurement = &MakeMeasurement;
  h.historyFileName = &HistoryFileName;
  h.installStreamHook = &InstallStreamHook;

  h.dumpMemory = &QORMathJQT::DumpMemory;
  h.poolCellNew = &QORMathJQT::lognew;
  h.poolCellDel = &QORMathJQT::logdel;
  h.underHarness = &UnderHarness;
  h.countedMalloc = &CountedMalloc;
  h.safeProbe = &qorzulforcesafeIPR;
  h.poolStats = &QORMathDebug::QORPEVMEM_GetStats;
  h.printPoolStats = &QORMathDebug::QORPEVMEM_PrintStats;
  h.statusMode = &QORMathJQT::SetStatusMode;
  h.measureRestart = &QORPEVMeasure::Reset_QORPEVMeasure_Computed;
  h.measureActive = &QORPEVMeasure::IsActive;
  h.measureEvent = &MeasureEvent;
  h.overWorkingSetCap = &OverWorkingSetCap;
  h.measureOn = &MeasureOn;
  h.harnessInit = &QORZULIsUnderJQT::InitIfNecessary;
  h.harnessOutput = &QORZULIsUnderJQT::GetOutput;
  h.harnessPerfOnly = &HarnessPerfOnly;
  h.garbageEvent = &GarbageEvent;
}

void ClearGarbageNodes() {
  // The exchange hands the node to one caller at most, so a repeated call does nothing. Its
  // acquire side pairs with the release store in ProductNode, so the node is seen fully built; it
  // is cleared but not destroyed.
  if (QORPEVMeasureNode* n = g_productNode.exchange(nullptr, std::memory_order_acq_rel)) n->Clear();
}

}  // namespace qor::instrumentation
