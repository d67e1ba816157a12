/*
 * Keeps float points or vectors as heap copies behind an untyped pointer collection. Each value is
 * cloned on the way in and owned by the list, so removal, assignment and destruction delete the
 * clones before the collection drops its pointers. Comparison widens the coordinates to double and
 * applies the default tolerance.
 */
#include "QORMathematics/QORListValOfFloats.h"

#include <cmath>

#include "QORMathematics/QORListValQORMathPoint2Df.h"
#include "QORMathematics/QORListValQORMathPointf.h"
#include "QORMathematics/QORTolerance.h"

namespace {

int Coordinates(const QORMathPointf& p, double* c) {
  c[0] = p.x, c[1] = p.y, c[2] = p.z;
  return 3;
}

template <class T2>
int Coordinates(const T2& p, double* c) {
  c[0] = p.x, c[1] = p.y;
  return 2;
}

}  // namespace

template <class T>
QORListValOfFloats<T>::QORListValOfFloats(const QORListValOfFloats& other) : _Coll(other.Size()) {
  for (int i = 1; i <= other.Size(); ++i) Append(other[i]);
}

template <class T>
QORListValOfFloats<T>& QORListValOfFloats<T>::operator=(const QORListValOfFloats& other) {
  // Without this test FreeCopies would destroy the very values about to be copied.
  if (this == &other) return *this;
  FreeCopies();
  _Coll.RemoveAll(QORCollec::KeepAllocation);
  for (int i = 1; i <= other.Size(); ++i) Append(other[i]);
  return *this;
}

template <class T>
QORListValOfFloats<T>::~QORListValOfFloats() {
  FreeCopies();
}

// Deletes the values but leaves their pointers in _Coll, so a caller that goes on using the list
// must empty the collection next.
template <class T>
void QORListValOfFloats<T>::FreeCopies() {
  for (int i = _Coll.Size(); i >= 1; --i) delete static_cast<T*>(_Coll[i]);
}

template <class T>
void QORListValOfFloats<T>::Append(const T& v) {
  _Coll.Append(new T(v));
}

template <class T>
void QORListValOfFloats<T>::InsertAt(int position, const T& v) {
  T* copy = new T(v);
  _Coll.InsertAt(position, copy);
}

template <class T>
void QORListValOfFloats<T>::RemovePosition(int position) {
  delete static_cast<T*>(_Coll[position]);
  _Coll.RemovePosition(position);
}

template <class T>
void QORListValOfFloats<T>::RemoveAll(QORCollec::MemoryHandling how) {
  FreeCopies();
  _Coll.RemoveAll(how);
}

// Returns 1 for different sizes or at the first gap that reaches (|a| + s) * eps, a being this
// list's coordinate. With s = 1 and eps = 0.001, a = 9 accepts gaps below 0.01.
template <class T>
int QORListValOfFloats<T>::operator!=(const QORListValOfFloats& other) const {
  if (this == &other) return 0;
  if (Size() != other.Size()) return 1;
  const QORTolerance& tol = QORGetDefaultTolerance();
  const double s = tol.GetScale(), eps = tol.EpsilonForRelativeTest();
  for (int i = 1; i <= Size(); ++i) {
    double a[3], b[3];
    const int n = Coordinates((*this)[i], a);
    Coordinates(other[i], b);
    for (int k = 0; k < n; ++k)
      if (std::fabs(a[k] - b[k]) >= (std::fabs(a[k]) + s) * eps) return 1;
  }
  return 0;
}

// The member bodies are visible only here, so another element type needs its own line.
template class QORListValOfFloats<QORMathPointf>;
template class QORListValOfFloats<QORMathPoint2Df>;
template class QORListValOfFloats<QORMathVector2Df>;
