/*
 * Gives each entry of the upward table a working function before any upper layer has run. One
 * small default per signature is gathered in a compile-time table, and that table is copied into a
 * constant set of defaults and into the writable g_upward, through which Upward() and the switch
 * readers call. Upper layers then overwrite entries of g_upward at load, and callers need no null
 * test before or after that.
 */
#include "kernel/hooks/QORKernelHooks.h"

#include <cstdlib>

namespace qor::kernel {

namespace {

int32_t Zero() { return 0; }
void Nothing() {}
void NothingFor(void*) {}
uint32_t NoTag() { return 0; }
void NoMultiRun(const QORUnicodeString&, QORZULOperator*, int32_t) {}
std::ostream* NoStream() { return nullptr; }
std::ostream* NoConvert(QORZULOutput&) { return nullptr; }
const char* NoText() { return nullptr; }
void NoExit(int) {}
bool No() { return false; }
unsigned char Closed() { return 0; }
// The caller's own default comes back, so IntegerSwitch("x", 5) gives 5 while the entry is
// unfilled.
int IntegerDefault(const char*, int dflt) { return dflt; }
double DoubleDefault(const char*, double dflt) { return dflt; }
const char* Unset(const char*) { return nullptr; }
void NoReference(void*, void*) {}
bool NotFound(void*, void*) { return false; }
void NoBreakPoint(void*, int) {}
int ZeroInt() { return 0; }
void NoStack(int) {}
void NoLog(QORError*) {}
bool NoName(QORUnicodeString&) { return false; }
std::ostream& NoDump(std::ostream& stream, unsigned int) { return stream; }
void NoCellNotice(QORZULemoryPOOL*, double*, QORZULNewMetaBloc*) {}
// The tag is ignored. A negative size converts to a huge size_t, which malloc answers with null.
void* PlainMalloc(int bytes, int) { return std::malloc((size_t)bytes); }
int32_t NoProbe(const unsigned char*, int32_t) { return 0; }
// Writes all five outputs, so a caller may read them without having initialised them.
void NoStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b, double& ratio) {
  count = 0;
  stats = nullptr;
  a = b = 0;
  ratio = 0;
}
void NoPrint(QORZULOutput&) {}
void NoStatus(short) {}
void NoEvent(const char*) {}
void NoGarbage(int) {}
void NoToleranceDebug(unsigned int) {}

}  // namespace

// Designated initialisers must follow the order of the struct. An entry left out would be null and
// callers do not test for that, so a new hook needs its default here too.
constexpr UpwardHooks kDefaults = {
    .thrown = &Zero,
    .flushed = &Zero,
    .nullPointer = &Zero,
    .interrupted = &Zero,
    .error = &Zero,
    .loaded = &Zero,
    .lateBound = &Zero,
    .cellNew = &NothingFor,
    .badNew = &Nothing,
    .fileIO = &Nothing,
    .quota = &Nothing,
    .currentTag = &NoTag,
    .multiRun = &NoMultiRun,
    .harnessStream = &NoStream,
    .harnessConvert = &NoConvert,
    .scenarioName = &NoText,
    .harnessExit = &NoExit,
    .historyJournals = &No,
    .developerGate = &Closed,
    .integerSwitch = &IntegerDefault,
    .doubleSwitch = &DoubleDefault,
    .stringSwitch = &Unset,
    .createReference = &NoReference,
    .deleteReference = &NoReference,
    .findReference = &NotFound,
    .referenceErrorBreakPoint = &NoBreakPoint,
    .level1Operator = &NoText,
    .keepWritingRecord = &ZeroInt,
    .creationStack = &NoStack,
    .logError = &NoLog,
    .makeMeasurement = &Nothing,
    .historyFileName = &NoName,
    .installStreamHook = &Nothing,
    .dumpMemory = &NoDump,
    .poolCellNew = &NoCellNotice,
    .poolCellDel = &NoCellNotice,
    .underHarness = &No,
    .countedMalloc = &PlainMalloc,
    .safeProbe = &NoProbe,
    .poolStats = &NoStats,
    .printPoolStats = &NoPrint,
    .statusMode = &NoStatus,
    .measureRestart = &Nothing,
    .measureActive = &No,
    .measureEvent = &NoEvent,
    .overWorkingSetCap = &No,
    .measureOn = &No,
    .harnessInit = &Nothing,
    .harnessOutput = &NoText,
    .harnessPerfOnly = &No,
    .garbageEvent = &NoGarbage,
    .toleranceDebug = &NoToleranceDebug,
};

// The extern declaration in the header gives this const object external linkage. It keeps its
// values when g_upward is written, so an entry can be put back from it.
const UpwardHooks kDefaultUpwardHooks = kDefaults;

// Constant-initialised: right before any dynamic initialiser runs.
constinit UpwardHooks g_upward = kDefaults;

}  // namespace qor::kernel
