// Measurement nodes, the level stack and the gathering of events.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <string>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULHashNames.h"
#include "QORMathematics/QORZULItfName.h"
#include "instrumentation/measure/QORPEVMeasureLinks.h"
#include "QORMathematics/QORZULCockpitTable.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

using namespace QORPEVOption;

// Turns start, end and direct events into a stack of levels. An entry point stamps the event's
// kind on the node and passes it to Gathering, which pushes or checks a level, runs the measuring
// steps while that level is still counted in _Depth, then pops it. Operation and domain names are
// compared by address, so an end has to come with the same pointers as its start. Name records
// have one owner at a time: the node, the level or, with feature types, the name table.
QORZUL_DEFINE_POOLED_NEW_N(QORPEVMeasureContext, "G7XP", 10)

const char* const QORPEVMeasureDomain_DataIO = "DataIO";
const char* const QORPEVMeasureDomain_Command = "Command";
const char* const QORPEVMeasureDomain_Feat = "Feat";
const char* const QORPEVMeasureDomain_Polyhedral = "Polyhedral";
const char* const QORPEVMeasureDomain_GeoFactory = "GeoFactory";
const char* const QORPEVMeasureDomain_Part = "Part";
const char* const QORPEVMeasureDomain_Replay = "Replay";
const char* const QORPEVMeasureDomain_ZULGeom = "ZULGeom";
const char* const QORPEVMeasureDomain_Afr = "Afr";

const char* const QORPEVMeasureOperation_Boot = "Boot";
const char* const QORPEVMeasureOperation_Tessellation = "Tessellation";
const char* const QORPEVMeasureOperation_HLRComputer = "HLRComputer";
const char* const QORPEVMeasureOperation_CleanNewerUnused = "CleanNewerUnused";
const char* const QORPEVMeasureOperation_GMSave = "GMSave";
const char* const QORPEVMeasureOperation_GMLoad = "GMLoad";
const char* const QORPEVMeasureOperation_GMCheckUp = "GMCheckUp";
const char* const QORPEVMeasureOperation_GMCreate = "GMCreate";
const char* const QORPEVMeasureOperation_GMClose = "GMClose";
// This name and the next two serve as domains too: QORPEVMeasureDomainClass looks for them in its
// domain argument.
const char* const QORPEVMeasureOperation_GMOpGeo = "Geo";
const char* const QORPEVMeasureOperation_GMOpTopo = "Topo";
const char* const QORPEVMeasureOperation_GMOpAppli = "Appli";
const char* const QORPEVMeasureOperation_Update = "Update";

// Gives the domain as a single bit, so that it can be tested against the option masks. The
// comparison is by address: an equal text held elsewhere falls through to 0x80, as do DataIO and
// null.
unsigned int QORPEVMeasureDomainClass(const char* d) {
  if (d == QORPEVMeasureDomain_Command) return 1;
  if (d == QORPEVMeasureDomain_Feat) return 2;
  if (d == QORPEVMeasureOperation_GMOpGeo || d == QORPEVMeasureOperation_GMOpTopo ||
      d == QORPEVMeasureOperation_GMOpAppli || d == QORPEVMeasureDomain_GeoFactory ||
      d == QORPEVMeasureDomain_Polyhedral || d == QORPEVMeasureDomain_Replay)
    return 4;
  if (d == QORPEVMeasureDomain_ZULGeom || d == QORPEVMeasureDomain_Part) return 8;
  if (d == QORPEVMeasureDomain_Afr) return 0x20;
  return 0x80;
}

// --- nodes ---

QORPEVMeasureNode::QORPEVMeasureNode(int kind, const char* operation, const char* domain,
                                     const char* objectName, void* user)
    : _Operation(operation), _Domain(domain), _User(user), _Kind(kind), _ObjectName(objectName) {}

QORPEVMeasureNode::QORPEVMeasureNode(int kind, const char* operation, const char* domain, void* user)
    : _Operation(operation), _Domain(domain), _User(user), _Kind(kind) {}

QORPEVMeasureNode::QORPEVMeasureNode(const char* operation, const char* domain, void* user)
    : _Operation(operation), _Domain(domain), _User(user) {}

// Copying moves the name record: the source is not const because it loses its _Name, which leaves
// one owner to delete it. The other fields stay in both nodes.
QORPEVMeasureNode::QORPEVMeasureNode(QORPEVMeasureNode& o)
    : _Operation(o._Operation), _Domain(o._Domain), _User(o._User), _LevelKind(o._LevelKind),
      _LevelCount(o._LevelCount), _Level(o._Level), _Kind(o._Kind), _LevelMarks(o._LevelMarks),
      _CockOperation(o._CockOperation), _Name(o._Name), _ObjectName(o._ObjectName), _Disk(o._Disk) {
  o._Name = nullptr;
}

QORPEVMeasureNode& QORPEVMeasureNode::operator=(QORPEVMeasureNode& o) {
  if (this == &o) return *this;
  // When both nodes hold the same record it is kept, as it is about to be taken over from the
  // source.
  if (_Name != o._Name) delete _Name;
  _Operation = o._Operation;
  _Domain = o._Domain;
  _User = o._User;
  _LevelKind = o._LevelKind;
  _LevelCount = o._LevelCount;
  _Level = o._Level;
  _Kind = o._Kind;
  _LevelMarks = o._LevelMarks;
  _CockOperation = o._CockOperation;
  _Name = o._Name;
  _ObjectName = o._ObjectName;
  _Disk = o._Disk;
  o._Name = nullptr;
  return *this;
}

QORPEVMeasureNode::~QORPEVMeasureNode() { Clear(); }

// May be called repeatedly, since the deleted name becomes null; the end of process clears the
// predefined nodes this way. With operation and domain null, Gathering then ignores the node.
// Kind, level and object name are left as they were.
void QORPEVMeasureNode::Clear() {
  delete _Name;
  _Name = nullptr;
  _Operation = _Domain = nullptr;
  _User = nullptr;
  _LevelMarks = 0;
  _Disk = 0;
}

namespace {
// The predefined nodes are never destroyed: the end of process still gathers
// them after the statics made during the run are gone.
QORPEVMeasureNode* Predefined(int which) {
  // Placement in raw storage registers no destructor. The first call builds all four nodes,
  // whichever one is asked for.
  alignas(QORPEVMeasureNode) static unsigned char storage[4][sizeof(QORPEVMeasureNode)];
  static QORPEVMeasureNode* nodes[4] = {
      new (storage[0]) QORPEVMeasureNode(QORPEVMeasureOperation_Boot, QORPEVMeasureDomain_GeoFactory, nullptr),
      new (storage[1]) QORPEVMeasureNode("cleanBeforeExit", "Session", nullptr),
      new (storage[2]) QORPEVMeasureNode("Start_FirstFactoryG8", "Session", nullptr),
      new (storage[3]) QORPEVMeasureNode("MoMore_FactoryG8", "Session", nullptr)};
  return nodes[which];
}
}  // namespace

QORPEVMeasureNode& QORPEVMeasureNode::GetBegin() { return *Predefined(0); }
QORPEVMeasureNode& QORPEVMeasureNode::GetEnd() { return *Predefined(1); }
QORPEVMeasureNode& QORPEVMeasureNode::StartFactoryG8() { return *Predefined(2); }
QORPEVMeasureNode& QORPEVMeasureNode::NoMoreFactoryG8() { return *Predefined(3); }

// Tells whether the node filter lets the node through, and counts the question under
// "Operation.Domain". An exclusion wins over an inclusion. An include list binds only its own
// operation: if "Update" lists "Part", then "Update" in "Feat" is refused, while an operation
// without lists passes.
bool QORPEVMeasureNode::IsEnable() const {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || !(m->_W2 & W2_NodeFilter) || !_Operation || !_Domain) return true;
  const std::string key = std::string(_Operation) + "." + _Domain;
  QORZULHashNames*& counts = QORPEVMeasureGlobal::_VariableNodes;
  if (!counts) counts = new QORZULHashNames(32);
  if (counts) {
    uint64_t n = 0;
    // The count is stored directly as the associated value, so a key seen for the third time goes
    // from 2 to 3 without a record of its own.
    if (counts->Locate(key.c_str(), n))
      counts->SetAssoc(const_cast<char*>(counts->Locate(key.c_str(), n)), reinterpret_cast<void*>(n + 1));
    else
      counts->Insert(key.c_str(), 1);
  }
  const QORUnicodeString op(_Operation), dom(_Domain);
  auto listed = [&](QORHashDico* table, bool& hasList) {
    hasList = false;
    if (!table) return false;
    void* v = table->Locate(op);
    // Null and 1 both mean that the operation has no domain list; only another value may be cast
    // to a list.
    if (!v || v == reinterpret_cast<void*>(1)) return false;
    hasList = true;
    return static_cast<QORListValQORUnicodeString*>(v)->Locate(dom) > 0;
  };
  bool hasList = false;
  if (listed(QORPEVMeasureGlobal::_ExcludeNodes, hasList)) return false;
  const bool in = listed(QORPEVMeasureGlobal::_IncludeNodes, hasList);
  // The second lookup has overwritten hasList, so it speaks here of the include table alone.
  return hasList ? in : true;
}

// Searches from the innermost level outwards for an open start that carries a name. Unnamed
// levels, direct events and levels already ending are passed over. The result points into the
// level stack, so a later push or pop can change what it holds.
QORPEVMeasureNode* QORPEVMeasureNode::GetWorkingTransactionalNode() {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->_Depth == 0 || m->_Depth > 511) return nullptr;
  for (int64_t i = m->_Depth - 1; i >= 0; --i)
    if (m->_Levels[i]._LevelKind == 1 && m->_Levels[i]._Name) return &m->_Levels[i];
  return nullptr;
}

// strcmp promises only the sign of its result; it is reduced here to -1, 0 or 1.
int QORPEVCompareTexts(const char* a, const char* b) {
  if (!a || !b) QORZULnull();
  const int c = std::strcmp(a, b);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// --- contexts ---

namespace qor::measure {

// Null means that the library or the entry was not found. Callers keep the result in a function
// static, so the lookup is made once per entry and a failure is remembered too.
void* SpecQueryEntry(const char* entry, int mode) {
  QORFunctionHandle* h = QORGetFunctionAddress(kSpecQueryLibrary, entry, nullptr, mode, 1, 0);
  return h ? h->address : nullptr;
}

}  // namespace qor::measure

namespace {
typedef int (*ContextCompletion)(QORZULItfName*, QORUnicodeString&, QORUnicodeString&);
}

QORPEVMeasureContext::QORPEVMeasureContext(const char* operation, const char* domain, QORZULItfName* name) {
  Set(operation, domain, nullptr, name);
}

// Names the context. With a name record the completion entry is tried first; the texts are built
// here if there is no such entry or it does not return 1. An object name on the node then comes
// first. Otherwise "Update" in "Part" gives type "Part.Update" with feature types and no depth
// naming, else type "Part"; the name is "Update" in both cases. In the Command domain the second
// form uses the operation as type as well.
void QORPEVMeasureContext::Set(const char* operation, const char* domain, QORPEVMeasureNode* node,
                               QORZULItfName* name) {
  bool done = false;
  if (name) {
    static void* completion = qor::measure::SpecQueryEntry("QORPEVMeasureContextAutoCompletion", -1);
    if (completion) {
      done = true;  // also when it raises
      qor::measure::Protected(
          [&] { done = reinterpret_cast<ContextCompletion>(completion)(name, _Type, _Name) == 1; });
    }
  }
  if (!done) {
    QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
    if (node && node->_ObjectName) {
      _Type = QORUnicodeString(operation ? operation : domain ? domain : "");
      _Name = QORUnicodeString(node->_ObjectName);
    } else if (m && (m->_W1 & W1_Featype) && !(m->_W0 & W0_DepthName)) {
      std::string t;
      if (domain) t = std::string(domain) + ".";
      if (operation) t += operation;
      _Type = QORUnicodeString(t);
      _Name = QORUnicodeString(operation ? operation : "");
    } else {
      if (domain == QORPEVMeasureDomain_Command && operation)
        _Type = QORUnicodeString(operation);
      else
        _Type = QORUnicodeString(domain ? domain : "");
      _Name = QORUnicodeString(operation ? operation : "");
    }
  }
  _ClassCode = QORPEVMeasureDomainClass(domain);
  // A sum does not depend on order, so swapping type and name gives the same key; equality
  // therefore has to compare the texts too.
  _Key = static_cast<uint32_t>(_Type.ComputeHashKey() + _Name.ComputeHashKey());
}

// The numbers are compared first, as they settle most differences without reading texts. Only 2
// from Compare counts as equal here, whereas the level filters in Gathering accept whatever is not
// 0.
bool QORPEVMeasureContext::operator==(const QORPEVMeasureContext& o) const {
  if (this == &o) return true;
  return _Key == o._Key && _ClassCode == o._ClassCode && _Type.Compare(o._Type) == 2 &&
         _Name.Compare(o._Name) == 2;
}

// --- entry points ---

namespace {
// Kinds are 1 for a start, -1 for an end, 0 for a direct event and -2 for the end of measures. The
// node is stamped only when there is an active object to gather it.
QORPEVMeasure* Gatherer(QORPEVMeasureNode& node, int kind) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->IsInactive()) return nullptr;
  node._Kind = kind;
  return m;
}

// The number is shared by both arrows and all threads, so it orders the trace lines. The entering
// line shows the depth with the level counted, the leaving line the depth after it was removed.
void Trace(const char* arrow, int64_t depth, int kind, const QORPEVMeasureNode& n) {
  static std::atomic<uint64_t> counter{0};
  const uint64_t number = ++counter;
  std::cout << arrow << "QORPEVMeasure::TraceStackLevel( " << " Depth=" << depth << " Op=" << kind << " #"
            << number << " ) " << n._Operation << " : " << n._Domain << std::endl;
}
}  // namespace

// Returns false whatever Gathering answers, like the three entry points that follow.
bool QORPEVMeasure::StartPush(QORPEVMeasureNode& node) {
  if (QORPEVMeasure* m = Gatherer(node, 1)) m->Gathering(node);
  return false;
}
bool QORPEVMeasure::EndPop(QORPEVMeasureNode& node) {
  if (QORPEVMeasure* m = Gatherer(node, -1)) m->Gathering(node);
  return false;
}
bool QORPEVMeasure::Direct(QORPEVMeasureNode& node) {
  if (QORPEVMeasure* m = Gatherer(node, 0)) m->Gathering(node);
  return false;
}
// Kind -2 neither pushes nor pops. It reaches the trace, the user exit and the play-back, but
// skips indicators, cockpit and performance.
bool QORPEVMeasure::EndMeasures(QORPEVMeasureNode& node) {
  if (QORPEVMeasure* m = Gatherer(node, -2)) m->Gathering(node);
  return false;
}

// Asks the selection question without pushing a level or changing the node.
bool QORPEVMeasure::PrefetchCSI(QORPEVMeasureNode& node) {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m || m->IsInactive() || !(m->_W0 & W0_DepthMask)) return false;
  unsigned int c = 0;
  return m->SelectedForIndicators(c, node, false);
}

// Decides whether a level gets indicators and returns its domain class in c. The low byte of _W1
// lists classes that are not measured inside themselves. With mask 4, class 4 directly under 4 is
// refused and class 4 under 8 is accepted. Under a parent of class 0 the outer contexts are
// searched for the same class, unless parentOnly is set.
bool QORPEVMeasure::SelectedForIndicators(unsigned int& c, const QORPEVMeasureNode& n,
                                          bool parentOnly) const {
  c = QORPEVMeasureDomainClass(n._Domain);
  if (n._Domain == QORPEVMeasureOperation_GMOpGeo && (_W1 & 0xFF)) return false;
  const int64_t d = _Depth;
  if ((_W0 & W0_DepthMask) == W0_DepthRoot && !(d == 1 || c == 1)) return false;
  // Bits 7 to 14 restrict the domains, and zero there means no restriction. For example 0x200
  // shifted by 7 is 4, which lets only class 4 through.
  const uint32_t domains = (_W0 >> 7) & 0xFF;
  if (domains && !(domains & c)) return false;
  if ((_W1 & 0xFF) & c) {
    if (d < 2) return true;
    // _Depth counts the current level, whose context is at d - 1, so its parent is at d - 2.
    const uint32_t parent = _Contexts[d - 2]._ClassCode;
    if (parent & c) return false;
    if (parent != 0 || parentOnly) return true;
    for (int64_t k = d - 2; k >= 0; --k)
      if (_Contexts[k]._ClassCode & c) return false;
  }
  return true;
}

namespace {
// A handled-object identity: a specification number and a transient object.
bool HasIdentity(const QORZULItfName* name) { return name->_SpecNumber != 0 && name->_Transient != nullptr; }

// The name table of the handled objects, made on first use.
QORZULItfNameByDiezele* NameTable(QORPEVMeasure& m) {
  // Numbers the tables across measurement objects: one made after a reset gets the next number,
  // not 1 again.
  static std::atomic<uint32_t> sequence{0};
  if (!m._NameTables[0]) {
    QORUnicodeString largest;
    // The table's text is the name of the largest data file recorded up to now by AddDataURL.
    QORPEVMeasure::GetDataURL(largest);
    _QORZULItfInputData input;
    input.value = ++sequence;
    input.text = largest;
    m._NameTables[0] = new QORZULItfNameByDiezele(input, 4096);
  }
  return static_cast<QORZULItfNameByDiezele*>(m._NameTables[0]);
}

// The level gives up its name record: it stays in the name list with feature
// types, else it is deleted.
void ReleaseLevelName(QORPEVMeasure& m, QORPEVMeasureNode& level) {
  if (!(m._W1 & W1_Featype)) delete level._Name;
  level._Name = nullptr;
}
}  // namespace

// Handles one event in three stages: update the stack by kind, run the steps with the level in
// place, then remove the level for an end or a direct event. The returned value can become true
// only through Performance. Events without an operation or domain text are dropped before they are
// counted.
bool QORPEVMeasure::Gathering(QORPEVMeasureNode& n) {
  if (IsInactive() || NoGathering()) return false;
  if (!n._Operation || !*n._Operation || !n._Domain || !*n._Domain) return false;
  if (_NbEvents++ == 0) _Levels[0]._LevelCount = 0;
  int64_t d = _Depth;
  // A push writes entry d, so the last usable value is MaxLevels - 1. The test comes before the
  // stack is touched.
  if (d > MaxLevels - 1) {
    std::cout << "<** QORPEVMeasure::Gathering( INVALID STACK LEVEL : " << d << std::endl;
    qorzulthrow();
    return false;
  }
  const int kind = n._Kind;
  const int64_t before = d;
  bool match = false;
  bool result = false;
  // Kept apart because a start may hand n._Name to the level or the table and null it, while the
  // indicators still need the name that came in.
  QORZULItfName* const incoming = n._Name;

  auto push = [&](QORZULCockOperation* op, QORZULItfName* name) {
    QORPEVMeasureNode& level = _Levels[d];
    if (_W0 & W0_ObjectStats) _GMData[d].Reset();
    level._Operation = n._Operation;
    level._Domain = n._Domain;
    level._LevelKind = kind;
    level._CockOperation = op;
    // A popped entry is reused, so a different name still held there is released before the new
    // one is stored.
    if (level._Name != name) ReleaseLevelName(*this, level);
    level._Name = name;
    ++level._LevelCount;
    // _LevelCount numbers the events at one depth under the same parent. Two children get 1 and 2;
    // after the next push of a parent its children start again from 1.
    if (d + 1 < MaxLevels) _Levels[d + 1]._LevelCount = 0;
    n._Level = d;
    ++d;
  };

  if (kind == -1) {
    // An end has to close the innermost level; another operation or domain is a broken pairing and
    // goes to QORZULnull.
    if (d < 1 || _Levels[d - 1]._Operation != n._Operation || _Levels[d - 1]._Domain != n._Domain)
      QORZULnull();
    _Levels[d - 1]._LevelKind = -1;
    // The filter's answer was stored at the start, so the end reports the same match without
    // comparing names again.
    match = (_Levels[d - 1]._LevelMarks & 1) != 0;
  } else if (kind == 0) {
    _Levels[d]._LevelMarks = 0;
    // A direct event takes no name: the record, if there is one, stays with the caller's node.
    push(nullptr, nullptr);
  } else if (kind == 1) {
    QORZULCockOperation* op = nullptr;
    if (_W1 & W1_OperationCounting) {
      if (!_Operations) _Operations = new QORZULCockOperationTable(1024);
      // The lookup uses a temporary record; one is allocated only for a pair not yet in the table.
      // Its run count later lets _GMObjectCreations tell one run from the next.
      const QORZULCockOperation probe(n._Operation, n._Domain);
      op = _Operations->Locate(probe);
      if (!op) {
        op = new QORZULCockOperation(n._Operation, n._Domain);
        _Operations->Insert(*op);
      }
      ++op->_RunCount;
    }
    QORZULItfName* name = nullptr;
    if (n._Name) {
      if (_W1 & W1_Featype) {
        // With feature types only a name with an identity enters the level. Otherwise the node
        // keeps its record and the level stays unnamed.
        if (HasIdentity(n._Name)) {
          QORZULItfNameByDiezele* table = NameTable(*this);
          if (!table) QORZULnull();
          name = table->Locate(n._Name);
          // The table already has this object: its own record is used with the current transient,
          // and the caller's record remains with the node.
          if (name) {
            name->SetTransient(n._Name->_Transient);
          } else if (table->Insert(n._Name)) {
            name = n._Name;  // the table owns it from now on
            n._Name = nullptr;
          }
        }
      } else {
        // Without feature types the level becomes the owner and deletes the record when it is
        // popped.
        name = n._Name;
        n._Name = nullptr;
      }
    }
    _Levels[d]._LevelMarks = 0;
    // The type filter takes precedence: when it is on, the name filter is not consulted.
    if (name && (_W2 & W2_TypeFilter)) {
      match = name->_Type.Compare(_TypeFilter) != 0;
    } else if (name && (_W2 & W2_NameFilter)) {
      match = name->_FeatureName.Compare(_NameFilter) != 0;
    }
    if (match) {
      _Levels[d]._LevelMarks |= 1;
      ++_NbMatches;
    }
    push(op, name);
  }
  // Published before the steps, which find the current level at _Depth - 1, for a start, a direct
  // event and an end alike.
  _Depth = d;

  if (_W0 & W0_Trace) Trace(" -> ", d, kind, n);
  if (QORPEVMeasureUserExitFunction exit = _UserExit())
    UserExits(exit, kind, n._Operation, n._Domain, n._User);
  if ((_W2 & W2_PlayBack) || (match && (kind == 1 || kind == -1))) AddInPlayBack(match, kind, n);

  if (kind != -2) {
    if ((_W0 & W0_DepthMask) && (kind == 1 || kind == -1)) {
      unsigned int c = 0;
      if (SelectedForIndicators(c, n, false))
        ComputerScienceIndicators(c, n, result, kind, n._Operation, n._Domain, n._User, incoming);
    }
    // Captured at the end, when the level's object counts are complete, and before the pop
    // releases its name.
    if ((_W1 & W1_Cockpit) && kind == -1 && _Depth >= 1) Capture(incoming);
    if (_W2 & W2_Pcs) Performance(n, result, kind, n._Operation, n._Domain, n._User);
  }

  d = _Depth;
  if (kind == 0) {
    d = before;
  } else if (kind == -1) {
    // Reports wait until the outermost level ends. They were appended as levels ended, inner
    // before outer, so walking backwards inserts an outer level ahead of those nested in it.
    if (d == 1 && (_W0 & W0_DepthMask) && !_Pending.empty()) {
      if (!_SessionCockpit) _SessionCockpit = new QORZULCockpitTable(static_cast<int>((_W0 >> 15) & 0xFF), 2048);
      for (size_t i = _Pending.size(); i-- > 0;) {
        if (_SessionCockpit) _SessionCockpit->Insert(*_Pending[i]);
        delete _Pending[i];
      }
      _Pending.clear();
    }
    QORPEVMeasureNode& level = _Levels[d - 1];
    // The object counts have to reach the name record now, because ReleaseLevelName drops the
    // level's pointer to it.
    if (level._Name && (_W1 & W1_Featype)) {
      if (HasIdentity(level._Name)) NameAutoCompletion(level._Name);
      ++level._Name->_UpdateCount;
      level._Name->_GMData.AddMeasure(_GMData[d - 1]);
    }
    ReleaseLevelName(*this, level);
    --d;
    // The node remembers the level it was pushed at. If it was level 2 and the pop leaves depth 4,
    // some ends were missed: once qorzulthrow returns, levels 2 and 3 give up their names and the
    // depth becomes 2.
    if (n._Level != d && n._Level >= 0 && n._Level <= MaxLevels - 1) {
      std::cout << "<** QORPEVMeasure::Gathering( RATTRAP STACK LEVEL : " << d << "-> " << n._Level << std::endl;
      qorzulthrow();
      // Abandoned levels give up their name records as a pop would.
      for (int64_t k = n._Level; k < d; ++k) ReleaseLevelName(*this, _Levels[k]);
      d = n._Level;
    }
  }
  _Depth = d;
  if (_W0 & W0_Trace) Trace(" <- ", d, kind, n);
  return result;
}
