// The flush of the measurement: the main report "QORPEVMeasure.csv" with its
// opening block and "@CSI", the sections of the other report writers in
// their order, and the line report.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORMakePoint.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORZULemory.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/reports/QORPEVReportFiles.h"
#include "instrumentation/reports/QORPEVReportText.h"
#include "QORMathematics/QORZULCockpitTable.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysReportFile.h"

using namespace QORPEVOption;
using qor::reports::Cell;
using qor::reports::Out;

namespace {

// Writes the collected measures out: the main report, one row of the line report and one file per
// feature type. FlushReporting first completes the data by reading the session timer, moving
// pending cockpits into the session table and adding up features by type. It then opens the files
// and lets the section writers fill one buffer, which goes to the main file in a single write at
// the end. Several sections use up their data: FlushClearance deletes the session table, and the
// log and error writers empty their lists, so a later flush does not repeat them.
unsigned long long U(uint64_t v) { return static_cast<unsigned long long>(v); }
long long S(int64_t v) { return static_cast<long long>(v); }

// Doubles are written as integers, truncated; a negative or NaN value is 0.
unsigned long long D(double v) {
  // Written as a negated comparison because a NaN fails every comparison and so lands here too.
  if (!(v > 0.0)) return 0;
  // The literal is 2^64, the first value the integer cannot hold; the cast is undefined from there
  // on, so the result stays at the maximum.
  if (v >= 1.8446744073709552e19) return ~0ull;
  return static_cast<unsigned long long>(v);
}

const char* Text(const QORUnicodeString& s) { return s.ConvertToChar(); }


// Labels run on without a separator and a plus ends the group: CPU and MEM give
// "Criteria=CPUMEM+". The flag any is tested apart from the items, so a bit without a label still
// yields a title with nothing after it.
void Group(std::string& how, bool any, const char* title, std::initializer_list<std::pair<bool, const char*>> items) {
  if (!any) return;
  how += title;
  for (const auto& i : items)
    if (i.first) how += i.second;
  how += "+";
}

void NodeTable(std::string& how, const char* title, QORHashDico* table) {
  if (!table) return;
  how += title;
  // Keys and lists count from 1, hence the inclusive bounds.
  for (int i = 1; i <= table->Size(); ++i) {
    how += table->GetKey(i)->GetString();
    void* v = table->GetValue(i);
    // A value of null or 1 marks a key without a list. Any other value is taken as a pointer to a
    // string list and written in brackets: "Include=key[a b ]+".
    if (v && v != reinterpret_cast<void*>(1)) {
      auto* list = static_cast<QORListValQORUnicodeString*>(v);
      how += "[";
      for (int k = 1; k <= list->Size(); ++k) how += (*list)[k].GetString() + " ";
      how += "]";
    }
    how += "+";
  }
}

// Reporting is off unless the variable holds exactly "1"; an unset variable or any other text
// stops the flush before it touches anything.
bool Enabled() {
  const char* v = QORGetEnv("QORPEVMeasureGlobalEnable");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace

void QORPEVMeasureGlobal::GetClearance(QORPEVMeasureClearance& r) {
  const char* fw = QORZULIsUnderJQT::GetFwName();
  const char* test = QORZULIsUnderJQT::GetJQTName();
  // The lookups may return null, and an empty string stands in; FlushClearance leaves out the
  // lines of empty names.
  r._FwName = QORUnicodeString(fw ? fw : "");
  r._TestName = QORUnicodeString(test ? test : "");
  r._NbDataURL = QORPEVMeasure::GetDataURL(r._DataURL);
  r._LargestDataSize = _LargestDataSize;
  r._TotalDataSize = _TotalDataSize;
  r._SoftLevel = QORGeoAbendInfo::Get_ZULGVQ();
  r._Reserved = 0;
  // Reads the timer without stopping it, so a later flush covers the session from its start again.
  r._Session = QORPEVMeasureClearance::_SessionTimer().Reading();
}

void QORPEVMeasureGlobal::FlushReporting() {
  if (!Enabled()) return;
  qorzulem();
  auto* self = static_cast<QORPEVMeasure*>(this);

  QORPEVreport_Measures snapshot;
  QORPEVMeasureClearance::_SessionTimer()._GetStopped(snapshot);
  // Each flush adds one session total, measured from the start of the session and not from the
  // previous flush.
  _Summary.AddMeasure(snapshot);

  if ((_W0 & W0_DepthMask) && !_Pending.empty()) {
    if (!_SessionCockpit) _SessionCockpit = new QORZULCockpitTable(static_cast<int>((_W0 >> 15) & 0xFF), 2048);
    // Works from the last pending entry back to the first. The vector owns the entries: each is
    // deleted once Insert has had it, and the clear afterwards keeps a later flush from meeting
    // dead pointers.
    for (size_t i = _Pending.size(); i-- > 0;) {
      _SessionCockpit->Insert(*_Pending[i]);
      delete _Pending[i];
    }
    _Pending.clear();
  }

  // Features by type: one aggregate entry per type name.
  if (auto* names = static_cast<QORZULItfNames*>(_NameTables[0])) {
    for (int i = 0; i < names->Size(); ++i) {
      QORZULItfName* f = names->Get(i);
      // The name table also holds entries that are not type records; these are passed over.
      if (!f || !(f->_Flags & QORZULItfName::TypeRecord)) continue;
      if (!self->_TypeTable) {
        _QORZULItfInputData input;
        input.value = 1;
        input.text = _ReportString;
        self->_TypeTable = new QORZULItfNameByType(input, 4096);
        if (!self->_TypeTable) return;
      }
      // A temporary entry with only the type and the flag set, used as the search key so that
      // nothing is allocated when the type is already known.
      QORZULItfName probe(_QORZULItfIdentifier(), "");
      probe._Type = f->_Type;
      probe._Flags |= QORZULItfName::TypeRecord;
      QORZULItfName* a = self->_TypeTable->Locate(&probe);
      if (!a) {
        a = new QORZULItfName(_QORZULItfIdentifier(), "");
        if (!a) return;
        a->_Type = f->_Type;
        a->_Flags |= QORZULItfName::TypeRecord;
        // The table holds the new entry from here on, and the sums below go on through the same
        // pointer.
        self->_TypeTable->Insert(a);
      }
      a->_GMData.AddMeasure(f->_GMData);
      a->_UpdateCount += f->_UpdateCount;
      a->_UpToDateCount += f->_UpToDateCount;
      a->_WorkingResultCount += f->_WorkingResultCount;
      // One feature without a positive dimension makes the sum unknown, and -1 then sticks: 3 and
      // 2 give 5, while 3, 0 and 2 give -1. FlushFeatype handles such a sum separately.
      if (a->_CumulatedDim >= 0) a->_CumulatedDim = f->_CumulatedDim > 0 ? a->_CumulatedDim + f->_CumulatedDim : -1;
    }
  }

  unsigned char isNew = 0;
  int mainFile = 0;
  // Without a main report the line report and the feature-type files are skipped as well.
  if (!QORPEVMeasure::OpenMainCSV(isNew, mainFile)) return;
  if (mainFile != 0) {
    unsigned char firstLine = 0, lineOpen = 0;
    int lineFile = 0;
    QORPEVMeasure::OpenCSV(firstLine, lineOpen, lineFile);

    QORechSetOfChar buffer;
    // Written without a condition, while the sections below appear only if they have data or their
    // option is set.
    FlushClearance(buffer);
    if (_VariableNodes) FlushVariableNodes(buffer);
    if (!_FeatureSets.empty() || self->_TypeTable) SetUpdatedStatusReporting(buffer);
    if (_ReportLines.Size() > 0) SetAsynchronousLOG(buffer);
    if (HasLeanRoots()) FlushLeanRoots(buffer);
    if (HasStackTraces()) FlushStackTraces(buffer);
    if (_ErrorLines.Size() > 0) FlushGMErrors(buffer);
    if (QORGeoAbendInfo* abend = QORGeoAbendInfo::HasSomethingToDump()) abend->DumpForQORPEVMeasure(buffer);
    if (_CurrentCockpit) FlushCockpitGraph(buffer);
    if (_ObjectTypes) FlushGMTypes(buffer);
    if (_W1 & W1_LowLevel) ReportGMLowLevelIndicators(buffer);
    if (_W1 & W1_Dll) FlushDLL(buffer);

    if (lineOpen) {
      QORPEVMeasureClearance c;
      GetClearance(c);
      QORechSetOfChar line;
      // The heading goes only into a line file that did not exist before this run opened it.
      if (firstLine)
        Out(line, "Framework,TestCases,DataURL,DataMaxSize,DataSumSize,ElapsedMilliseconds,WorkingSetPEAK,#DLL,"
                  "SizeDLL,GVQLevel,UserExit,GeoPEAK,TopoPEAK,\n");
      Out(line, "%s,%s,%s,%llu,%llu,", Cell(c._FwName).c_str(), Cell(c._TestName).c_str(), Cell(c._DataURL).c_str(),
          U(c._LargestDataSize), U(c._TotalDataSize));
      // The fourth figure is the SizeDLL column, written as a constant 0.
      Out(line, "%llu,%llu,%llu,%llu,%llu,", D(c._Session._Elapsed), U(static_cast<uint64_t>(c._Session._WorkingSet)),
          U(c._Session._Modules), 0ull, U(static_cast<uint64_t>(static_cast<int64_t>(c._SoftLevel))));
      Out(line, "%s,", Cell(_UserExitName).c_str());
      Out(line, "\n");
      line.Write(lineFile);
      QORFClose(lineFile);
    }
    // The buffer is written once, after all sections are in it.
    const uint64_t written = buffer.Write(mainFile);
    // The close runs before the test, so the file is closed even after a short write. Its result
    // counts too, because buffered data may fail only then.
    const bool closed = QORFClose(mainFile) == S_OK;
    if (written != buffer.GetUsedBytes() || !closed) {
      std::printf("<** QORPEVMeasure  unable to write main report :  %s\n", Text(_ReportStrings[1]));
      std::fflush(stdout);
    }
  }
  // Comes after the main report because it uses the type table filled at the start of the flush;
  // its files are opened one by one, apart from the buffer.
  if ((_W1 & W1_Featype) && (_W2 & W2_FeatypeDirectory) && self->_TypeTable && self->_TypeTable->Size() > 0)
    FlushFeatype();
}

void QORPEVMeasureGlobal::FlushClearance(QORechSetOfChar& b) {
  QORPEVMeasureClearance c;
  GetClearance(c);
  // Adds up the entries of the session table. Its count is therefore the number of entries, while
  // measures below adds up how often each was measured.
  QORPEVreport_PCS whole;
  std::vector<QORZULCockpit*> list;
  uint64_t measures = 0;
  if (_SessionCockpit)
    for (int i = 1; i <= _SessionCockpit->GetNumberOfIndex(); ++i)
      if (QORZULCockpit* e = _SessionCockpit->GetByIndex(i)) {
        measures += static_cast<uint64_t>(e->_Count);
        whole.AddMeasure(e->_Sum);
        list.push_back(e);
      }
  // A stable sort keeps entries of equal ratio in table order, so their rows do not change places
  // by chance.
  std::stable_sort(list.begin(), list.end(),
                   [](const QORZULCockpit* a, const QORZULCockpit* x) { return SortQORZULCockpitByRatioLucid(a, x) < 0; });
  uint64_t peak = 0, modules = 0, moduleBytes = 0;
  // Forced, so the peak and module lines do not depend on the chosen criteria.
  QORPEVGetCodeDataPeaks(peak, modules, moduleBytes, true);

  Out(b, "@ElucidationTags,\n");
  Out(b, ",What,\"#1-2013-48-QORPEVMeasure\",\n");
  std::string how;
  const uint32_t w0 = _W0, w1 = _W1;
  // DataIO and Other open the group but have no label here, so DataIO alone gives "Domain=+".
  Group(how, w0 & (W0_Command | W0_Feat | W0_GM | W0_Part | W0_DataIO | W0_Afr | W0_Other), "Domain=",
        {{(w0 & W0_Command) != 0, "Command"}, {(w0 & W0_Feat) != 0, "Feat"}, {(w0 & W0_GM) != 0, "GM"},
         {(w0 & W0_Part) != 0, "Part"}, {(w0 & W0_Afr) != 0, "Afr"}});
  Group(how, w1 & 0xFF, "DomItf=",
        {{(w1 & 0x1) != 0, "Command"}, {(w1 & 0x2) != 0, "Feat"}, {(w1 & 0x4) != 0, "GM"}, {(w1 & 0x8) != 0, "Part"},
         {(w1 & 0x20) != 0, "Afr"}});
  Group(how, w0 & W0_DepthMask, "Depth=",
        {{(w0 & W0_DepthRoot) != 0, "Root"}, {(w0 & W0_DepthType) != 0, "Type"}, {(w0 & W0_DepthName) != 0, "Name"}});
  Group(how, w0 & (W0_CPU | W0_ELS | W0_Ticks | W0_MEM | W0_DLL | W0_DISK | W0_HEAP), "Criteria=",
        {{(w0 & W0_CPU) != 0, "CPU"}, {(w0 & W0_ELS) != 0, "ELS"}, {(w0 & W0_Ticks) != 0, "Ticks"},
         {(w0 & W0_MEM) != 0, "MEM"}, {(w0 & W0_DLL) != 0, "DLL"}, {(w0 & W0_DISK) != 0, "DISK"},
         {(w0 & W0_HEAP) != 0, "HEAP"}});
  Group(how, w1 & (W1_FeatPurge | W1_PartialLoad | W1_CleanLoad), "Force=",
        {{(w1 & W1_FeatPurge) != 0, "FeatPurge"}, {(w1 & W1_PartialLoad) != 0, "PartialLoad"},
         {(w1 & W1_CleanLoad) != 0, "CleanLoad"}});
  if (_QORIZULObjectTag != 0) how += "tag=" + std::to_string(_QORIZULObjectTag) + "+";
  if (_QORGeoFactoryId != 0) how += "factory=" + std::to_string(_QORGeoFactoryId) + "+";
  NodeTable(how, "Include=", _IncludeNodes);
  NodeTable(how, "Exclude=", _ExcludeNodes);
  how += _WithQORPEVMeasureOptions ? "WithVariable" : "WithoutVariable";
  Out(b, ",How,%s,\n", how.c_str());

  char key[72];
  QORTime when;
  // The same key that Identity puts into file names, which lets a report be matched with its
  // files.
  QORMakePoint::GetPrimayKEY(key, when);
  QORUnicodeString computer, program;
  QORMakePoint::GetComputerAndMain(computer, program);
  const char* why = QORGetEnv("QORPEVMeasureWhyURL");
  Out(b, ",Where,\"%s\",\n", Text(computer));
  Out(b, ",With,\"%s\",\n", Text(program));
  Out(b, ",When,\"%s\",\n", Text(when.ConvertToString("%Y W%W D%d %A %d %B.")));
  Out(b, ",Who,\"%s %s\",\n", Text(when.ConvertToString("%Hh %Mmn %Ss.")), key);
  Out(b, ",Why,\"%s\",\n", why ? why : "");

  Out(b, "@ElucidationFeedbacks,\n");
  if (!c._FwName.IsEmpty()) Out(b, ",Framework,%s,\n", Cell(c._FwName).c_str());
  if (!c._TestName.IsEmpty()) Out(b, ",TestCases,%s,\n", Cell(c._TestName).c_str());
  if (c._NbDataURL != 0)
    Out(b, ",DataURL,%s,%lld,%llu,%llu,\n", Cell(c._DataURL).c_str(), S(c._NbDataURL), U(c._LargestDataSize),
        U(c._TotalDataSize));

  const QORPEVMeasureValue& sum = whole._Sum._Exclusive;
  const QORPEVMeasureValue& session = c._Session;
  // Writes the share as a formula for a spreadsheet to evaluate: 120 of 480 ms give "=120/480",
  // followed by the plain 120. A zero numerator writes no line, so an absent line means nothing
  // was measured.
  auto ratio = [&b](const char* name, const char* lucid, unsigned long long num, unsigned long long den) {
    if (num) Out(b, ",%s,=%llu/%llu,,%s,%llu,\n", name, num, den, lucid, num);
  };
  ratio("ElucidationELPS", "Lucid_Elapsed", D(sum._Elapsed), D(session._Elapsed));
  ratio("ElucidationCPU", "Lucid_CPU", D(sum._CPU), D(session._CPU));
  // Growth can be negative, which the unsigned helper above cannot show, so it gets its own signed
  // line.
  if (sum._WorkingSet)
    Out(b, ",ElucidationWorkingSetDelta,=%lld/%lld,,Lucid_WorkingSetDelta,%lld,\n", S(sum._WorkingSet),
        S(session._WorkingSet), S(sum._WorkingSet));
  ratio("ElucidationTicks", "Lucid_Ticks", U(sum._Ticks), U(session._Ticks));

  auto value = [&b](const char* name, unsigned long long v) {
    if (v) Out(b, ",%s,%llu,\n", name, v);
  };
  auto signedValue = [&b](const char* name, long long v) {
    if (v) Out(b, ",%s,%lld,\n", name, v);
  };
  value("ElucidationRoots", static_cast<unsigned long long>(whole._Count));
  value("ElucidationMeasures", U(measures));
  value("CPU_ms", D(session._CPU));
  value("Elapsed_ms", D(session._Elapsed));
  value("ObjectBytes", U(sum._Disk));
  value("DataURLBytes", U(c._TotalDataSize));
  value("Modules", U(modules));
  value("ModulesBytes", U(moduleBytes));
  // If no peak was obtained, the highest working set seen by the probes during the run is written
  // instead.
  value("WorkingSetGlobalPEAK", peak ? U(peak) : U(static_cast<uint64_t>(QORPEVMeasureClearance::_CurWorkingSetPEAK)));
  value("Ticks", U(session._Ticks));
  // The array holds heaps, bytes and entries in that order, so the three lines pick indexes 1, 2
  // and 0.
  signedValue("HeapBytesPEAK", QORPEVMeasureClearance::_HeapPEAK[1]);
  signedValue("HeapNbBlocksPEAK", QORPEVMeasureClearance::_HeapPEAK[2]);
  signedValue("HeapNbPEAK", QORPEVMeasureClearance::_HeapPEAK[0]);
  int64_t heap[3] = {};
  // Reads the heap as it stands now, as absolute figures and not as a difference from the origin.
  // The read also raises _HeapPEAK, and since the peak lines are already written they do not
  // include it.
  QORPEVGetCurrentHeapCriteria(heap, true);
  signedValue("HeapLeakBytesPEAK", heap[1]);
  signedValue("HeapLeakNbBlocksPEAK", heap[2]);
  signedValue("HeapLeakNbPEAK", heap[0]);
  uint64_t majorant = 0;
  // Only pools with the page strategy are cast and counted. Their peaks may fall at different
  // times, so the sum is an upper bound and not a size reached at one moment.
  for (QORPEVMEM* p = QORZULemoryPOOL_Session::GetGlobalSession()._Pools; p; p = p->GetNext())
    if (p->GetStrategy() == QORPEVMEM::Strategy_Page) {
      // The bytes of the largest number of words the pool held.
      const int64_t words = static_cast<QORZULemoryPOOL*>(p)->_PeakWords.load(std::memory_order_relaxed);
      // Words of 8 bytes; a negative count adds nothing.
      majorant += static_cast<uint64_t>(words > 0 ? words : 0) * 8;
    }
  value("WorkingSetGMPoolPEAKMajorant", U(majorant));
  if (_NbGeoFactoryLeak > 0) {
    Out(b, ",NbGeoFactoryLeak,%llu,", U(static_cast<uint64_t>(_NbGeoFactoryLeak)));
    // Factory id n is kept in bit n - 1, so a mask of binary 101 writes "#1,#3,".
    for (int id = 1; id <= 63; ++id)
      if (_GeoFactoryMask & (1ull << (id - 1))) Out(b, "#%d,", id);
    Out(b, "\n");
  }
  if (c._SoftLevel != 0) Out(b, ",GetZULLevel,%llu,\n", U(static_cast<uint64_t>(static_cast<int64_t>(c._SoftLevel))));
  // Must run before the session table is deleted below, because the list holds pointers obtained
  // from that table.
  if (!list.empty()) FlushCSI(list, whole, b);
  if (_SessionCockpit) {
    _SessionCockpit->ApplyDelete();
    delete _SessionCockpit;
    // Cleared so that a later flush builds a new table when cockpits are pending again, and skips
    // this block when there are none.
    _SessionCockpit = nullptr;
  }
}

void QORPEVMeasureGlobal::FlushCSI(const std::vector<QORZULCockpit*>& list, const QORPEVreport_PCS& whole,
                                   QORechSetOfChar& b) {
  const uint32_t w0 = _W0;
  // These flags shape both the heading and the rows. A column added under one of them must be
  // added in both places and in the same order, or the cells shift.
  const bool name = (w0 & W0_DepthName) != 0, disk = (w0 & W0_DISK) != 0, mem = (w0 & W0_MEM) != 0,
             heap = (w0 & W0_HEAP) != 0, dll = (w0 & W0_DLL) != 0, objects = (w0 & W0_ObjectStats) != 0;
  std::string h = "@CSI,Category,Type,";
  if (name) h += "Name,";
  h += "#Measures,MeanDepth,MinimalHistory,,%ELPS(lucid),ELPS(ms),CPU(ms),,";
  if (disk) h += "MeanDisk(Bytes),MinDisk(Bytes),MaxDisk(Bytes),,";
  if (mem) h += "WorkingSetDelta,";
  if (heap) h += "HeapBytes,HeapBlocks,HeapNb,";
  if (mem || heap) h += ",";
  if (dll) h += "DLL(Delta),";
  h += "#Errors,Ticks,";
  if (objects) h += "ObjCreated,ObjDeleted,";
  h += "ELPS_Inc(ms),CPU_Inc(ms),\n";
  Out(b, h);

  const unsigned long long wholeElapsed = D(whole._Sum._Exclusive._Elapsed);
  for (const QORZULCockpit* e : list) {
    const QORPEVMeasureValue& s = e->_Sum._Exclusive;
    const QORPEVMeasureValue& inc = e->_Sum._Inclusive;
    const QORPEVMeasureContext& ctx = e->_Context;
    std::string row = ",";
    char f[256];
    // Formats one cell through a 256-byte buffer, which is enough for numbers and ratios.
    auto field = [&](const char* fmt, auto... v) {
      std::snprintf(f, sizeof f, fmt, v...);
      row += f;
      row += ",";
    };
    // Appends straight to the row, so long type or object names are not cut at the size of that
    // buffer.
    auto text = [&](const QORUnicodeString& t) { row += Cell(t) + ","; };
    switch (ctx._ClassCode) {
      case 2: row += "Feat,"; break;
      case 1: row += "Command,"; break;
      case 4: row += "GM,"; break;
      case 8: row += "Part,"; break;
      case 128: row += "Unknown,"; break;
      case 16: row += "DataIO,"; break;
      case 32: row += "Afr,"; break;
      // A class code without a label is written as its number, so the row keeps its category
      // column.
      default: field("%lld", S(static_cast<int64_t>(ctx._ClassCode)));
    }
    // Each branch fills exactly one column without the name option and two with it; what the entry
    // does not know is left blank.
    if (!name) {
      if (e->_Kind & 0x2) text(ctx._Type);
      else row += ",";
    } else if (e->_Kind & 0x4) {
      text(ctx._Type);
      text(ctx._Name);
    } else if (e->_Kind & 0x2) {
      text(ctx._Type);
      row += ",";
    } else {
      row += ",,";
    }
    field("%lld", S(e->_Count));
    // The mean is left to the spreadsheet as sum over count, and a zero count gives a blank
    // instead of a division by zero.
    if (ctx._DepthCount) field("=%llu/%llu", U(ctx._DepthSum), U(ctx._DepthCount));
    else row += ",";
    if (ctx._MinimalHistory) field("%llu", U(ctx._MinimalHistory));
    else row += ",";
    row += ",";
    // Truncated to whole milliseconds before the test, so an entry of 0.9 ms has no percentage.
    const unsigned long long elapsed = D(s._Elapsed);
    if (wholeElapsed && elapsed) field("=%lld/%lld", static_cast<long long>(elapsed), static_cast<long long>(wholeElapsed));
    else row += ",";
    // The threshold tells measured from not measured: 0.5 ms is written as 0, and 0.0005 ms leaves
    // a blank.
    if (std::fabs(s._Elapsed) > 0.001) field("%llu", D(s._Elapsed));
    else row += ",";
    if (std::fabs(s._CPU) > 0.1) field("%llu", D(s._CPU));
    else row += ",";
    row += ",";
    if (disk) {
      // Total bytes over the number of measures, again as a formula; minimum and maximum come from
      // the entry's own series.
      field("=%lld/%lld", S(static_cast<int64_t>(s._Disk)), S(e->_Count));
      field("%lld", S(static_cast<int64_t>(e->_Min._Exclusive._Disk)));
      field("%lld", S(static_cast<int64_t>(e->_Max._Exclusive._Disk)));
      row += ",";
    }
    // Keeps the column but leaves it blank for zero, which makes the non-zero cells stand out.
    auto nonZero = [&](const char* fmt, long long v) {
      if (v) field(fmt, v);
      else row += ",";
    };
    if (mem) nonZero("%lld", S(s._WorkingSet));
    if (heap) {
      nonZero("%lld", S(s._HeapBytes));
      // Entries come before the number of heaps to match HeapBlocks and HeapNb in the heading.
      nonZero("%lld", S(s._HeapEntries));
      nonZero("%lld", S(s._Heaps));
    }
    if (mem || heap) row += ",";
    if (dll) nonZero("%lld", S(static_cast<int64_t>(s._Modules)));
    if (s._Errors) field("%llu", U(s._Errors));
    else row += ",";
    if (s._Ticks) field("%llu", U(s._Ticks));
    else row += ",";
    if (objects) {
      // The counts from the measures are preferred; the entry's own counters are used only when
      // those are zero.
      const uint64_t created = s._Created ? s._Created : e->_Created;
      const uint64_t deleted = s._Deleted ? s._Deleted : e->_Deleted;
      nonZero("%lld", S(static_cast<int64_t>(created)));
      nonZero("%lld", S(static_cast<int64_t>(deleted)));
    }
    if (std::fabs(inc._Elapsed) > 0.001) field("%llu", D(inc._Elapsed * 1000.0));
    else row += ",";
    if (std::fabs(inc._CPU) > 0.1) field("%llu", D(inc._CPU));
    else row += ",";
    row += ",@Cockpit,\n";
    Out(b, row);
  }
}

// --- ready-made line sections

void QORPEVMeasureGlobal::SetAsynchronousLOG(QORechSetOfChar& b) {
  Out(b, "@GMReplayAsynchronous,Framework,JQTName,iOperatorId,Step,Scenario,SoftLevel,ControlStep,isFiltered,\n");
  // The lines were formatted when they were collected and are copied as they are.
  for (int i = 1; i <= _ReportLines.Size(); ++i) Out(b, _ReportLines[i].GetString());
  _ReportLines.RemoveAll();
}

void QORPEVMeasureGlobal::FlushGMErrors(QORechSetOfChar& b) {
  Out(b, "@GMErrors,Scenario,MsgCatalog,MsgID,ErrorName,#,Message,\n");
  for (int i = 1; i <= _ErrorLines.Size(); ++i) Out(b, _ErrorLines[i].GetString());
  _ErrorLines.RemoveAll();
}

void QORPEVMeasure::FlushGMLeaks(QORechSetOfChar& b) {
  QORListValQORUnicodeString& leaks = _QORZULLeaks();
  // Tested here so that no heading is written for an empty list.
  if (leaks.Size() == 0) return;
  Out(b, "@GMLeaks,ErrorName,#,Scenario,Message,\n");
  // The leading comma leaves the first column, where the section tags stand, empty.
  for (int i = 1; i <= leaks.Size(); ++i) Out(b, "," + leaks[i].GetString());
  leaks.RemoveAll();
}

QORListValQORUnicodeString& QORPEVMeasureGlobal::_QORZULLeaks() {
  // Allocated once and never deleted, so leaks can still be added or written while other statics
  // are being destroyed.
  static QORListValQORUnicodeString* const leaks = new QORListValQORUnicodeString;
  return *leaks;
}

void QORPEVMeasureGlobal::ReportGMLowLevelIndicators(QORechSetOfChar& b) {
  Out(b, "@GMMiscellaneous,,\n");
  const uint64_t run = QORGeoAbendInfo::Get_NbGeoOperators_Run(), top = QORGeoAbendInfo::Get_NbTopOperators_Create();
  if (run) Out(b, ",GMOperators,%llu,#Run,\n", U(run));
  if (top) Out(b, ",TopOperators,%llu,# Created,\n", U(top));
  // The atomics are read once into locals, so the test and the printed line use the same values
  // even if other threads are counting.
  const int64_t created = QORGeoAbendInfo::_ZULError.created.load(), thrown = QORGeoAbendInfo::_ZULError.thrown.load();
  if (created || thrown) Out(b, ",GMErrors,%llu,Created,%llu,Thrown,\n", U(static_cast<uint64_t>(created)), U(static_cast<uint64_t>(thrown)));
  if (_W2 & W2_UserExit) Out(b, ",UserExit,%s,\n", Cell(_UserExitName).c_str());
  // Counters that are still zero get no line.
  auto line = [&b](const char* name, int64_t v) {
    if (v) Out(b, ",%s,%llu,\n", name, U(static_cast<uint64_t>(v)));
  };
  line("qorcxio", QORCXIO_NUMBER.load());
  line("qorcxactivate", QORCXTOPO_ACTIVATE.load());
  const int64_t containers = QORCXListMembers_Containers.load(), objects = QORCXListMembers_Objects.load();
  if (containers || objects) {
    Out(b, ",qorcxlistmembers(Containers),%llu,\n", U(static_cast<uint64_t>(containers)));
    Out(b, ",qorcxlistmembers(Objects),%llu,\n", U(static_cast<uint64_t>(objects)));
  }
  line("qorcxbreakpoints_called", _qorcxbreakpoints_called.load());
  line("InitTransactionBit", QORZUL_InitTransactionBit.load());
  line("HeapDestroy", QORCX_HeapDestroy);
  QORMathJQT::DumpGMCXMemory(b, 31);
}

// --- feature-type files

void QORPEVMeasureGlobal::FlushFeatype() {
  auto* self = static_cast<QORPEVMeasure*>(this);
  QORZULItfNameByType* types = self->_TypeTable;
  // Repeats part of the caller's tests, so the method may also be called by itself without
  // creating an empty directory.
  if (!(_W1 & W1_Featype) || !types || types->Size() == 0) return;
  QORUnicodeString directory;
  if (!QORPEVMeasure::GetFeatypeDirectory(directory)) return;
  const char* fw = QORZULIsUnderJQT::GetFwName();
  const char* test = QORZULIsUnderJQT::GetJQTName();
  QORUnicodeString url;
  QORPEVMeasure::GetDataURL(url);
  // Adds two columns to both the heading and the row.
  const bool userExit = (_W2 & W2_UserExit) != 0;
  for (int i = 0; i < types->Size(); ++i) {
    const QORZULItfName* e = types->Get(i);
    if (!e || !(e->_Flags & QORZULItfName::TypeRecord)) continue;
    // The type name comes from outside: one file-name component only.
    const std::string file = qor::reports::NamePart(e->_Type.GetString());
    // A type whose name leaves nothing usable for a file name gets no file.
    if (file.empty()) continue;
    const std::string name = directory.GetString() + "\\" + file + ".csv";
    int f = 0;
    if (qor::hostsys::OpenReportFile(name.c_str(), "a", &f) != S_OK || f <= 0) {
      std::printf("<** QORPEVMeasure(cockpit) unable to Open :  %s\n", name.c_str());
      std::fflush(stdout);
      // A file that cannot be opened costs only its own type; the loop goes on with the others.
      continue;
    }
    QORechSetOfChar b;
    int64_t at = 0;
    // The file is opened for append and may hold rows from earlier flushes, so its size is found
    // by going to its end. The heading's first word alone is longer than 9 bytes, so a file that
    // has a heading never gets a second one.
    if (QORFSeek(f, 0, 2) == S_OK && QORFTell(f, &at) == S_OK && at < 9) {
      Out(b, "FeatureType,Framework,TestCases,IsSingleDataURL,#WorkingResult,MeanGeometricalDimension,#NbUpdated,"
             "#NewGMObjects,#NbGMDeleted,");
      if (userExit) Out(b, "#LeanObjects,#LockedObjects,");
      Out(b, "\n");
    }
    const uint64_t results = e->_WorkingResultCount;
    // Without a usable sum the negated result count is written, so the mean comes out as -1: 4
    // results give "=-4/4", while a sum of 10 gives "=10/4", that is 2.5.
    const long long dim = e->_CumulatedDim > 0 ? e->_CumulatedDim : -static_cast<long long>(results);
    Out(b, "%s,%s,%s,%s,", Cell(e->_Type).c_str(), fw ? fw : "", test ? test : "", Cell(url).c_str());
    Out(b, "%llu,=%lld/%llu,%llu,%llu,%llu,", U(results), dim, U(results), U(e->_UpdateCount), U(e->_GMData.created),
        U(e->_GMData.deleted));
    if (userExit) Out(b, "%llu,%llu,", U(e->_GMData.lean), U(e->_GMData.locked));
    Out(b, "\n");
    b.Write(f);
    QORFClose(f);
  }
}
