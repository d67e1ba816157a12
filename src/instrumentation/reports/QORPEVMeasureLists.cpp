// The diagnostic list sections of the main report and the collectors of the
// stack-trace list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORStackTrace.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULHashNames.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/reports/QORPEVReportText.h"

using qor::reports::Cell;
using qor::reports::Out;

// Running balance of factory events, creates minus deletes: three creates and one delete leave 2.
int64_t QORPEVMeasureGlobal::_NbGeoFactoryLeak = 0;
// Bit id - 1 stays set while the latest event seen for factory id was a create. Ids outside 1 to
// 63 have no bit.
uint64_t QORPEVMeasureGlobal::_GeoFactoryMask = 0;

// Built on first use and never deleted, so the list can still be reached from static destructors
// during exit.
QORListValQORUnicodeString& QORPEVMeasureGlobal::_StackTraces() {
  static QORListValQORUnicodeString* const list = new QORListValQORUnicodeString;
  return *list;
}

QORListValQORUnicodeString& QORPEVMeasureGlobal::_IFWePurgeHelpers() {
  static QORListValQORUnicodeString* const list = new QORListValQORUnicodeString;
  return *list;
}

bool QORPEVMeasureGlobal::HasStackTraces() const { return _StackTraces().Size() > 0; }
bool QORPEVMeasureGlobal::HasLeanRoots() const { return _IFWePurgeHelpers().Size() > 0; }

namespace {

// "Excluded," / "Not Included," and the listed domains of a node table.
void NodeColumn(QORechSetOfChar& b, QORHashDico* table, const QORUnicodeString& prefix, const char* word) {
  if (!table || !table->Contains(prefix)) return;
  Out(b, "%s,", word);
  void* v = table->Locate(prefix);
  // The value 1 marks a prefix that is in the table without a list of domains. It must not be
  // dereferenced, so such a prefix gets the word alone.
  if (v && v != reinterpret_cast<void*>(1)) {
    auto* list = static_cast<QORListValQORUnicodeString*>(v);
    std::string s = "[";
    for (int k = 1; k <= list->Size(); ++k) s += (*list)[k].GetString() + " ";
    Out(b, s + "],");
  }
}

void AppendCallStack(QORListValQORUnicodeString& list) {
  QORStackTrace trace;
  const int depth = trace.GetTrace();
  char frame[512];
  for (int i = 2; i < depth; ++i)
    if (trace.Read(i, frame, sizeof frame) >= 0) {
      // Ends the text even if Read filled the whole buffer.
      frame[sizeof frame - 1] = '\0';
      list.Append(QORUnicodeString(frame));
    }
}

}  // namespace

void QORPEVMeasureGlobal::FlushVariableNodes(QORechSetOfChar& b) {
  QORZULHashNames* table = _VariableNodes;
  if (!table) return;
  Out(b, "@VariableNodes,NodeName,,,\n");
  std::vector<std::string> names;
  for (int i = 0; i < table->Size(); ++i)
    if (const char* n = table->GetName(i)) names.emplace_back(n);
  // Sorting the copied names makes the row order independent of the table's own order.
  std::stable_sort(names.begin(), names.end());
  for (const std::string& name : names) {
    Out(b, "," + Cell(QORUnicodeString(name)) + ",");
    if (name.size() > 1024) {
      Out(b, ",\n");
      continue;
    }
    // The exclude and include tables are keyed by the part before the first dot: "A.B.C" is looked
    // up as "A", and a name without a dot as a whole.
    const QORUnicodeString prefix(name.substr(0, name.find('.')));
    NodeColumn(b, _ExcludeNodes, prefix, "Excluded");
    Out(b, ",");
    NodeColumn(b, _IncludeNodes, prefix, "Not Included");
    Out(b, ",");
    uint64_t count = 0;
    if (table->Locate(name.c_str(), count)) Out(b, "%llu", static_cast<unsigned long long>(count));
    Out(b, ",\n");
  }
  // The section is written once per table: with the pointer cleared, another flush returns at the
  // top.
  delete table;
  _VariableNodes = nullptr;
}

void QORPEVMeasureGlobal::FlushLeanRoots(QORechSetOfChar& b) {
  QORListValQORUnicodeString& list = _IFWePurgeHelpers();
  if (list.Size() == 0) return;
  Out(b, "@FilteredLeanRoots,ObjectName,\n");
  for (int i = 1; i <= list.Size(); ++i) Out(b, "," + Cell(list[i]) + ",\n");
  list.RemoveAll();
}

void QORPEVMeasureGlobal::FlushStackTraces(QORechSetOfChar& b) {
  QORListValQORUnicodeString& list = _StackTraces();
  if (list.Size() == 0) return;
  Out(b, "@StackTraces,LineOfStackTraces,\n");
  // Entries go out unchanged, without Cell, because the event lines carry their own "\n," to start
  // a new row.
  for (int i = 1; i <= list.Size(); ++i) Out(b, "," + list[i].GetString() + ",\n");
  list.RemoveAll();
}

void QORPEVMeasureGlobal::FactoryForStackTraces(int id, int event) {
  if (event == 1 || event == -1) {
    // Counted before the filter below, so the balance and mask also cover factories whose traces
    // are not recorded.
    _NbGeoFactoryLeak += event;
    if (id >= 1 && id <= 63) {
      // Factory 1 uses bit 0 and factory 63 uses bit 62, which keeps the shift within the 64-bit
      // mask.
      const uint64_t bit = 1ull << (id - 1);
      _GeoFactoryMask = event == 1 ? (_GeoFactoryMask | bit) : (_GeoFactoryMask & ~bit);
    }
  }
  // A negative _QORGeoFactoryId records every factory; otherwise only the factory with that id
  // gets a line and a call stack.
  if (!(_QORGeoFactoryId < 0 || _QORGeoFactoryId == id)) return;
  char line[64];
  std::snprintf(line, sizeof line, "\n,Factory#%8d->%s()", id, event == 1 ? "Create" : "Delete");
  _StackTraces().Append(QORUnicodeString(line));
  AppendCallStack(_StackTraces());
}

void QORPEVMeasureGlobal::IObjectForStackTraces(const QORUnicodeString& name, int event) {
  qorcxtag(reinterpret_cast<const void*>(static_cast<intptr_t>(_QORIZULObjectTag)));
  _StackTraces().Append(QORUnicodeString("\n," + name.GetString() + "->" + (event == 1 ? "Create" : "Delete") + "()"));
  AppendCallStack(_StackTraces());
}

void QORPEVMeasureGlobal::IBRepObjectForStackTraces(const QORUnicodeString& text) {
  _StackTraces().Append(text);
  AppendCallStack(_StackTraces());
}
