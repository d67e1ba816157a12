// Memory-garbage events and the once-read switches of the memory tools.
#include "QORMathematics/QORZULManageMemory.h"

#include <atomic>
#include <mutex>
#include <new>

#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "kernel/memory/QORZULemoryLoad.h"
#include "platform/hostsys/QORGetEnv.h"

QORHashDico* QORZULManageMemory::_qorzulmultirun = nullptr;

namespace {

constexpr int kFrameworks = 6;
constinit QORZULManageMemory::Callback g_callbacks[kFrameworks] = {};
constinit std::atomic<bool> g_endOfProcess{false};

// Every declared callback but that of the product's end (_ZULG8).
void CallFrameworks(QORZULEventGarbage event) {
  static constexpr QORZULManageMemory::FwGarbage order[] = {
      QORZULManageMemory::_AdvMath, QORZULManageMemory::_GeoZUL, QORZULManageMemory::_TessDisc,
      QORZULManageMemory::_TopoZUL, QORZULManageMemory::_TechTools};
  for (QORZULManageMemory::FwGarbage fw : order)
    if (QORZULManageMemory::Callback cb = g_callbacks[fw]) cb(event);
}

// The node of the product's end: never destroyed (the measurement may hold it
// in a level until its end); its name record goes at unload.
alignas(QORPEVMeasureNode) unsigned char g_productNodeStorage[sizeof(QORPEVMeasureNode)];
std::atomic<QORPEVMeasureNode*> g_productNode{nullptr};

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

}  // namespace

namespace qor::memory {

void ClearGarbageNodes() {
  if (QORPEVMeasureNode* n = g_productNode.exchange(nullptr, std::memory_order_acq_rel)) n->Clear();
}

}  // namespace qor::memory

void QORZULManageMemory::DeclareMemoryGarbage(FwGarbage framework, Callback callback) {
  if (framework < 0 || framework >= kFrameworks) return;
  if (!callback)
    g_callbacks[framework] = nullptr;
  else if (!g_callbacks[framework])
    g_callbacks[framework] = callback;
}

void QORZULManageMemory::MemoryGarbage(QORZULEventGarbage event) {
  if (g_endOfProcess.load(std::memory_order_acquire)) return;
  switch (event) {
    case QORZULEventGarbage_EndOfFactory: {
      if (_qorzulmultirun) QORMathJQT::Flush_qorzulmultirun();
      Report(QORPEVMeasureNode::NoMoreFactoryG8());
      QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
      if (m && !m->IsInactive() && (m->GetW2() & QORPEVOption::W2_FlushOnLastGeoFactory)) m->_FlushReporting();
      CallFrameworks(event);
      break;
    }
    case QORZULEventGarbage_EndOfProcess:
      QORDUFHistory::Management::EndOfLifeCycle();
      g_endOfProcess.store(true, std::memory_order_release);
      // The measurement's end of all measures.
      if (QORPEVMeasure::IsActive()) QORPEVMeasure::EndMeasures(QORPEVMeasureNode::GetEnd());
      CallFrameworks(event);
      break;
    case QORZULEventGarbage_EndOfProduct:
      if (Callback cb = g_callbacks[_ZULG8]) cb(event);
      Report(ProductNode());
      break;
    case QORZULEventGarbage_BeginOfSession: {
      static std::once_flag once;
      std::call_once(once, [] {
        QORZULIsUnderJQT::GetQORMathJQTLOG();
        Report(QORPEVMeasureNode::GetBegin());
        QORToleranceDebug(0);
      });
      break;
    }
    case QORZULEventGarbage_StartFactory:
      Report(QORPEVMeasureNode::StartFactoryG8());
      break;
    default:
      // 5 and above go to the frameworks; a negative event is no event.
      if (event > QORZULEventGarbage_StartFactory) CallFrameworks(event);
      break;
  }
}

bool QORZULManageMemory::NoReplayPurify() {
  static const bool none = QORGetEnv("ReplayPurify") == nullptr;
  return none;
}

bool QORZULManageMemory::WithOmxMlkTracker() {
  static const bool defined = QORGetEnv("FmiLeaks") != nullptr;
  return defined;
}

bool QORZULManageMemory::Withqorzulmultirun() {
  static const bool defined = QORGetEnv("qorzulmultirun") != nullptr;
  return defined;
}
