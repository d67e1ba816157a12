// The modules loaded in the process, as the module report lists them.
#ifndef QORMathematics_QORZULExitProcess_DLL_h
#define QORMathematics_QORZULExitProcess_DLL_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORUnicodeString.h"

// One loaded module: its file's directory and name, its image size.
struct QOR_API QORZULExitProcess_DLL {
  QORUnicodeString _Directory;
  QORUnicodeString _Name;
  uint64_t _Bytes = 0;
};

// Owned heap copies, positions 1 to Size(); a position outside stops the
// process as the collection does.
class QOR_API QORListValQORZULExitProcess_DLL {
 public:
  typedef int (*Comparator)(const QORZULExitProcess_DLL* a, const QORZULExitProcess_DLL* b);

  QORListValQORZULExitProcess_DLL() = default;
  explicit QORListValQORZULExitProcess_DLL(int capacity) : _Coll(capacity) {}
  QORListValQORZULExitProcess_DLL(const QORListValQORZULExitProcess_DLL& other);
  QORListValQORZULExitProcess_DLL& operator=(const QORListValQORZULExitProcess_DLL& other);
  virtual ~QORListValQORZULExitProcess_DLL();

  int Size() const { return _Coll.Size(); }
  QORZULExitProcess_DLL& operator[](int i) { return *static_cast<QORZULExitProcess_DLL*>(_Coll[i]); }
  const QORZULExitProcess_DLL& operator[](int i) const { return *static_cast<const QORZULExitProcess_DLL*>(_Coll[i]); }
  void Append(const QORZULExitProcess_DLL& element);
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation);
  void QuickSort(Comparator compare);
  // Names and directories position by position; the sizes are not compared.
  int operator==(const QORListValQORZULExitProcess_DLL& other) const;
  int operator!=(const QORListValQORZULExitProcess_DLL& other) const { return !(*this == other); }

 private:
  void Release();
  QORRawCollPV _Coll;
};

#endif
