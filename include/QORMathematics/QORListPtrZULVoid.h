// Typed pointer lists over the system's pointer collection QORRawCollPV:
// every operation is the host's, with the host's limits and messages.
// Positions from 1; null pointers allowed; nothing is owned.
#ifndef QORMathematics_QORListPtrZULVoid_h
#define QORMathematics_QORListPtrZULVoid_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

// Puts a typed face on an untyped pointer collection: the template adds no data, casts T* to and
// from the void* slots of QORRawCollPV, and forwards each call to the base. The macro further down
// then turns the template into one named class per element type. Elements are handled purely as
// pointers and are never dereferenced here, so their classes need no definition.
template <class T>
class QORZULRawPtrList : public QORRawCollPV {
 public:
  // The signature does not depend on T, so a comparer receives void* arguments and does its own
  // casts.
  typedef int (*CompareFunction)(void* a, void* b);

  explicit QORZULRawPtrList(int capacity = 0) : QORRawCollPV(capacity) {}
  // T* const* does not convert to void* const* implicitly, so the cast relies on both pointer
  // types having the same size and representation.
  QORZULRawPtrList(T* const* array, int count)
      : QORRawCollPV(reinterpret_cast<void* const*>(array), count) {}
  QORZULRawPtrList(const QORZULRawPtrList& o) = default;
  QORZULRawPtrList& operator=(const QORZULRawPtrList& o) {
    if (this != &o) QORRawCollPV::operator=(o);
    return *this;
  }
  ~QORZULRawPtrList() override = default;

  // Negates the base's operator!= so that the two operators cannot disagree; the int result is 0
  // or 1.
  int operator==(const QORZULRawPtrList& o) const { return !(QORRawCollPV::operator!=(o)); }
  int operator!=(const QORZULRawPtrList& o) const { return QORRawCollPV::operator!=(o); }
  T* operator[](int pos) const { return static_cast<T*>(QORRawCollPV::operator[](pos)); }
  // Yields the slot itself, so list[2] = p overwrites the second pointer in place. A static_cast
  // cannot bind void*& to T*&, hence the reinterpret_cast.
  T*& operator[](int pos) { return reinterpret_cast<T*&>(QORRawCollPV::operator[](pos)); }

  // The base name must stay qualified here and below: a plain Append(p) would select this same
  // overload and recurse without end.
  void Append(T* p) { QORRawCollPV::Append(p); }
  void Append(const QORZULRawPtrList& o) { QORRawCollPV::Append(o); }
  void InsertAt(int pos, T* p) { QORRawCollPV::InsertAt(pos, p); }
  int Locate(T* p, int start = 1) const { return QORRawCollPV::Locate(p, start); }
  int NbOccur(T* p) const { return QORRawCollPV::NbOccur(p); }
  int RemoveValue(T* p) { return QORRawCollPV::RemoveValue(p); }
  void RemovePosition(int pos) { QORRawCollPV::RemovePosition(pos); }
  void RemovePosition(int pos, int count) { QORRawCollPV::RemovePosition(pos, count); }
  int Remove(const QORZULRawPtrList& o) { return QORRawCollPV::Remove(o); }
  int RemoveNulls() { return QORRawCollPV::RemoveNulls(); }
  // A null removed stays null when converted to the base pointer, so the default argument reaches
  // the base as null.
  int RemoveDuplicates(QORZULRawPtrList* removed = nullptr) { return QORRawCollPV::RemoveDuplicates(removed); }
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation) { QORRawCollPV::RemoveAll(how); }
  void Size(int n) { QORRawCollPV::Size(n, nullptr); }
  int Size() const { return QORRawCollPV::Size(); }
  void Swap(int pos1, int pos2) { QORRawCollPV::Swap(pos1, pos2); }
  void QuickSort(CompareFunction compare) { QORRawCollPV::QuickSort(compare); }
  void FillArray(T** array, int max) const { QORRawCollPV::FillArray(reinterpret_cast<void**>(array), max); }
  static int Compare(const QORZULRawPtrList& a, const QORZULRawPtrList& b, CompareFunction compare) {
    return QORRawCollPV::Compare(a, b, compare);
  }
  static void Intersection(const QORZULRawPtrList& a, const QORZULRawPtrList& b, QORZULRawPtrList& out) {
    QORRawCollPV::Intersection(a, b, out);
  }
};

class QORZULVirtualItf;
class QORMathAxis;
class QORMathBox2D;
class QORMathCircleArc2D;
class QORMathDirection;
class QORMathDirection2D;
class QORMathLine;
class QORMathLine2D;
class QORMathPlane;
class QORMathPoint;
class QORMathPoint2D;
class QORMathPointf;
class QORMathTransformation;
class QORMathVector;
class QORMathVector2D;
class QORMathVector2Df;

// Makes a distinct class rather than an alias, so other headers can forward declare it by name.
// The using line brings in the capacity and array constructors; default construction and copying
// come from the implicitly generated members, which call the template's.
#define QORZUL_DECLARE_RAW_PTR_LIST(ListClass, Elem)            \
  class ListClass : public QORZULRawPtrList<Elem> {             \
   public:                                                      \
    using QORZULRawPtrList<Elem>::QORZULRawPtrList;             \
  };

// T may be void because the template only forms T*, T*& and T**, never a T object or its size.
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrZULVoid, void)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORZULVirtualItf, QORZULVirtualItf)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathAxis, QORMathAxis)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathBox2D, QORMathBox2D)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathCircleArc2D, QORMathCircleArc2D)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathDirection, QORMathDirection)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathDirection2D, QORMathDirection2D)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathLine, QORMathLine)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathLine2D, QORMathLine2D)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathPlane, QORMathPlane)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathPoint, QORMathPoint)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathPoint2D, QORMathPoint2D)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathPointf, QORMathPointf)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathTransformation, QORMathTransformation)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathVector, QORMathVector)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathVector2D, QORMathVector2D)
QORZUL_DECLARE_RAW_PTR_LIST(QORListPtrQORMathVector2Df, QORMathVector2Df)

#endif
