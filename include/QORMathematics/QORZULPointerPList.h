// Ordered lists of pointers with positions from 1, one class per element
// type, all from one template. The first 10 pointers live inside the list
// object; beyond, a heap array that doubles when full (appending a list or
// assigning grows it to the exact size). Lists never own what they point to
// and accept null pointers. A position out of range stops the process.
#ifndef QORMathematics_QORZULPointerPList_h
#define QORMathematics_QORZULPointerPList_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORRawColl.h"

// Src names where a class reports its fatal stops: Header() and kHeaderLine
// for operator[], Source() and kSourceLine for the other operations.
template <class T, class Src>
class QORZULPointerPList {
 public:
  typedef int (*CompareFunction)(T* a, T* b);

  explicit QORZULPointerPList(int capacity = 0);
  QORZULPointerPList(T* const* array, int count);
  QORZULPointerPList(const QORZULPointerPList& o);
  QORZULPointerPList& operator=(const QORZULPointerPList& o);
  virtual ~QORZULPointerPList();

  int operator==(const QORZULPointerPList& o) const;
  int operator!=(const QORZULPointerPList& o) const { return !(*this == o); }
  T*& operator[](int pos) {
    if (pos <= 0 || pos > _Size) QORFatalErrorSimple("iPos > 0 && iPos <= _Size", Src::Header(), Src::kHeaderLine);
    return _Storage[pos - 1];
  }
  T* operator[](int pos) const {
    if (pos <= 0 || pos > _Size) QORFatalErrorSimple("iPos > 0 && iPos <= _Size", Src::Header(), Src::kHeaderLine);
    return _Storage[pos - 1];
  }

  void Append(T* p);
  void Append(const QORZULPointerPList& o);
  // pos from 1 to Size() + 1.
  void InsertAt(int pos, T* p);
  // First position at or after start (a start below 1 counts as 1), 0 when
  // absent or when start is beyond the size.
  int Locate(T* p, int start = 1) const;
  int NbOccur(T* p) const;
  // The former position of the first occurrence, 0 when absent.
  int RemoveValue(T* p);
  void RemovePosition(int pos);
  // The number removed; a list removed from itself is emptied.
  int Remove(const QORZULPointerPList& o);
  int RemoveNulls();
  // Later occurrences removed, each appended to removed when given.
  int RemoveDuplicates(QORZULPointerPList* removed = nullptr);
  // ReleaseAllocation also sends the list back to its inline slots.
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation);
  // Grows with null pointers or cuts.
  void Size(int n);
  int Size() const { return _Size; }
  int Capacity() const { return _Capacity; }
  void Swap(int pos1, int pos2);
  // Ascending order of compare; equal elements keep their order.
  void QuickSort(CompareFunction compare);
  void FillArray(T** array, int max) const;
  static int Compare(const QORZULPointerPList& a, const QORZULPointerPList& b, CompareFunction compare);
  static void Intersection(const QORZULPointerPList& a, const QORZULPointerPList& b, QORZULPointerPList& out);

 protected:
  static constexpr int _SBSize = 10;
  [[noreturn]] static void Fatal(const char* expression);
  void Reserve(int capacity);  // exactly capacity (the inline slots up to 10)

  int32_t _Size;
  int32_t _Capacity;
  T* _SB[_SBSize];
  T** _Storage;
};

#define QORZUL_DECLARE_POINTER_PLIST(ListClass, Elem, HeaderName, HeaderLine, SourceName, SourceLine) \
  struct ListClass##_Src {                                                                         \
    static const char* Header() { return HeaderName; }                                             \
    static constexpr int kHeaderLine = HeaderLine;                                                 \
    static const char* Source() { return SourceName; }                                             \
    static constexpr int kSourceLine = SourceLine;                                                 \
  };                                                                                               \
  extern template class QOR_API QORZULPointerPList<Elem, ListClass##_Src>;                         \
  class QOR_API ListClass : public QORZULPointerPList<Elem, ListClass##_Src> {                     \
   public:                                                                                         \
    using QORZULPointerPList<Elem, ListClass##_Src>::QORZULPointerPList;                           \
  };

class QORPEVreport_Measures;
class QORPEVreport_PCS;
class QORZULCockOperation;
class QORZULCockOperationContext;
class QORZULCockpit;
class QORZULItfName;
class QORZULItfNames;
class QORTrd;
class QORTrdRep;
class QORTrdReport;
class QORTrdSet;
class QORVNode;
class QORVLink;
class QORVGraphMap;
class QORBSVNode;
class QORBSVLink;

QORZUL_DECLARE_POINTER_PLIST(QORListPtrZULVoidP, void, "QORZULPointerPList", 22,
                             R"(Mathematics\YN000MAT.m\src\QORZULPointerPList)", 5)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORPEVreport_Measures, QORPEVreport_Measures,
                             R"(Mathematics\ProtectedInterfaces\QORListOfQORPEVreport_Measures)", 23,
                             "ListPOfQORPEVreport_Measures", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORPEVreport_PCS, QORPEVreport_PCS,
                             R"(Mathematics\ProtectedInterfaces\QORListOfQORPEVreport_PCS)", 24,
                             "ListPOfQORPEVreport_PCS", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORZULCockOperation, QORZULCockOperation,
                             R"(Mathematics\ProtectedInterfaces\QORListOfQORZULCockOperation)", 24,
                             "ListPOfQORZULCockOperation", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORZULCockOperationContext, QORZULCockOperationContext,
                             R"(Mathematics\ProtectedInterfaces\QORListOfQORZULCockOperationContext)", 24,
                             "ListPOfQORZULCockOperationContext", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORZULCockpit, QORZULCockpit,
                             R"(Mathematics\ProtectedInterfaces\QORListOfQORZULCockpit)", 24, "ListPOfQORZULCockpit", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORZULItfName, QORZULItfName, "ListPOfQORZULItfName", 12,
                             "ListPOfQORZULItfName", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORZULItfNames, QORZULItfNames, "ListPOfQORZULItfNames", 12,
                             "ListPOfQORZULItfNames", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORTrd, QORTrd, "ListPOfQORTrd", 12, "ListPOfQORTrd", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORTrdRep, QORTrdRep, "ListPOfQORTrdRep", 12, "ListPOfQORTrdRep", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORTrdReport, QORTrdReport, "ListPOfQORTrdReport", 12,
                             "ListPOfQORTrdReport", 3)
QORZUL_DECLARE_POINTER_PLIST(QORListPtrQORTrdSet, QORTrdSet, "ListPOfQORTrdSet", 12, "ListPOfQORTrdSet", 3)

// The graph lists are plain instances of the generic list: their stops name
// the template's own header and source.
#define QORZUL_DECLARE_GRAPH_PLIST(ListClass, Elem) \
  QORZUL_DECLARE_POINTER_PLIST(ListClass, Elem, "QORZULPointerPList", 22, \
                               R"(Mathematics\YN000MAT.m\src\QORZULPointerPList)", 5)
QORZUL_DECLARE_GRAPH_PLIST(QORListPtrQORVNode, QORVNode)
QORZUL_DECLARE_GRAPH_PLIST(QORListPtrQORVLink, QORVLink)
QORZUL_DECLARE_GRAPH_PLIST(QORListPtrQORVGraphMap, QORVGraphMap)
QORZUL_DECLARE_GRAPH_PLIST(QORListPtrQORBSVNode, QORBSVNode)
QORZUL_DECLARE_GRAPH_PLIST(QORListPtrQORBSVLink, QORBSVLink)

#endif
