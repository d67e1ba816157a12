// Bodies of the value-list template; included only by the file that
// instantiates the named lists.
#ifndef QORMathematics_primitives_lists_QORListValMathImpl_h
#define QORMathematics_primitives_lists_QORListValMathImpl_h

#include <memory>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORListValMath.h"

template <class Traits>
QORListValMath<Traits>::QORListValMath(const QORListValMath& o) : _Coll(o.Size()) {
  for (int i = 1; i <= o.Size(); ++i) Append(o[i]);
}

template <class Traits>
QORListValMath<Traits>& QORListValMath<Traits>::operator=(const QORListValMath& o) {
  if (this == &o) return *this;
  DestroyAll();
  _Coll.RemoveAll();
  for (int i = 1; i <= o.Size(); ++i) Append(o[i]);
  return *this;
}

template <class Traits>
QORListValMath<Traits>::~QORListValMath() {
  DestroyAll();
}

// Last to first; the slots stay until the caller empties the collection.
template <class Traits>
void QORListValMath<Traits>::DestroyAll() {
  for (int i = _Coll.Size(); i >= 1; --i) {
    delete static_cast<T*>(_Coll[i]);
    _Coll[i] = nullptr;
  }
}

// `new T` takes the class allocator of types that have one (lines).
template <class Traits>
void QORListValMath<Traits>::Append(const T& v) {
  std::unique_ptr<T> copy(new T(v));
  _Coll.Append(copy.get());
  copy.release();
}

template <class Traits>
void QORListValMath<Traits>::InsertAt(int i, const T& v) {
  std::unique_ptr<T> copy(new T(v));
  _Coll.InsertAt(i, copy.get());
  copy.release();
}

template <class Traits>
void QORListValMath<Traits>::RemovePosition(int i) {
  T* p = static_cast<T*>(_Coll[i]);
  _Coll.RemovePosition(i);
  delete p;
}

template <class Traits>
void QORListValMath<Traits>::RemoveAll(QORCollec::MemoryHandling m) {
  DestroyAll();
  _Coll.RemoveAll(m);
}

template <class Traits>
int QORListValMath<Traits>::operator!=(const QORListValMath& o) const
  requires((kOps & QORListValOps::Compare) != 0)
{
  if (this == &o) return 0;
  if (Size() != o.Size()) return 1;
  for (int i = 1; i <= Size(); ++i)
    if (!Traits::Equal((*this)[i], o[i])) return 1;
  return 0;
}

template <class Traits>
int QORListValMath<Traits>::operator==(const QORListValMath& o) const
  requires((kOps & QORListValOps::Compare) != 0)
{
  return !(*this != o);
}

template <class Traits>
void QORListValMath<Traits>::Append(const QORListValMath& o)
  requires((kOps & QORListValOps::AppendList) != 0)
{
  // Appending a list to itself copies only what was there before.
  const int n = o.Size();
  for (int i = 1; i <= n; ++i) Append(o[i]);
}

template <class Traits>
int QORListValMath<Traits>::Locate(const T& v, int from) const
  requires((kOps & QORListValOps::Locate) != 0)
{
  if (from < 1) from = 1;
  for (int i = from; i <= Size(); ++i)
    if (Traits::Equal((*this)[i], v)) return i;
  return 0;
}

template <class Traits>
int QORListValMath<Traits>::NbOccur(const T& v) const
  requires((kOps & QORListValOps::NbOccur) != 0)
{
  int n = 0;
  for (int i = 1; i <= Size(); ++i)
    if (Traits::Equal((*this)[i], v)) ++n;
  return n;
}

template <class Traits>
int QORListValMath<Traits>::RemoveValue(const T& v)
  requires((kOps & QORListValOps::RemoveValue) != 0)
{
  int pos = 0;
  for (int i = 1; i <= Size() && pos == 0; ++i)
    if (Traits::Equal((*this)[i], v)) pos = i;
  if (pos != 0) RemovePosition(pos);
  return pos;
}

template <class Traits>
void QORListValMath<Traits>::Replace(int i, const T& v)
  requires((kOps & QORListValOps::Replace) != 0)
{
  T* old = static_cast<T*>(_Coll[i]);
  // Copied first: v may be the element being replaced.
  T* copy = new T(v);
  delete old;
  _Coll[i] = copy;
}

template <class Traits>
void QORListValMath<Traits>::Size(int n, const T* fill)
  requires((kOps & QORListValOps::SizeFill) != 0)
{
  if (n < 0) n = 0;
  if (n > Size() && fill == nullptr) QORFatalErrorSimple("iFill != NULL", "QORListValMath", 1);
  if (n <= Size()) {
    for (int i = Size(); i > n; --i) {
      delete static_cast<T*>(_Coll[i]);
      _Coll[i] = nullptr;
    }
    _Coll.Size(n);
    return;
  }
  while (Size() < n) Append(*fill);
}

template <class Traits>
void QORListValMath<Traits>::Array(T* out) const
  requires((kOps & QORListValOps::Array) != 0)
{
  for (int i = 1; i <= Size(); ++i) out[i - 1] = (*this)[i];
}

template <class Traits>
void QORListValMath<Traits>::Swap(int i, int j)
  requires((kOps & QORListValOps::Swap) != 0)
{
  _Coll.Swap(i, j);
}

#endif
