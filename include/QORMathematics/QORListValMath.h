// Ordered lists of math values, positions from 1 to Size(). Each slot of the
// underlying QORRawCollPV points to a heap copy the list owns; a position out
// of range stops the process as the collection does. Every named list is the
// one template with its own set of operations and its own element equality.
#ifndef QORMathematics_QORListValMath_h
#define QORMathematics_QORListValMath_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORMathPoint2D.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORRawColl.h"

// The optional operations a list is generated with.
namespace QORListValOps {
enum : unsigned {
  Compare = 1u << 0,  // operator==, operator!=
  AppendList = 1u << 1,
  Locate = 1u << 2,
  NbOccur = 1u << 3,
  RemoveValue = 1u << 4,
  Replace = 1u << 5,
  SizeFill = 1u << 6,  // Size(n, fill)
  Array = 1u << 7,
  Swap = 1u << 8,
  InsertBefore = 1u << 9,
};
}

// Traits: the element type T, the operation set kOps and, with Compare,
// Equal(reference, other), the reference being this list's or the stored
// element.
template <class Traits>
class QORListValMath {
 public:
  using T = typename Traits::Element;
  using TraitsType = Traits;
  static constexpr unsigned kOps = Traits::kOps;

  QORListValMath() = default;
  explicit QORListValMath(int capacity) : _Coll(capacity) {}
  QORListValMath(int capacity, int) : _Coll(capacity) {}
  QORListValMath(const QORListValMath& o);
  QORListValMath& operator=(const QORListValMath& o);
  virtual ~QORListValMath();

  int Size() const { return _Coll.Size(); }
  T& operator[](int i) { return *static_cast<T*>(_Coll[i]); }
  const T& operator[](int i) const { return *static_cast<const T*>(_Coll[i]); }

  void Append(const T& v);
  void InsertAt(int i, const T& v);  // i from 1 to Size() + 1
  void RemovePosition(int i);
  void RemoveAll(QORCollec::MemoryHandling m = QORCollec::ReleaseAllocation);

  // The same object is equal; otherwise the same count and every pair equal.
  int operator==(const QORListValMath& o) const
    requires((Traits::kOps & QORListValOps::Compare) != 0);
  int operator!=(const QORListValMath& o) const
    requires((Traits::kOps & QORListValOps::Compare) != 0);
  void Append(const QORListValMath& o)
    requires((Traits::kOps & QORListValOps::AppendList) != 0);
  // First position at or after from holding an element equal to v; 0 when none.
  int Locate(const T& v, int from = 1) const
    requires((Traits::kOps & QORListValOps::Locate) != 0);
  int NbOccur(const T& v) const
    requires((Traits::kOps & QORListValOps::NbOccur) != 0);
  // Removes the first equal element; its former position, 0 when absent.
  int RemoveValue(const T& v)
    requires((Traits::kOps & QORListValOps::RemoveValue) != 0);
  void Replace(int i, const T& v)
    requires((Traits::kOps & QORListValOps::Replace) != 0);
  // Cuts to n, or grows to n with copies of *fill (fill is required then).
  void Size(int n, const T* fill)
    requires((Traits::kOps & QORListValOps::SizeFill) != 0);
  // out receives Size() elements.
  void Array(T* out) const
    requires((Traits::kOps & QORListValOps::Array) != 0);
  void Swap(int i, int j)
    requires((Traits::kOps & QORListValOps::Swap) != 0);
  void InsertBefore(int i, const T& v)
    requires((Traits::kOps & QORListValOps::InsertBefore) != 0)
  {
    InsertAt(i, v);
  }

 private:
  void DestroyAll();
  QORRawCollPV _Coll;
};

// Coordinate test of the value lists: |x - y| < (|x| + s) * e for each of
// the n pairs, s the scale of the default tolerance (a checked read) and e its
// relative epsilon.
QOR_API bool QORListValCoordsEqual(const double* ref, const double* other, int n);

#define QOR_LISTVAL_TRAITS(Name, Elem, Ops)                 \
  struct QOR_API Name {                                               \
    using Element = Elem;                                             \
    static constexpr unsigned kOps = (Ops);                           \
    static bool Equal(const Elem& ref, const Elem& other);            \
  };

// Lines and transformations have no element equality: distinct lists of the
// same non-zero count are never equal.
#define QOR_LISTVAL_NEVER_EQUAL_TRAITS(Name, Elem, Ops)                           \
  struct QOR_API Name {                                                           \
    using Element = Elem;                                                         \
    static constexpr unsigned kOps = (Ops);                                       \
    static bool Equal(const Elem&, const Elem&) { return false; }                 \
  };

#define QOR_LISTVAL_CLASS(ListClass, TraitsName)                              \
  extern template class QOR_API QORListValMath<TraitsName>;                  \
  class QOR_API ListClass : public QORListValMath<TraitsName> {              \
   public:                                                                    \
    using QORListValMath<TraitsName>::QORListValMath;                        \
  };

namespace QORListValOps {
constexpr unsigned kPoint = Compare | AppendList | Locate | RemoveValue;
constexpr unsigned kVector = Compare | AppendList | Locate | NbOccur | Replace | SizeFill;
constexpr unsigned kDirection = InsertBefore;
constexpr unsigned kAxis = Compare | AppendList | Locate | NbOccur | Replace | SizeFill;
constexpr unsigned kPlane = Compare | AppendList | Replace;
constexpr unsigned kLine = Compare | AppendList | Replace;
constexpr unsigned kTransformation = Compare | AppendList | Replace | SizeFill;
constexpr unsigned kPoint2D = Compare | AppendList | Locate | NbOccur | RemoveValue | Replace | SizeFill | Array | Swap;
constexpr unsigned kVector2D = Compare;
constexpr unsigned kDirection2D = Compare;
}  // namespace QORListValOps

QOR_LISTVAL_TRAITS(QORListValTraitsPoint, QORMathPoint, QORListValOps::kPoint)
QOR_LISTVAL_TRAITS(QORListValTraitsVector, QORMathVector, QORListValOps::kVector)
// The 3D direction list has no comparison at all.
struct QOR_API QORListValTraitsDirection {
  using Element = QORMathDirection;
  static constexpr unsigned kOps = QORListValOps::kDirection;
};
QOR_LISTVAL_TRAITS(QORListValTraitsAxis, QORMathAxis, QORListValOps::kAxis)
QOR_LISTVAL_TRAITS(QORListValTraitsPlane, QORMathPlane, QORListValOps::kPlane)
QOR_LISTVAL_NEVER_EQUAL_TRAITS(QORListValTraitsLine, QORMathLine, QORListValOps::kLine)
QOR_LISTVAL_NEVER_EQUAL_TRAITS(QORListValTraitsTransformation, QORMathTransformation, QORListValOps::kTransformation)
QOR_LISTVAL_TRAITS(QORListValTraitsPoint2D, QORMathPoint2D, QORListValOps::kPoint2D)
QOR_LISTVAL_TRAITS(QORListValTraitsVector2D, QORMathVector2D, QORListValOps::kVector2D)
QOR_LISTVAL_TRAITS(QORListValTraitsDirection2D, QORMathDirection2D, QORListValOps::kDirection2D)

QOR_LISTVAL_CLASS(QORListValQORMathPoint, QORListValTraitsPoint)
QOR_LISTVAL_CLASS(QORListValQORMathVector, QORListValTraitsVector)
QOR_LISTVAL_CLASS(QORListValQORMathDirection, QORListValTraitsDirection)
QOR_LISTVAL_CLASS(QORListValQORMathAxis, QORListValTraitsAxis)
QOR_LISTVAL_CLASS(QORListValQORMathPlane, QORListValTraitsPlane)
QOR_LISTVAL_CLASS(QORListValQORMathLine, QORListValTraitsLine)
QOR_LISTVAL_CLASS(QORListValQORMathTransformation, QORListValTraitsTransformation)
QOR_LISTVAL_CLASS(QORListValQORMathPoint2D, QORListValTraitsPoint2D)
QOR_LISTVAL_CLASS(QORListValQORMathVector2D, QORListValTraitsVector2D)
QOR_LISTVAL_CLASS(QORListValQORMathDirection2D, QORListValTraitsDirection2D)

#endif
