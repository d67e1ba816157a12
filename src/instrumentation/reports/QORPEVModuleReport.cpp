// The module list report "@DLL".
#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULExitProcess_DLL.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/reports/QORPEVReportText.h"
#include "platform/hostsys/QOROpDataItf.h"

using qor::reports::Cell;
using qor::reports::Out;

// Builds the "@DLL" csv section and the owning list behind it. FlushDLL copies the module records
// into list entries, frees the records, sorts the entries by name and then by directory, and
// prints a row for each one that has a name. The list holds heap copies as untyped pointers in
// _Coll, at positions that start at 1. Append makes those copies and Release deletes them, so
// copying, assigning and clearing must go through these two.
QORListValQORZULExitProcess_DLL::QORListValQORZULExitProcess_DLL(const QORListValQORZULExitProcess_DLL& o)
    : _Coll(o.Size()) {
  for (int i = 1; i <= o.Size(); ++i) Append(o[i]);
}

QORListValQORZULExitProcess_DLL& QORListValQORZULExitProcess_DLL::operator=(const QORListValQORZULExitProcess_DLL& o) {
  // Without this test, RemoveAll would delete the very entries that the loop is about to copy.
  if (this == &o) return *this;
  RemoveAll();
  for (int i = 1; i <= o.Size(); ++i) Append(o[i]);
  return *this;
}

QORListValQORZULExitProcess_DLL::~QORListValQORZULExitProcess_DLL() { Release(); }

// Deletes the entries but leaves their pointers in _Coll, so the collection must be emptied or
// destroyed right after.
void QORListValQORZULExitProcess_DLL::Release() {
  for (int i = _Coll.Size(); i >= 1; --i) delete static_cast<QORZULExitProcess_DLL*>(_Coll[i]);
}

void QORListValQORZULExitProcess_DLL::Append(const QORZULExitProcess_DLL& e) {
  _Coll.Append(new QORZULExitProcess_DLL(e));
}

void QORListValQORZULExitProcess_DLL::RemoveAll(QORCollec::MemoryHandling how) {
  Release();
  _Coll.RemoveAll(how);
}

// Sorts a copy of the pointers and writes it back, so entries keep their addresses; equal ones
// keep their order.
void QORListValQORZULExitProcess_DLL::QuickSort(Comparator compare) {
  std::vector<QORZULExitProcess_DLL*> items;
  for (int i = 1; i <= _Coll.Size(); ++i) items.push_back(static_cast<QORZULExitProcess_DLL*>(_Coll[i]));
  std::stable_sort(items.begin(), items.end(),
                   [compare](const QORZULExitProcess_DLL* a, const QORZULExitProcess_DLL* b) { return compare(a, b) < 0; });
  for (int i = 1; i <= _Coll.Size(); ++i) _Coll[i] = items[static_cast<size_t>(i - 1)];
}

// Order counts, but _Bytes is not compared.
int QORListValQORZULExitProcess_DLL::operator==(const QORListValQORZULExitProcess_DLL& o) const {
  if (this == &o) return 1;
  if (Size() != o.Size()) return 0;
  for (int i = 1; i <= Size(); ++i)
    if ((*this)[i]._Name != o[i]._Name || (*this)[i]._Directory != o[i]._Directory) return 0;
  return 1;
}

namespace {

int CompareModules(const QORZULExitProcess_DLL* a, const QORZULExitProcess_DLL* b) {
  if (!a || !b) return 0;
  if (const int c = a->_Name.SortCompare(b->_Name)) return c < 0 ? -1 : 1;
  const int d = a->_Directory.SortCompare(b->_Directory);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The file name without a final ".dll" in any case, unless nothing else is left.
std::string ModuleName(const std::string& file) {
  // "a.dll" has 5 characters and becomes "a"; ".dll" has 4 and stays whole.
  if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0)
    return file.substr(0, file.size() - 4);
  return file;
}


}  // namespace

void QORPEVMeasureGlobal::FlushDLL(QORechSetOfChar& b) {
  QORListValQORZULExitProcess_DLL list;
  QORRawCollPV modules;
  QORPEVGetModuleList(modules);
  for (int i = 1; i <= modules.Size(); ++i) {
    auto* r = static_cast<QORPEVModuleRecord*>(modules[i]);
    if (!r) continue;
    QORZULExitProcess_DLL e;
    e._Directory = r->_Directory;
    e._Name = r->_FileName;
    e._Bytes = r->_ImageBytes;
    list.Append(e);
    delete r;
  }
  list.QuickSort(&CompareModules);
  Out(b, "@DLL,Name,Bytes,Framework,SCM_Tree,Responsible,LocalPath,\n");
  // The printed number is the list position, so an entry skipped for its empty name leaves a gap.
  for (int i = 1; i <= list.Size(); ++i) {
    const QORZULExitProcess_DLL& e = list[i];
    if (e._Name.IsEmpty()) continue;
    const std::string name = ModuleName(Cell(e._Name));
    char framework[64] = {}, tree[64] = {}, responsible[64] = {};
    QOROpModuleToFwTreeResp(name.c_str(), framework, tree, responsible);
    // Ends the texts even if the call filled all 64 bytes.
    framework[63] = tree[63] = responsible[63] = '\0';
    Out(b, "%lld,%s,%llu,%s,%s,%s,%s,\n", static_cast<long long>(i), name.c_str(),
        static_cast<unsigned long long>(e._Bytes), framework, tree, responsible, Cell(e._Directory).c_str());
  }
}
