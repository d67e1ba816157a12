// Late-bound entry points of the optional companion libraries. The host
// lookup opens a companion only from this library's own directory.
#include "QORMathematics/QORZULDynamic.h"

#include <atomic>
#include <mutex>

#include "QORMathematics/QORListValQORBaseUnknown_var.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

// The register of declared libraries below is a 64-bit mask with one bit for each identifier, so a
// count above 64 would not fit it.
static_assert(QORZULLib_Count == 56, "the product has 56 library identifiers");

namespace {

constexpr const char* kTestSupport = "QORMathJQTZUL";
constexpr const char* kGeometricObjects = "QORGeometricObjects";

// Gives the bare address, or null when the library or the entry is not found. The mode is passed
// on as it is: the late-bound entries use 0 and the bridge uses -1.
void* Lookup(const char* library, const char* entry, int mode) {
  QORFunctionHandle* h = QORGetFunctionAddress(library, entry, nullptr, mode, 1, 0);
  return h ? h->address : nullptr;
}

}  // namespace

// Each record names a library and an entry, and its null address means not resolved yet; Load and
// Declare fill it in. Records that share a library, such as DebugUI and DebugUIDialogs, are still
// resolved one by one.
QORZULWhereFct QORZULDynamic::DebugMath = {"QORZulDebugMath", "QORZulDebugMath_Init", nullptr};
QORZULWhereFct QORZULDynamic::DebugJQT = {kTestSupport, "QORMathJQTZUL_Init", nullptr};
QORZULWhereFct QORZULDynamic::QORCX_MEMORY = {kTestSupport, "QORCX_MEMORY_INIT", nullptr};
QORZULWhereFct QORZULDynamic::DebugEvents = {"QOREventDebug", "QOREventDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::DebugUI = {"QORUIDebug", "QORUIDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::DebugUIDialogs = {"QORUIDebug", "QORUIDebugDialogs_Init", nullptr};
QORZULWhereFct QORZULDynamic::PartLoading = {"QORPartLoader", "QORPartLoader_Init", nullptr};
QORZULWhereFct QORZULDynamic::ProductLoading = {"QORProductLoader", "QORProductLoader_Init", nullptr};
QORZULWhereFct QORZULDynamic::ReplayRecord = {"QORReplay", "QORReplayRecord_Init", nullptr};
QORZULWhereFct QORZULDynamic::ReplayPlay = {"QORReplay", "QORReplayPlay_Init", nullptr};
QORZULWhereFct QORZULDynamic::TopologyDebug = {"QORTopologyDebug", "QORTopologyDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::TopologyCheck = {"QORTopologyDebug", "QORTopologyCheck_Init", nullptr};
QORZULWhereFct QORZULDynamic::GeometryCleaner = {"QORGeometryCleaner", "QORGeometryCleaner_Init", nullptr};
QORZULWhereFct QORZULDynamic::GeometryControl = {"QORGeometryControl", "QORGeometryControl_Init", nullptr};
QORZULWhereFct QORZULDynamic::GeometryCleanerFactory = {"QORGeometryCleaner", "QORGeometryCleaner_Create",
                                                        nullptr};
QORZULWhereFct QORZULDynamic::GeometryControlFactory = {"QORGeometryControl", "QORGeometryControl_Create",
                                                        nullptr};
QORZULWhereFct QORZULDynamic::MeshFitting = {"QORMeshFitting", "QORMeshFitting_Init", nullptr};
QORZULWhereFct QORZULDynamic::MeshRefinement = {"QORMeshRefinement", "QORMeshRefinement_Init", nullptr};
QORZULWhereFct QORZULDynamic::MeshFittingFactory = {"QORMeshFitting", "QORMeshFitting_Create", nullptr};
QORZULWhereFct QORZULDynamic::MeshRefinementFactory = {"QORMeshRefinement", "QORMeshRefinement_Create", nullptr};
QORZULWhereFct QORZULDynamic::DebugVisu = {"QORVisuDebug", "QORVisuDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::DebugTrace = {"QORTraceDebug", "QORTraceDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::DebugStreams = {"QORStreamDebug", "QORStreamDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::DebugJournal = {"QORJournalDebug", "QORJournalDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::OperatorCheck = {"QOROperatorDebug", "QOROperatorCheck_Init", nullptr};
QORZULWhereFct QORZULDynamic::OperatorReplay = {"QOROperatorDebug", "QOROperatorReplay_Init", nullptr};
QORZULWhereFct QORZULDynamic::ScaleDebug = {"QORScaleDebug", "QORScaleDebug_Init", nullptr};
QORZULWhereFct QORZULDynamic::MultiProcess = {"QORMultiProcess", "QORMultiProcess_Init", nullptr};

// A resolved address is returned at once, without the lateBound hook. A failed lookup is not
// remembered, so the next call searches again.
void* QORZULDynamic::Load(QORZULWhereFct& record) {
  if (record._Address) return record._Address;
  qor::kernel::Upward().lateBound();
  if (!record._LibraryName || !record._EntryName) return nullptr;
  void* address = Lookup(record._LibraryName, record._EntryName, 0);
  if (address) record._Address = address;
  return address;
}

// Presets the address so that Load returns it without a lookup. A null address does not erase an
// earlier one: the result is then still 1, and it is 0 only while the record has no address.
int16_t QORZULDynamic::Declare(QORZULWhereFct& record, void* address) {
  if (address) record._Address = address;
  return record._Address != nullptr;
}

// Has no record to keep the address in, so each call with both names searches again; callers that
// need the entry often should hold on to the result.
void* QORZULDynamicFunction(const char* library, const char* entry) {
  qor::kernel::Upward().lateBound();
  if (!library || !entry) return nullptr;
  return Lookup(library, entry, 0);
}

// ---- the bridge of the geometric-objects library

QORZULGeometricObjectsBridge* QORZULGeometricObjectsBridge::_pGeometricObjectsBridge = nullptr;

// Clears the shared pointer so that later calls get E_FAIL instead of reaching a destroyed bridge.
// Init will not run the library's entry a second time to replace it.
QORZULGeometricObjectsBridge::~QORZULGeometricObjectsBridge() { _pGeometricObjectsBridge = nullptr; }

void QORZULGeometricObjectsBridge::Init() {
  // The static makes the entry run at most once, with concurrent first callers waiting for it to
  // finish. A library that was not found counts as done too.
  static const bool done = [] {
    if (void* f = Lookup(kGeometricObjects, "INIT_QORZULGeometricObjectsBridge", -1))
      reinterpret_cast<void (*)()>(f)();
    return true;
  }();
  (void)done;
}

HRESULT QORZULGeometricObjectsBridge::QORZULQORechExt_CleanGenericData(QORListValQORBaseUnknown_var& first,
                                                                      QORListValQORBaseUnknown_var& second) {
  Init();
  if (!_pGeometricObjectsBridge) return E_FAIL;
  return _pGeometricObjectsBridge->CleanGenericData(first, second);
}

// ---- the register of declared libraries

namespace {
// Values 0..63; 1 counts as declared from the start.
std::atomic<uint64_t> g_declared{uint64_t{1} << 1};
// Starts at 1 to match the bit already set for value 1; declaring 1 therefore counts as a repeat.
std::atomic<int32_t> g_first{1}, g_repeated{0};
}  // namespace

// Values outside 0..63 change neither the mask nor the counters, and the result is 1 in all cases.
int QORZULDeclareLibraryLoading(int library) {
  qor::kernel::Upward().loaded();
  if (library < 0 || library >= 64) return 1;
  uint64_t bit = uint64_t{1} << library;
  // fetch_or returns the mask as it was before, so of several threads declaring the same library
  // exactly one counts as first. For library 5 the bit is 32: an old mask of 2 lacks it and
  // g_first goes up; the next time the old mask is 34 and g_repeated goes up.
  if (g_declared.fetch_or(bit) & bit)
    g_repeated.fetch_add(1);
  else
    g_first.fetch_add(1);
  return 1;
}

bool QORZULIsLibraryLoaded(int library) {
  // A negative shift would be undefined: such values count as loaded, as
  // values of 64 and above do.
  if (library < 0 || library >= 64) return true;
  return (g_declared.load() >> library) & 1;
}

// Any pointer may be null when that number is not wanted. The count is the fixed number of
// identifiers, not of libraries declared so far.
void QORZULSummaryOfLibraryLoaded(int* count, int* firstDeclarations, int* repeatedDeclarations) {
  if (count) *count = QORZULLib_Count;
  if (firstDeclarations) *firstDeclarations = g_first.load();
  if (repeatedDeclarations) *repeatedDeclarations = g_repeated.load();
}
