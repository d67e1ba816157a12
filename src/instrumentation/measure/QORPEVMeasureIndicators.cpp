// The steps run at each measured event: user exit, play-back, indicators,
// performance watch, object counts, error logging and the test's data files.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <string>

#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULItfName.h"
#include "instrumentation/measure/QORPEVMeasureLinks.h"
#include "QORMathematics/QORZULCockpitTable.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORGetFunctionAddress.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysProcess.h"

using namespace QORPEVOption;

namespace {

// Holds the steps that Gathering calls while the level is on the stack, plus the entries that
// report objects, errors and data files between events. A start opens the context, timer and
// accumulator at _Depth - 1, and the matching end turns them into a report in _Pending or into
// cockpit counts. Object and error reports find their level by walking the same stack inwards to
// outwards. Optional outside code is looked up once and called through Protected. The performance
// step keeps its state per thread, while levels and totals belong to the shared measurement
// object.
std::atomic<uint64_t> g_startSequence{0};
std::atomic<int32_t> g_errorCount{0};
// The last state sent to the play-back, so that the end node sends a stop only when a start is
// still open.
int32_t g_lastPlayBack = 0;

using qor::measure::Protected;

typedef void (*IntEntry)(int);
typedef void (*NameEntry)(QORZULItfName*);

// The filter is looked for anywhere in "Type.Name", so it may span the dot.
bool MipMipsMatch(const QORPEVMeasureContext& c) {
  if (QORPEVMeasureGlobal::_WithMipMips != 1) return false;
  const QORUnicodeString text = c._Type + "." + c._Name;
  return text.SearchSubString(QORPEVMeasureGlobal::_MipMips()) >= 0;
}

// A text as one csv cell: embedded quotes doubled, line ends as blanks.
std::string CsvText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"')
      out += "\"\"";
    else if (c == '\r' || c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

// Per-thread state of the performance step: trivially destructible, so the
// end of process may still find it after thread-local destructors ran.
struct PerformanceState {
  // False by zero initialisation. Performance has to build both timers in the raw storage before
  // reference() or saved() may be used.
  bool made;
  alignas(QORPEVTimer) unsigned char referenceStorage[sizeof(QORPEVTimer)];
  alignas(QORPEVTimer) unsigned char savedStorage[sizeof(QORPEVTimer)];
  QORPEVTimer& reference() { return *reinterpret_cast<QORPEVTimer*>(referenceStorage); }
  QORPEVTimer& saved() { return *reinterpret_cast<QORPEVTimer*>(savedStorage); }
  char operation[128];
  char domain[128];
  void* user;
  // Counts the hits since the last start at depth 1; the second one carries the user pointer.
  int64_t hits;
  // The number of the watched outer level; 0 stops the watch on nested levels.
  int32_t watched;
  int32_t lastHit;
};
thread_local PerformanceState t_perf{};

// Keeps at most 127 characters. strncpy writes no terminator when the source fills the room, hence
// the last line; null gives an empty text.
void CopyCut(char (&to)[128], const char* from) {
  to[0] = '\0';
  if (!from) return;
  std::strncpy(to, from, sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

// The stream service's performance event is its third operation; errors
// it raises are the service's own and are discarded.
void SendPerformanceEvent(QORDUF_STREAM& stream, int kind, const char* operation, const char* domain, void* user,
                          QORPEVMeasureNode& node) {
  // The event lives on this stack and holds plain pointers, so it is good only for the duration of
  // the call.
  QORPEVPerformanceEvent event{kind, operation, domain, user, &node};
  Protected([&] { stream.ServiceOperation3(&event); });
}

}  // namespace

// --- user exit ---

QORPEVMeasureUserExitFunction QORPEVMeasure::_UserExit() {
  static std::once_flag once;
  static QORPEVMeasureUserExitFunction function = nullptr;
  QORPEVMeasure* m = GetSingleton(false);
  // Tested before call_once, so that a call made without a measurement object does not use up the
  // single lookup.
  if (!m) return nullptr;
  std::call_once(once, [m] {
    // The environment names code to run: not in a secure-execution process.
    const char* text = (m->_W1 & W1_FeatPurge) ? qor::measure::kPurgeExit : QORGetSecureEnv("QORPEVMeasureUserExit");
    if (!text) return;
    const std::string s = text;
    // The text reads function.library and is split at the first dot: "MyExit.MyLib.so" gives
    // function "MyExit" and library "MyLib.so". Without a dot nothing is loaded and no line is
    // printed.
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return;
    const std::string fn = s.substr(0, dot), lib = s.substr(dot + 1);
    QORFunctionHandle* h = nullptr;
    if (!fn.empty() && !lib.empty()) h = QORGetFunctionAddress(lib.c_str(), fn.c_str(), nullptr, 0, 1, 0);
    const bool found = h && h->address;
    if (found) {
      m->_W2 |= W2_UserExit;
      m->_UserExitName = QORUnicodeString(fn);
      function = reinterpret_cast<QORPEVMeasureUserExitFunction>(h->address);
    }
    std::cout << "<-- QORPEVMeasureUserExit(" << (found ? "OK" : "KO") << ") from " << fn << " of " << lib
              << std::endl;
  });
  return function;
}

void QORPEVMeasure::UserExits(QORPEVMeasureUserExitFunction function, int kind, const char* operation,
                              const char* domain, void* user) {
  if (!function) return;
  Protected([&] { function(kind, operation, domain, user); });
}

// --- play-back ---

void QORPEVMeasure::AddInPlayBack(bool matched, int kind, QORPEVMeasureNode& node) {
  // The extraction entry hears only of starts and ends whose level matched the filter, whether or
  // not play-back is on.
  if (matched && (kind == 1 || kind == -1)) {
    static void* extracting = qor::measure::SpecQueryEntry("QORZULItfNameExtracting", -1);
    if (extracting) Protected([&] { reinterpret_cast<IntEntry>(extracting)(kind); });
  }
  if (!(_W2 & W2_PlayBack)) return;
  // Predefined nodes are recognised by address. The first-factory node sends -1, the no-more node
  // sends 1, and the end node sends 1 only if -1 was the last state sent. Other nodes leave the
  // play-back alone.
  int state;
  if (&node == &QORPEVMeasureNode::StartFactoryG8())
    state = -1;
  else if (&node == &QORPEVMeasureNode::NoMoreFactoryG8())
    state = 1;
  else if (&node == &QORPEVMeasureNode::GetEnd() && g_lastPlayBack == -1)
    state = 1;
  else
    return;
  static void* playBack = qor::measure::SpecQueryEntry("QORPEVMeasurePlayBack", -1);
  if (playBack) Protected([&] { reinterpret_cast<IntEntry>(playBack)(state); });
  g_lastPlayBack = state;
}

void QORPEVMeasure::NameAutoCompletion(QORZULItfName* name) {
  static void* completion = qor::measure::SpecQueryEntry("QORZULItfNameAutoCompletion", -1);
  if (completion && name) Protected([&] { reinterpret_cast<NameEntry>(completion)(name); });
}

// --- indicators ---

void QORPEVMeasure::ComputerScienceIndicators(unsigned int cls, QORPEVMeasureNode& node, bool&, int kind,
                                              const char* operation, const char* domain, void*,
                                              QORZULItfName* name) {
  unsigned int c = cls;
  if (!SelectedForIndicators(c, node, true)) return;
  // Gathering has already counted this level in _Depth, for a start as well as for an end.
  const int64_t L = _Depth - 1;
  if (L < 0 || L >= MaxLevels) return;
  QORPEVMeasureContext& context = _Contexts[L];
  QORPEVMeasureTimer& timer = _Timers[L];
  if (kind == 1) {
    context.Set(operation, domain, &node, name);
    if (MipMipsMatch(context)) QORMakeStartPoint(nullptr, "QORPEVMeasure", 0);
    timer._Reset();
    timer._Start();
    timer._NbErrors = 0;
    // A process-wide start number: it preserves the order of starts, though reports are appended
    // in the order of ends.
    context._MinimalHistory = ++g_startSequence;
    _Accumulators[L].Reset();
    // Marks the level as one that receives its children's figures; unselected levels stay 0 and
    // are passed over.
    _Measured[L] = 1;
    return;
  }
  if (kind != -1) return;
  timer._Stop();
  QORPEVreport_Measures* r = nullptr;
  try {
    // If the report cannot be made the measure is given up, but the level is still closed below.
    r = new QORPEVreport_Measures(context);
  } catch (...) {
    r = nullptr;
  }
  if (r) {
    timer._GetStopped(*r);
    if (_W0 & W0_DISK) r->_Exclusive._Disk = node._Disk;
    // The full figure goes to the nearest measured ancestor only. If an outer level takes 10 and
    // an inner one 4, the inner adds 4 and the outer keeps 10 - 4 = 6. Adding to farther ancestors
    // would subtract the same 4 twice, as it is already inside their child's full figure.
    for (int64_t k = L - 1; k >= 0; --k)
      if (_Measured[k]) {
        _Accumulators[k].Accumulate(r->_Exclusive);
        break;
      }
    // Zeroed before the subtraction, so the disk figure taken from the node is not reduced by the
    // children's.
    _Accumulators[L]._Disk = 0;
    r->_Exclusive.Substract(_Accumulators[L]);
    // Added after the subtraction, so errors logged at this level are not offset by those of its
    // children.
    if (timer._NbErrors != 0 && timer._NbErrors != 0x666CAFE66FADE666ull) r->_Exclusive._Errors += timer._NbErrors;
    r->_Context._DepthSum = static_cast<uint64_t>(L);
    r->_Context._DepthCount = 1;
    if (r->_Context._MinimalHistory == 0) r->_Context._MinimalHistory = context._MinimalHistory;
    _Pending.push_back(r);
  }
  _Accumulators[L]._Disk = 0;
  // Done even without a report; otherwise later levels would add their figures to one that has
  // ended.
  _Measured[L] = 0;
  if (MipMipsMatch(context)) QORMakeStopPoint(nullptr, "QORPEVMeasure", 0);
  // A count left above zero would make LogQORZULError still choose this level after its end.
  timer._NbErrors = 0;
}

namespace {
void AddObjects(QORZULCockpit& e, const QORPEVMeasureGMData& g) {
  // The delta is summed as unsigned and gets its sign back here: a change of -4096 is held as 2^64
  // - 4096 and becomes -4096 again.
  e._LeanWorkingSetDelta += static_cast<int64_t>(g.leanWorkingSetDelta);
  e._Created += g.created;
  e._Deleted += g.deleted;
  e._Lean += g.lean;
  e._Locked += g.locked;
  e._OtherCreated += g.otherCreated;
  e._OtherDeleted += g.otherDeleted;
}
}  // namespace

// Updates up to three cockpit entries for an ending level: the operation, its caller and the pair
// of both. The caller is the level just below on the stack; the root level has none and gets no
// pair.
void QORPEVMeasure::Capture(QORZULItfName* name) {
  const int64_t L = _Depth - 1;
  if (L < 0 || L >= MaxLevels) return;
  const QORPEVMeasureNode& level = _Levels[L];
  const QORPEVMeasureGMData& g = _GMData[L];
  const QORPEVMeasureNode* parent = L > 0 ? &_Levels[L - 1] : nullptr;
  if (parent && (!parent->_Operation || !*parent->_Operation)) QORZULnull();
  if (!_CurrentCockpit) _CurrentCockpit = new QORZULCockpitTable(0, 4096);
  QORZULCockpitTable& table = *_CurrentCockpit;
  QORZULCockpit* e = table.FindOrInsert(new QORZULCockpit(level._Operation, level._Domain, name));
  if (!e->_Index) QORZULnull();
  QORZULCockpit *caller = nullptr, *pair = nullptr;
  if (parent) {
    caller = table.FindOrInsert(new QORZULCockpit(parent->_Operation, parent->_Domain, parent->_Name));
    if (!caller->_Index) QORZULnull();
    pair = table.FindOrInsert(new QORZULCockpit(caller, e));
    if (!pair->_Index) QORZULnull();
  }
  // The entry of an operation must not itself be a pair, or calls and pairs would be mixed in one
  // count.
  if (e->_Callee) QORZULnull();
  ++e->_Calls;
  if (caller) ++caller->_Callers;
  AddObjects(*e, g);
  e->_DepthSum += static_cast<uint64_t>(L);
  if (pair) {
    if (!pair->IsPair()) QORZULnull();
    ++pair->_Calls;
    AddObjects(*pair, g);
    // The pair is counted at the caller's depth: an operation at level 2 adds 2 to its own entry
    // and 1 to the pair's.
    pair->_DepthSum += static_cast<uint64_t>(L - 1);
  }
}

// --- performance ---

void QORPEVMeasure::Performance(QORPEVMeasureNode& node, bool& result, int kind, const char* operation,
                                const char* domain, void* user) {
  // Watches growth since a reference point and reports a hit when it exceeds the threshold in
  // either direction. Depth 1 opens and closes the watch; deeper levels are checked only in
  // between. A hit restarts the reference, so the next growth is measured from there.
  PerformanceState& s = t_perf;
  if (!s.made) {
    s.made = true;
    new (s.referenceStorage) QORPEVTimer(false);
    new (s.savedStorage) QORPEVTimer(false);
    s.domain[0] = '\0';
  }
  const auto growth = [&s] {
    double cpu, elapsed, g;
    s.reference()._GetStopped(cpu, elapsed, g);
    return g;
  };
  if (_Depth == 1) {
    double figure;
    // The very first event has no reference to compare with: it starts one, takes the current
    // working set as its figure and counts as a hit.
    if (_NbEvents == 1) {
      s.reference()._Reset();
      s.reference()._Start();
      figure = static_cast<double>(QORPEVGetCurrentWorkingSet());
      result = true;
    } else {
      figure = growth();
      // The size is compared without its sign: with a threshold of 100, both 150 and -150 are
      // hits, while exactly 100 is not.
      if (figure < 0 ? -figure > _Threshold : figure > _Threshold) result = true;
    }
    if (kind == 1) {
      s.watched = ++_NbWatchedLevels;
      s.saved() = s.reference();
      // The texts are copied because hits in nested levels are reported under the outer operation,
      // long after this call has returned.
      CopyCut(s.operation, operation);
      CopyCut(s.domain, domain);
      s.user = user;
      s.hits = 0;
      s.lastHit = 0;
    }
    if (result) {
      ++_NbThresholdHits;
      // Without an active stream the hit is counted and the reference restarted, but the threshold
      // keeps its value.
      if (QORDUF_STREAM* stream = QORDUF_STREAM::IsActive(1)) {
        _Threshold = figure;
        ++s.hits;
        SendPerformanceEvent(*stream, kind, operation, s.domain, s.hits == 2 ? s.user : nullptr, node);
      }
      s.reference()._Reset();
      s.reference()._Start();
    }
    // Ends the watch and forgets the user pointer, which belongs to the level that is closing.
    if (kind == -1) {
      s.lastHit = 0;
      s.watched = 0;
      s.user = nullptr;
    }
  } else if (_Depth > 1 && s.watched) {
    // A hit in a nested level is sent as kind 0 under the outer level's names, whatever the event
    // that revealed it.
    const double figure = growth();
    if (figure < 0 ? -figure > _Threshold : figure > _Threshold) {
      if (QORDUF_STREAM* stream = QORDUF_STREAM::IsActive(1)) {
        _Threshold = figure;
        ++s.hits;
        SendPerformanceEvent(*stream, 0, s.operation, s.domain, s.hits == 2 ? s.user : nullptr, node);
      }
      s.reference()._Reset();
      s.reference()._Start();
      result = true;
      s.lastHit = s.watched;
    }
  }
}

// --- object counts ---

void QORPEVMeasure::GMObjectCreations(const char* type) {
  QORPEVMeasure* m = GetSingleton(false);
  if (m && (m->_W0 & W0_ObjectStats) && !(m->_W0 & W0_Inactive)) m->_GMObjectCreations(type);
}

void QORPEVMeasure::GMObjectDeletions(const char* type) {
  QORPEVMeasure* m = GetSingleton(false);
  if (m && (m->_W0 & W0_ObjectStats) && !(m->_W0 & W0_Inactive)) m->_GMObjectDeletions(type);
}

void QORPEVMeasure::GMObjectLeanPurge(const sQORIfWePurgeNonPersistent& p) {
  QORPEVMeasure* m = GetSingleton(false);
  if (m && (m->_W0 & W0_ObjectStats) && !(m->_W0 & W0_Inactive)) m->_GMObjectLeanPurge(p);
}

namespace {
// Returns the deepest level still open as a start, or -1. Direct events and levels that are ending
// do not qualify.
int64_t InnermostStart(const QORPEVMeasure& m) {
  for (int64_t k = m._Depth - 1; k >= 0; --k)
    if (k < QORPEVMeasure::MaxLevels && m._Levels[k]._LevelKind == 1) return k;
  return -1;
}

// Counts one object in the totals, in the nearest measured timer, and in the innermost start as
// its own. Enclosing levels get it as "other", up to and including the first named one. With start
// level 3, level 2 unnamed and level 1 named, levels 2 and 1 count it and level 0 does not.
void CountObject(QORPEVMeasure& m, bool created) {
  if (created)
    ++m._NbCreated;
  else
    ++m._NbDeleted;
  // Limits the walk to the arrays, whose last index is MaxLevels - 1.
  const int64_t top = m._Depth < QORPEVMeasure::MaxLevels ? m._Depth : QORPEVMeasure::MaxLevels;
  if (m._W0 & W0_DepthMask)
    for (int64_t k = top - 1; k >= 0; --k)
      if (m._Measured[k]) {
        if (created)
          ++m._Timers[k]._Value._Created;
        else
          ++m._Timers[k]._Value._Deleted;
        break;
      }
  const int64_t k = InnermostStart(m);
  // No start is open: the object belongs to no level and goes to the outside count.
  if (k < 0) {
    if (created)
      ++m._NbCreatedOutside;
    else
      ++m._NbDeletedOutside;
    return;
  }
  ++(created ? m._GMData[k].created : m._GMData[k].deleted);
  for (int64_t a = k - 1; a >= 0; --a) {
    ++(created ? m._GMData[a].otherCreated : m._GMData[a].otherDeleted);
    if (m._Levels[a]._Name) break;
  }
}
}  // namespace

// After the common count, records which operations, at which level, create objects of the type.
// Both options are required, since operation records exist only with operation counting.
void QORPEVMeasure::_GMObjectCreations(const char* type) {
  CountObject(*this, true);
  if (!(_W1 & W1_Cockpit) || !(_W1 & W1_OperationCounting)) return;
  if (!type || !*type) QORZULnull();
  const int64_t k = InnermostStart(*this);
  if (k < 0) return;
  if (!_ObjectTypes) _ObjectTypes = new QORHashDico(200);
  const QORUnicodeString key(type);
  auto* contexts = static_cast<QORZULCockOperationContextTable*>(_ObjectTypes->Locate(key));
  if (!contexts) {
    contexts = new QORZULCockOperationContextTable(128);
    _ObjectTypes->Insert(key, contexts);
  }
  QORZULCockOperation* op = _Levels[k]._CockOperation;
  if (!op) return;
  const QORZULCockOperationContext probe(static_cast<uint32_t>(k), op);
  QORZULCockOperationContext* c = contexts->Locate(probe);
  if (!c) {
    c = new QORZULCockOperationContext(static_cast<uint32_t>(k), op);
    contexts->Insert(*c);
  }
  // One more run of the operation at this level made objects of the type.
  if (c->_LastRunCount != op->_RunCount) {
    // If run 5 makes three objects, only the first raises _Runs; the first object of run 6 raises
    // it again.
    c->_LastRunCount = op->_RunCount;
    ++c->_Runs;
  }
}

// The type is not used, and the deletion counts for the level open now, not for the one that
// created the object.
void QORPEVMeasure::_GMObjectDeletions(const char*) { CountObject(*this, false); }

void QORPEVMeasure::_GMObjectLeanPurge(const sQORIfWePurgeNonPersistent& p) {
  // Only the innermost start receives the purge; its ancestors do not. The total below grows even
  // when no level is open.
  const int64_t k = InnermostStart(*this);
  if (k >= 0) {
    _GMData[k].lean += static_cast<uint64_t>(p._NbLean);
    _GMData[k].leanWorkingSetDelta += static_cast<uint64_t>(p._WorkingSetDelta);
  }
  _NbLean += static_cast<uint64_t>(p._NbLean);
}

// --- errors and data files ---

void QORPEVMeasure::LogQORZULError(QORError* error) {
  if (!error) return;
  // Counted before the checks, so the number written in a line includes errors met while measuring
  // was off.
  const int32_t n = ++g_errorCount;
  qorcxio();
  QORPEVMeasure* m = GetSingleton(false);
  if (!m || m->IsInactive() || NoGathering()) return;
  const uint32_t id = error->GetId();
  // The same error logged again in succession is ignored. The id is compared too, because a new
  // error may sit at the address of a deleted one.
  if (error == _CurrentError && id == _CurrentErrorId) return;
  _CurrentError = error;
  _CurrentErrorId = id;
  const int64_t top = m->_Depth < MaxLevels ? m->_Depth : MaxLevels;
  // Charged to the innermost level that is an open start or already has errors, and to that level
  // alone.
  for (int64_t k = top - 1; k >= 0; --k)
    if (m->_Levels[k]._LevelKind == 1 || m->_Timers[k]._NbErrors != 0) {
      ++m->_Timers[k]._NbErrors;
      break;
    }
  if (!(m->_W2 & W2_GMErrors)) return;
  // The line starts with an empty cell, then scenario, catalog, message id, class, error number
  // and message. Free texts are quoted through CsvText: a "b" is written as "a ""b""".
  std::string line = ",";
  if (const char* scenario = QORMathJQT::GetValidScenarioName()) line += "\"" + CsvText(scenario) + "\"";
  const char* catalog = error->GetMsgCatalog();
  const char* msgId = error->GetMsgId();
  line += ",";
  line += catalog ? catalog : "GetMsgCatalog";
  line += ",";
  line += msgId ? msgId : "GetMsgId";
  line += ",";
  line += error->IsA() ? error->IsA() : "";
  line += "," + std::to_string(n) + ",";
  line += "\"" + CsvText(error->GetNLSMessage()) + "\"";
  line += ",@QORZULErrors,\n";
  m->_ErrorLines.Append(QORUnicodeString(line));
}

void QORPEVMeasure::AddDataURL(const QORUnicodeString& url, uint64_t size) {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m || m->IsInactive() || NoGathering()) return;
  QORUnicodeString dir, file;
  // A path that cannot be split is left out of the count and of the total size.
  if (QORSplitPath(url, dir, file) != S_OK) return;
  ++m->_NbDataFiles;
  m->_TotalDataSize += size;
  // Strictly larger, so among files of equal size the first one recorded stays.
  if (size > m->_LargestDataSize) {
    m->_LargestDataSize = size;
    m->_LargestDataFile = file;
  }
}

// Returns the number of data files and puts the largest one's name in the argument, which is left
// unchanged when there is no measurement object.
int QORPEVMeasure::GetDataURL(QORUnicodeString& name) {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m) return 0;
  name = m->_LargestDataFile;
  return m->_NbDataFiles;
}
