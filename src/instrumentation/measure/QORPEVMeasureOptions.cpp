// Activation of the measurement, its one object, and the decoding of the
// options text into the option words.
#include <strings.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <span>
#include <string>

#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULHashNames.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "instrumentation/measure/QORPEVMeasureAccess.h"
#include "instrumentation/measure/QORPEVMeasureLinks.h"
#include "QORMathematics/QORZULCockpitTable.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORGetFunctionAddress.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysRTVWalker.h"

using namespace QORPEVOption;

// --- process-wide statics ---

// Never destroyed: the end of process and late destructors still read them.
namespace {
// Each N gets its own instantiation, and so its own buffer and its own string: a number used twice
// would make two options share one text. Placement into a plain byte buffer is what keeps a
// destructor from being registered for exit.
template <int N>
QORUnicodeString& KeptText() {
  alignas(QORUnicodeString) static unsigned char storage[sizeof(QORUnicodeString)];
  static QORUnicodeString* text = new (storage) QORUnicodeString();
  return *text;
}
}  // namespace

QORUnicodeString& QORPEVMeasureGlobal::_QORPEVMeasureOptions() { return KeptText<0>(); }
QORUnicodeString& QORPEVMeasureGlobal::_QORPEVMeasureVariable() { return KeptText<1>(); }
QORUnicodeString& QORPEVMeasureGlobal::_ExcludeOs() { return KeptText<2>(); }
QORUnicodeString& QORPEVMeasureGlobal::_MipMips() { return KeptText<3>(); }

// Decision code: 0 means not read yet, -1 the environment variable is absent, 1 it holds an
// options text, 66 measuring is refused. Decide and MakeSureInitDone both branch on these values.
int16_t QORPEVMeasureGlobal::_WithQORPEVMeasureVariable = 0;
unsigned char QORPEVMeasureGlobal::_WithQORPEVMeasureOptions = 0;
QORHashDico* QORPEVMeasureGlobal::_IncludeNodes = nullptr;
QORHashDico* QORPEVMeasureGlobal::_ExcludeNodes = nullptr;
QORZULHashNames* QORPEVMeasureGlobal::_VariableNodes = nullptr;
unsigned char QORPEVMeasureGlobal::_WithExcludeOs = 0;
unsigned char QORPEVMeasureGlobal::_WithLeaks = 0;
unsigned char QORPEVMeasureGlobal::_WithMipMips = 0;
int64_t QORPEVMeasureGlobal::_QORIZULObjectTag = 0;
int64_t QORPEVMeasureGlobal::_QORGeoFactoryId = 0;
QORError* QORPEVMeasureGlobal::_CurrentError = nullptr;
uint32_t QORPEVMeasureGlobal::_CurrentErrorId = 0;

namespace {

// Owns the object. Whoever takes the pointer out with exchange deletes it, and others get the
// object by loading this pointer again.
std::atomic<QORPEVMeasure*> g_object{nullptr};
// Set once the decision and the making are over: from then on a plain
// request is one pointer read.
std::atomic<bool> g_settled{false};
// Per thread, because initialisation can ask for the singleton again. The making thread must then
// get the object under construction instead of entering the same call_once a second time, which
// would deadlock, while other threads still wait there.
thread_local bool t_making = false;

// The harness options line.
char g_harness[1024];
// Written once under the call_once in QORPEVMeasure_JQT, together with g_harness, and read after
// it.
unsigned char g_harnessValid = 0;

// A value is either the marker 1 (operation without domains) or an owned list of domains, so the
// marker must be skipped before deleting. Indices run from 1 to Size(). The reference is set to
// null, which makes a second call harmless.
void FreeNodeTable(QORHashDico*& table) {
  if (!table) return;
  for (int i = 1; i <= table->Size(); ++i) {
    void* v = table->GetValue(i);
    if (v && v != reinterpret_cast<void*>(1)) delete static_cast<QORListValQORUnicodeString*>(v);
  }
  delete table;
  table = nullptr;
}

// Finds QORPEVMeasure.<name>.txt below code/QORPEVMeasure, with <name> taken from the framework
// name, or forty underscores when there is none. On an early return g_harnessValid stays 0 and the
// harness has no say.
void ReadHarnessFile() {
  const char* fw = QORZULIsUnderJQT::GetFwName();
  std::string f;
  if (fw) {
    f = fw;
    // Removes every ".tst", wherever it stands: "box.tst" leads to QORPEVMeasure.box.txt.
    for (size_t p; (p = f.find(".tst")) != std::string::npos;) f.erase(p, 4);
  } else {
    f.assign(40, '_');
  }
  QORSysRTVWalker walker;
  walker.AppendRTVSubDir("code");
  walker.AppendRTVSubDir("QORPEVMeasure");
  if (walker.SetPattern(("QORPEVMeasure." + f + ".txt").c_str()) != S_OK) return;
  QORUnicodeString path;
  if (walker.GetNext(path) != 0) return;
  int fn = 0;
  if (QORFOpen(path.ConvertToChar(), "r", &fn) != S_OK || fn == 0) return;
  char line[sizeof g_harness] = {};
  const bool used = QORFGets(fn, line, sizeof line) == S_OK && QORFEof(fn) != 0;
  QORFClose(fn);
  if (!used) return;
  // Blanks and line ends become NUL, so the length taken below covers just the text before the
  // first of them: "trace log" is kept as "trace".
  for (char& c : line)
    if (c == ' ' || c == '\r' || c == '\n') c = '\0';
  line[sizeof line - 1] = '\0';
  const size_t n = std::strlen(line);
  std::memcpy(g_harness, line, sizeof g_harness);
  // One to three characters are accepted as they are, since they are too short to hold "NULL".
  // From four on, any text that begins with "NULL" is refused, "NULLx" included, and an empty line
  // is not valid either.
  g_harnessValid = (n >= 1 && n <= 3) || (n >= 4 && std::strncmp(line, "NULL", 4) != 0);
}

// Step 2.4: reads "QORPEVMeasure" into the decision code.
void ReadMeasureVariable(unsigned char& on) {
  // Stored before the lookup, so a missing variable is remembered as -1 and not taken for "not
  // read yet". In that case the caller's on is left as it was.
  QORPEVMeasureGlobal::_WithQORPEVMeasureVariable = -1;
  const char* v = QORGetEnv("QORPEVMeasure");
  if (!v) return;
  QORPEVMeasureGlobal::_QORPEVMeasureVariable() = QORUnicodeString(v);
  // The whole text must be "NULL" to refuse measuring. Any other value, such as "trace", is kept
  // as an options text and switches it on.
  if (std::strcmp(v, "NULL") == 0) {
    QORPEVMeasureGlobal::_WithQORPEVMeasureVariable = 66;
    on = 0;
  } else {
    QORPEVMeasureGlobal::_WithQORPEVMeasureVariable = 1;
    on = 1;
  }
}

// Settles _MeasureState. The session flags give the starting value and a harness line can switch
// it on, but a decision code of 1 or 66 overrides both. With code -1 the starting value stands.
void Decide() {
  QORZUL_LightSession& ls = QORZUL_LightSession::Get();
  unsigned char on = ls._MeasureState || ls._InsideMain;
  const char* jqt = QORPEVMeasure::QORPEVMeasure_JQT();
  if (jqt && *jqt) on = 1;
  int16_t& code = QORPEVMeasureGlobal::_WithQORPEVMeasureVariable;
  if (code == 0) {
    char* pc = nullptr;
    // Looked at before the measurement variable: "1" here refuses measuring even if a harness line
    // or an options text asks for it. Code 66 is kept, so a later initialisation does not read the
    // variable after all. The buffer is freed here on both outcomes.
    if (QORGetEnvValue("QORZULParallelComputing", &pc) == S_OK && pc) {
      const bool one = QORUnicodeString(pc) == QORUnicodeString("1");
      std::free(pc);
      if (one) {
        code = 66;
        ls._MeasureState = 0;
        return;
      }
    }
    ReadMeasureVariable(on);
  } else if (code == 66) {
    on = 0;
  } else if (code == 1) {
    on = 1;
  }
  ls._MeasureState = on;
}

// No value counts as on. Otherwise the number decides: "0" is off, "-1" is on, and a text without
// leading digits such as "yes" reads as 0 and is off.
bool Flag(const char* value) { return !value || qor::measure::ParseInteger(value) != 0; }

// Plain substring search with case respected, so the separator between words is free: "CPU+MEM"
// and "CPU MEM" both contain "CPU" and "MEM".
bool Contains(const char* value, const char* word) { return value && std::strstr(value, word) != nullptr; }

// Calls item(text) for every non-empty piece of the list cut at sep; stops
// when item returns false.
template <class F>
void ForEachItem(const std::string& list, char sep, F&& item) {
  // After the last piece end equals the size, so start becomes size + 1 and the loop ends. "a,,b,"
  // cut at ',' yields "a" and "b"; the empty pieces are dropped.
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(sep, start);
    if (end == std::string::npos) end = list.size();
    const std::string piece = list.substr(start, end - start);
    start = end + 1;
    if (!piece.empty() && !item(piece)) return;
  }
}

// Reports and returns nothing, so a bad item does not stop the decoding of the items after it.
void BadLine(const char* keyword, const char* value) {
  std::cout << "<* QORPEVMeasure::InitByDecodeOptions(BadLine) \"" << keyword << "\"=" << (value ? value : "")
            << std::endl;
}

// Adds a '+'-separated list of operation[.domain] items to a node table.
void AddNodes(QORHashDico*& table, const char* value, uint32_t& w2) {
  // The value must not be null; the callers test it. For "Pad+Hole.GM+Pad.Part", Pad first gets
  // the marker 1, Hole a list with "GM", and then Pad's marker gives way to a list with "Part".
  // The table and the filter bit appear with the first item, so an empty list switches no filter
  // on.
  ForEachItem(value, '+', [&](const std::string& item) {
    if (!table) {
      table = new (std::nothrow) QORHashDico(16);
      if (!table) return false;
      w2 |= W2_NodeFilter;
    }
    // Cut at the first dot: "Pad.A.B" gives operation "Pad" and domain "A.B". Without a dot,
    // substr up to npos takes the whole item.
    const size_t dot = item.find('.');
    const QORUnicodeString op(item.substr(0, dot));
    // An operation already present is left alone, so "Hole.GM+Hole" keeps the restriction to "GM"
    // and its list is not lost.
    if (dot == std::string::npos) {
      if (!table->Contains(op)) table->Insert(op, reinterpret_cast<void*>(1));
      return true;
    }
    void* v = table->Locate(op);
    auto* domains = static_cast<QORListValQORUnicodeString*>(v);
    // The marker is not a pointer and must be replaced by a real list before the Append below. If
    // the list cannot be allocated, this item is skipped and the next ones are still read.
    if (!v || v == reinterpret_cast<void*>(1)) {
      domains = new (std::nothrow) QORListValQORUnicodeString;
      if (!domains) return true;
      table->Replace(op, domains);
    }
    domains->Append(QORUnicodeString(item.substr(dot + 1)));
    return true;
  });
}

typedef void (*LevelUpgradeFunction)(int level);

}  // namespace

namespace qor::measure {

// Null, or a text with no number at its start, gives 0; "12abc" gives 12. A caller that must tell
// a missing value from 0 has to test the pointer first.
int64_t ParseInteger(const char* text) {
  if (!text) return 0;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return 0;
  return static_cast<int64_t>(v);  // strtoll saturates at the range ends
}

}  // namespace qor::measure

// Puts back what the options text set in the statics. The decision code, the variable's text and
// the option words of an existing object are not touched, so this alone does not change whether
// measuring is on.
void QORPEVMeasureAccess::ResetStatics() {
  FreeNodeTable(QORPEVMeasureGlobal::_IncludeNodes);
  FreeNodeTable(QORPEVMeasureGlobal::_ExcludeNodes);
  QORPEVMeasureGlobal::_WithExcludeOs = 0;
  QORPEVMeasureGlobal::_ExcludeOs() = QORUnicodeString();
  QORPEVMeasureGlobal::_WithLeaks = 0;
  QORPEVMeasureGlobal::_WithMipMips = 0;
  QORPEVMeasureGlobal::_MipMips() = QORUnicodeString();
  QORPEVMeasureGlobal::_QORIZULObjectTag = 0;
  QORPEVMeasureGlobal::_QORGeoFactoryId = 0;
  QORPEVMeasureGlobal::_WithQORPEVMeasureOptions = 0;
}

// --- the object ---

QORPEVMeasureGlobal::QORPEVMeasureGlobal() = default;

// The node tables are static but go down with the object, and their pointers are cleared because
// they outlive it. Pending cockpits are deleted from the newest index to the oldest.
QORPEVMeasureGlobal::~QORPEVMeasureGlobal() {
  delete _CurrentCockpit;
  for (size_t i = _Pending.size(); i-- > 0;) delete _Pending[i];
  _Pending.clear();
  delete _SessionCockpit;
  delete _Options;
  if (_ObjectTypes)
    for (int i = 1; i <= _ObjectTypes->Size(); ++i)
      delete static_cast<QORZULCockOperationContextTable*>(_ObjectTypes->GetValue(i));
  delete _ObjectTypes;
  delete static_cast<QORZULItfNameByDiezele*>(_NameTables[0]);
  for (QORZULItfNames* n : _FeatureSets) delete n;
  delete _Operations;
  // Gives back the reference that the object holds on its current attribute.
  SetCurrentAttribute(nullptr);
  FreeNodeTable(_ExcludeNodes);
  FreeNodeTable(_IncludeNodes);
  delete _VariableNodes;
  _VariableNodes = nullptr;
}

// AddRef comes before Release, so setting the attribute that is already held cannot drop its count
// to zero in between. Null just releases the old one.
void QORPEVMeasureGlobal::SetCurrentAttribute(QORBaseUnknown* attribute) {
  if (attribute) attribute->AddRef();
  if (_CurrentAttribute) _CurrentAttribute->Release();
  _CurrentAttribute = attribute;
}

// Kinds 0, 1 and 3 have their own slot; every other value is counted in slot 2, so kind 7 or -1
// cannot index outside the arrays.
void QORPEVMeasureGlobal::AddGMCloseStatistics(int kind, unsigned int bytes) {
  const int slot = (kind == 0 || kind == 1 || kind == 3) ? kind : 2;
  ++_CloseCounts[slot];
  _CloseBytes[slot] += bytes;
}

QORPEVMeasure::QORPEVMeasure() = default;
QORPEVMeasure::~QORPEVMeasure() = default;

// Reads the file on the first call. The result points into a static buffer, so callers need not
// copy or free it; it is null when there was no usable line.
const char* QORPEVMeasure::QORPEVMeasure_JQT() {
  static std::once_flag once;
  std::call_once(once, ReadHarnessFile);
  return g_harnessValid ? g_harness : nullptr;
}

// A plain request returns g_object directly once things are settled. Before that it runs Decide
// once, then makes the object once if _MeasureState allows it. forceInit skips the short cut and
// initialises an existing object again. The result can be null.
QORPEVMeasure* QORPEVMeasure::GetSingleton(bool forceInit) {
  if (!forceInit && g_settled.load(std::memory_order_acquire)) return g_object.load(std::memory_order_acquire);
  static std::once_flag decided;
  std::call_once(decided, Decide);
  if (t_making) return g_object.load(std::memory_order_acquire);
  if (!QORZUL_LightSession::Get()._MeasureState) {
    g_settled.store(true, std::memory_order_release);
    return nullptr;
  }
  static std::once_flag made;
  bool first = false;
  // Published before it is initialised, because ActivatePriv, reached from MakeSureInitDone, finds
  // the object through g_object. As this block runs once, an object removed by ResetMonitored is
  // not made again.
  std::call_once(made, [&first] {
    first = true;
    t_making = true;
    QORPEVMeasure* m = new (std::nothrow) QORPEVMeasure;
    delete g_object.exchange(m);
    if (m) m->MakeSureInitDone();
    t_making = false;
    g_settled.store(true, std::memory_order_release);
  });
  // Loaded again instead of keeping a pointer from the making: MakeSureInitDone may have deleted
  // the object and cleared g_object.
  QORPEVMeasure* m = g_object.load(std::memory_order_acquire);
  // The first flag keeps a forced request that has just made the object from decoding its options
  // twice.
  if (m && forceInit && !first) {
    t_making = true;
    m->MakeSureInitDone();
    t_making = false;
    m = g_object.load(std::memory_order_acquire);
  }
  return m;
}

// Decodes the options again on the existing object. DecodeItem only adds bits to the option words,
// so bits set earlier survive this.
void QORPEVMeasure::Reset_QORPEVMeasure_Computed() { GetSingleton(true); }

bool QORPEVMeasure::IsActive() {
  QORPEVMeasure* m = GetSingleton(false);
  return m && !(m->_W0 & W0_Inactive);
}

// The request comes first so that the decision is taken and the object made; without an object
// nothing is activated.
void QORPEVMeasure::Activate(double threshold, QORZULCockpitTable* table) {
  if (GetSingleton(false)) ActivatePriv(threshold, table);
}

// Reads g_object directly, as it also runs from EndOfInit while the object is still being made.
// qorzulem is called once per process, before the null test. The table is not used.
void QORPEVMeasure::ActivatePriv(double threshold, QORZULCockpitTable*) {
  QORPEVMeasure* m = g_object.load(std::memory_order_acquire);
  static std::once_flag first;
  std::call_once(first, [] { qorzulem(); });
  if (!m) return;
  m->_W0 &= ~W0_Inactive;
  m->_Threshold = threshold;
  QORDUFHistory::Management::AddActivation(0x1);
}

void QORPEVMeasure::Init(uint64_t threshold, bool cockpit) {
  _Threshold = static_cast<double>(threshold);
  if (cockpit)
    _W1 |= W1_Cockpit;
  else
    _W1 &= ~W1_Cockpit;
}

// Flips the inactive bit alone: the object, its options and its threshold stay, so measuring can
// be resumed. Inactivate, in contrast, deletes the object.
void QORPEVMeasure::TemporaryManagement(bool on) {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m) return;
  if (on)
    m->_W0 &= ~W0_Inactive;
  else
    m->_W0 |= W0_Inactive;
}

void QORPEVMeasure::Inactivate() {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m) return;
  // Never destroyed, so that no exit-time clean-up must be registered.
  alignas(QORPEVMeasureNode) static unsigned char storage[sizeof(QORPEVMeasureNode)];
  static QORPEVMeasureNode* end = new (storage) QORPEVMeasureNode(-2, "Inactivate", "Session", nullptr);
  // Must precede ResetMonitored, which deletes m. A measurement that is switched off gathers no
  // closing node.
  if (!(m->_W0 & W0_Inactive)) m->Gathering(*end);
  ResetMonitored();
}

// The exchange makes concurrent calls delete the object once. A pointer obtained earlier from
// GetSingleton must not be used after this.
void QORPEVMeasure::ResetMonitored() { delete g_object.exchange(nullptr); }

// Without an object there is nothing to gather into, hence true. The environment is read once per
// object and remembered in two bits, one for "read" and one for the answer. The variable's
// presence counts, so even "0" switches gathering off.
bool QORPEVMeasure::NoGathering() {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m) return true;
  if (!(m->_W2 & W2_NoGatheringRead)) {
    m->_W2 |= W2_NoGatheringRead;
    if (QORGetEnv("QORPEVMeasure_NoGathering")) m->_W2 |= W2_NoGathering;
  }
  return (m->_W2 & W2_NoGathering) != 0;
}

bool QORPEVMeasure::WithBestSoFarSnapShotOfResults() {
  if (!IsActive() || NoGathering()) return false;
  // IsActive has just returned true, so the object exists and the pointer needs no test.
  return (GetSingleton(false)->_W2 & W2_BestSoFar) != 0;
}

bool QORPEVMeasure::AskIfOption(const QORUnicodeString& word) {
  QORPEVMeasure* m = GetSingleton(false);
  return m && (m->_W2 & W2_Option) && m->_Options && m->_Options->Contains(word);
}

// With both filters set, the type filter wins. When it returns false, filter and matches keep the
// caller's values.
bool QORPEVMeasure::WithExtract(QORUnicodeString& filter, int& matches) {
  if (!IsActive()) return false;
  QORPEVMeasure* m = GetSingleton(false);
  if (m->_W2 & W2_TypeFilter)
    filter = m->_TypeFilter;
  else if (m->_W2 & W2_NameFilter)
    filter = m->_NameFilter;
  else
    return false;
  matches = m->_NbMatches;
  return true;
}

QORZULCockpitTable* QORPEVMeasure::GetCurrentCockpit() {
  return IsActive() ? GetSingleton(false)->_CurrentCockpit : nullptr;
}

// --- initialisation ---

void QORPEVMeasure::MakeSureInitDone() {
  // The harness line is decoded first and the environment text on top of it, so their bits add up.
  // Then the object is either completed by EndOfInit or destroyed: code 66 destroys it even after
  // a harness line was decoded, and code -1 does so when there was no such line.
  bool decoded = false;
  const char* jqt = QORPEVMeasure_JQT();
  if (jqt && *jqt && std::strcmp(jqt, "NULL") != 0) {
    _W0 |= W0_DepthRoot;
    InitByDecodeOptions(jqt);
    decoded = true;
  }
  if (_WithQORPEVMeasureVariable == 0) {
    // A scratch copy: the decision code and the text are what is wanted here, and the session
    // state is not written.
    unsigned char on = QORZUL_LightSession::Get()._MeasureState;
    ReadMeasureVariable(on);
  }
  if (_WithQORPEVMeasureVariable == 1) {
    const std::string text = _QORPEVMeasureVariable().GetString();
    InitByDecodeOptions(text.c_str());
    EndOfInit();
  } else if (_WithQORPEVMeasureVariable == 66 || !decoded) {
    QORZUL_LightSession& ls = QORZUL_LightSession::Get();
    if (ls._MeasureState == 1) ls._MeasureState = 0;
    // Unpublished before it is deleted, so no new request picks up the dying object. After delete
    // this no member may be touched, and the callers go back to g_object.
    if (g_object.load() == this) g_object.store(nullptr);
    delete this;
  } else {
    EndOfInit();
  }
}

// If the file cannot be opened or read, the text keeps its "FILE=" form and is decoded as it
// stands, which ends in a bad line for the keyword FILE. Of a file that can be read, one line is
// used.
void QORPEVMeasure::InitByDecodeOptions(const char* given) {
  if (!given || !*given) return;
  std::string text = given;
  if (text.compare(0, 5, "FILE=") == 0) {
    int fn = 0;
    if (QORFOpen(text.c_str() + 5, "r", &fn) == S_OK && fn) {
      if (QORFEof(fn)) {
        char line[4096];
        if (QORFGets(fn, line, sizeof line) == S_OK) {
          text = line;
          // The line end is not part of the options.
          while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        }
      }
      QORFClose(fn);
    }
  }
  _WithQORPEVMeasureOptions = 1;
  _QORPEVMeasureOptions() = QORUnicodeString(text);
  // A text of 1024 characters is decoded, one of 1025 is remembered but not decoded.
  if (text.size() > 1024) return;
  // "domain=GM+Part,trace" becomes keyword "domain" with value "GM+Part", then "trace" with a null
  // value. Only the first '=' cuts, and "log=" is passed on as null, just like "log".
  ForEachItem(text, ',', [this](const std::string& item) {
    const size_t eq = item.find('=');
    // Texts are cut at a NUL like the C string they stand for.
    const std::string keyword = item.substr(0, eq).c_str();
    const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1).c_str();
    DecodeItem(keyword.c_str(), value.empty() ? nullptr : value.c_str());
    return true;
  });
}

void QORPEVMeasure::DecodeItem(const char* keyword, const char* value) {
  // Setting bit 0x20 lowers the first letter. Keywords starting with a letter outside the list are
  // ignored silently, while unknown ones inside it are reported at the end. A new keyword with
  // another first letter needs that letter added here, or its table entry is not reached.
  const char group = static_cast<char>(*keyword | 0x20);
  if (!std::strchr("cdefghilmnopt", group) || !*keyword) return;
  using qor::measure::ParseInteger;
  using M = QORPEVMeasure;

  struct Bits {
    uint32_t w0, w1, w2;
  };
  struct Word {
    const char* word;
    Bits bits;
  };
  // A keyword sets its bits: always, when its value is on (no value counts
  // as on), and for each word its value contains; decode does the rest.
  struct Keyword {
    const char* name;
    bool needsValue;  // no value is a bad line
    Bits always;
    Bits ifOn;
    std::span<const Word> words;
    void (*decode)(M& m, const char* keyword, const char* value);
  };
  // Words are matched with case, unlike the keywords: "cockpit=gmtype" also switches on operation
  // counting, "cockpit=GMTYPE" does not.
  static constexpr Word kCockpit[] = {{"gmtype", {0, W1_OperationCounting, 0}}};
  static constexpr Word kCriteria[] = {{"CPU", {W0_CPU, 0, 0}},   {"ELS", {W0_ELS, 0, 0}},   {"Ticks", {W0_Ticks, 0, 0}},
                                       {"MEM", {W0_MEM, 0, 0}},   {"DLL", {W0_DLL, 0, 0}},   {"DISK", {W0_DISK, 0, 0}},
                                       {"HEAP", {W0_HEAP, 0, 0}}};
  // Name brings the Type bit along, so "depth=Name" alone sets both levels.
  static constexpr Word kDepth[] = {
      {"Root", {W0_DepthRoot, 0, 0}}, {"Type", {W0_DepthType, 0, 0}}, {"Name", {W0_DepthType | W0_DepthName, 0, 0}}};
  static constexpr Word kDomain[] = {{"Feat", {W0_Feat, 0, 0}},     {"Command", {W0_Command, 0, 0}},
                                     {"Afr", {W0_Afr, 0, 0}},       {"DataIO", {W0_DataIO, 0, 0}},
                                     {"GM", {W0_GM, 0, W2_GMDomain}}, {"Part", {W0_Part, 0, 0}},
                                     {"Unknown", {W0_Other, 0, 0}}};
  // Same words as for domain, but most land in _W1. Unknown shares its _W0 bit with domain, and GM
  // raises W2_GMDomain from either keyword.
  static constexpr Word kDomainInterfaces[] = {{"Feat", {0, 0x2, 0}},   {"Command", {0, 0x1, 0}},
                                               {"Afr", {0, 0x20, 0}},   {"DataIO", {0, 0x10, 0}},
                                               {"GM", {0, 0x4, W2_GMDomain}}, {"Part", {0, 0x8, 0}},
                                               {"Unknown", {W0_Other, 0, 0}}};
  static constexpr Word kForce[] = {{"FeatPurge", {0, W1_FeatPurge | W1_FeatPurgeReport, 0}},
                                    {"PartialLoad", {0, W1_PartialLoad, 0}},
                                    {"CleanLoad", {0, W1_CleanLoad, 0}}};
  constexpr Bits no{0, 0, 0};
  // The choice of column matters: bits under always are set even by "nobox=0", whereas "cache=0"
  // leaves the ifOn bits of cache alone. Keywords are compared whole, so "cache" does not catch
  // "cachebrep".
  static constexpr Keyword kKeywords[] = {
      {"cache", false, no, {0, W1_Cache, 0}, {}, nullptr},
      {"cachebrep", false, no, {0, W1_CacheBrep, 0}, {}, nullptr},
      {"cacheloadbrep", false, no, {0, W1_CacheLoadBrep, 0}, {}, nullptr},
      {"cockpit", false, {0, W1_Cockpit, 0}, no, kCockpit, nullptr},
      {"criteria", true, no, no, kCriteria, nullptr},
      {"depth", true, no, no, kDepth, nullptr},
      {"dll", false, no, {0, W1_Dll, 0}, {}, nullptr},
      {"domain", true, no, no, kDomain, nullptr},
      {"domitf", true, no, no, kDomainInterfaces, nullptr},
      {"exclude", false, no, no, {},
       [](M& m, const char*, const char* v) {
         if (v) AddNodes(m._ExcludeNodes, v, m._W2);
       }},
      {"excludeos", true, no, no, {},
       [](M&, const char*, const char* v) {
         _ExcludeOs() = QORUnicodeString(v);
         _WithExcludeOs = 1;
       }},
      {"factory", false, no, no, {}, [](M&, const char*, const char* v) { _QORGeoFactoryId = v ? ParseInteger(v) : -1; }},
      {"featatclose", false, no, {0, W1_FeatAtClose, 0}, {}, nullptr},
      {"featlevel", false, no, {0, W1_FeatLevel, 0}, {}, nullptr},
      {"featype", false, no, {0, W1_Featype, 0}, {}, nullptr},
      {"featypedirectory", false, no, {0, W1_Featype, W2_FeatypeDirectory}, {}, nullptr},
      {"flushonlastgeofactory", false, no, {0, 0, W2_FlushOnLastGeoFactory}, {}, nullptr},
      {"force", true, no, no, kForce, nullptr},
      {"gmerrors", false, no, {0, 0, W2_GMErrors}, {}, nullptr},
      {"gmlevelupgrade", false, no, no, {},
       [](M&, const char* k, const char* v) {
         // Looked up at the first use of the keyword; the outcome, found or not, is kept for the
         // rest of the process.
         static QORFunctionHandle* entry =
             QORGetFunctionAddress(qor::measure::kStreamLibrary, "QORGMLevelUpgrade", nullptr, -1, 1, 0);
         if (!entry || !entry->address) {
           BadLine(k, v);
           return;
         }
         const int64_t level = v ? ParseInteger(v) : 0;
         // The entry point takes an int. A bare cast would typically turn 5000000000 into
         // 705032704; the clamp gives 2147483647.
         const int clamped = static_cast<int>(level < INT_MIN ? INT_MIN : level > INT_MAX ? INT_MAX : level);
         qor::measure::Protected([&] { reinterpret_cast<LevelUpgradeFunction>(entry->address)(clamped); });
       }},
      {"gmpoolreport", false, no, {0, 0, W2_GMPoolReport}, {}, nullptr},
      {"gmtype", false, {0, W1_OperationCounting, 0}, no, {}, nullptr},
      {"History", false, no, {0, W1_History, 0}, {}, nullptr},
      {"Home", true, no, no, {},
       [](M& m, const char* k, const char* v) {
         // An existing directory is accepted, otherwise it is created. If that fails too, the
         // former home and its bits stay unchanged.
         if (_QORFileAccess(v, 0, 0) != 0 && _QORCreateDirectory(v) != 0) {
           BadLine(k, v);
           return;
         }
         m._Home = QORUnicodeString(v) + "\\";
         m._W0 |= W0_Home | W0_HomeReports;
       }},
      {"Hook", false, no, {0, 0, W2_Hook}, {}, nullptr},
      {"Id", false, no, {0, 0, W2_Id}, {}, nullptr},
      {"include", false, no, no, {},
       [](M& m, const char*, const char* v) {
         if (v) AddNodes(m._IncludeNodes, v, m._W2);
       }},
      {"leaks", false, no, no, {}, [](M&, const char*, const char* v) { _WithLeaks = Flag(v); }},
      {"log", false, no, {W0_Log, 0, 0}, {}, nullptr},
      {"lowlevel", false, no, no, {},
       [](M& m, const char*, const char* v) {
         // Not the rule of Flag: negative numbers are off here as well. No value counts as 1.
         if ((v ? ParseInteger(v) : 1) > 0) {
           m._W1 |= W1_LowLevel;
           m._W2 |= W2_NodeFilter;
         }
       }},
      {"mipmips", true, no, no, {},
       [](M&, const char*, const char* v) {
         _WithMipMips = 1;
         _MipMips() = QORUnicodeString(v);
       }},
      {"name", true, no, no, {},
       [](M& m, const char*, const char* v) {
         m._NameFilter = QORUnicodeString(v);
         m._W2 |= W2_NameFilter;
         // The name and type filters share this counter, so either keyword starts it again from 0.
         m._NbMatches = 0;
       }},
      {"nobox", false, {0, 0, W2_NoBox}, no, {}, nullptr},
      {"Nodes", false, {0, 0, W2_NodeFilter}, no, {}, nullptr},
      {"NoMoreMemory", false, no, no, {},
       [](M& m, const char*, const char* v) {
         const int64_t cap = v ? ParseInteger(v) : 0;
         // Tested while still signed: a negative number made unsigned would be an enormous cap.
         // Zero and below leave the former cap in place.
         if (cap > 0) m._WorkingSetCap = static_cast<uint64_t>(cap);
       }},
      {"Option", false, no, no, {},
       [](M& m, const char*, const char* v) {
         if (!v) return;
         // "Option=a|b" stores both words as keys, with 1 as a mere marker value; AskIfOption
         // later tests for the key.
         ForEachItem(v, '|', [&m](const std::string& word) {
           if (!m._Options) m._Options = new (std::nothrow) QORHashDico(16);
           if (!m._Options) return false;
           m._Options->Insert(QORUnicodeString(word), reinterpret_cast<void*>(1));
           m._W2 |= W2_Option;
           return true;
         });
       }},
      {"pcs", false, {0, 0, W2_Pcs}, no, {},
       [](M& m, const char*, const char* v) {
         // No value or 0 keeps the threshold. "pcs=10" gives 10485760, and a negative number is
         // replaced by the default in EndOfInit.
         const int64_t n = v ? ParseInteger(v) : 0;
         // In double: N MiB for any N, where a 32-bit product would wrap.
         if (n != 0) m._Threshold = static_cast<double>(n) * 1048576.0;
       }},
      {"pcscache", false, no, {0, 0, W2_PcsCache}, {}, nullptr},
      {"playback", false, no, {0, 0, W2_PlayBack}, {}, nullptr},
      {"tag", false, no, no, {}, [](M&, const char*, const char* v) { _QORIZULObjectTag = v ? ParseInteger(v) : 0; }},
      {"trace", false, no, {W0_Trace, 0, 0}, {}, nullptr},
      {"type", true, no, no, {},
       [](M& m, const char*, const char* v) {
         m._TypeFilter = QORUnicodeString(v);
         m._W2 |= W2_TypeFilter;
         m._NbMatches = 0;
       }},
  };

  // The first entry with a matching name handles the item and ends the search. Bits are set before
  // decode runs, so a decoder sees them already in place.
  for (const Keyword& k : kKeywords) {
    if (strcasecmp(keyword, k.name) != 0) continue;
    if (k.needsValue && !value) {
      BadLine(keyword, value);
      return;
    }
    auto set = [this](const Bits& b) {
      _W0 |= b.w0;
      _W1 |= b.w1;
      _W2 |= b.w2;
    };
    set(k.always);
    if ((k.ifOn.w0 | k.ifOn.w1 | k.ifOn.w2) && Flag(value)) set(k.ifOn);
    for (const Word& w : k.words)
      if (Contains(value, w.word)) set(w.bits);
    if (k.decode) k.decode(*this, keyword, value);
    return;
  }
  BadLine(keyword, value);
}

void QORPEVMeasure::EndOfInit() {
  // Leaves before the activation when the current system is named in the excluded text; the object
  // then exists, but is not activated here and gets no derived bits.
  if (_WithExcludeOs == 1) {
    const char* os = QORGetEnv("TsdrvOS_Runtime");
    if (os && _ExcludeOs().SearchSubString(QORUnicodeString(os)) >= 0) return;
  }
  // The order of these tests matters, as each one feeds the next: "cachebrep" alone leads to
  // Cache, then History, then HistoryFollow.
  if (_W1 & (W1_CacheBrep | W1_CacheLoadBrep)) _W1 |= W1_Cache;
  if (_W1 & W1_Cache) _W1 |= W1_History;
  if (_W1 & W1_History) _W1 |= W1_HistoryFollow;
  // Together the three masks cover bits 7 to 30 of _W0. They are written as numbers, so a change
  // to the option bits must be carried over to them and to the masks below.
  if (_W0 & (0x7f80u | 0x7f8000u | 0x7f800000u)) _W0 |= W0_Indicators;
  if ((_W1 & 0x5800000u) || (_W0 & 0x34000000u)) _W0 |= W0_ObjectStats;
  if (_W1 & W1_Featype) _W1 |= W1_FeatAtClose;
  // Catches a threshold that was not given as well as a zero or negative one; the default is 50 *
  // 1048576.
  if (_Threshold < 1.0) _Threshold = 52428800.0;
  // Last, so that the object becomes active with its option words and threshold complete.
  ActivatePriv(_Threshold, nullptr);
}
