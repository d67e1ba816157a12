// Bodies of the value-list template; included only by the file that
// instantiates the named lists.
#ifndef QORMathematics_primitives_lists_QORListValMathImpl_h
#define QORMathematics_primitives_lists_QORListValMathImpl_h

#include <memory>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORListValMath.h"

namespace qor::lists_detail {

// Element comparison for lists whose traits define it. The constraints on the
// members keep the others from calling it; this form lets a compiler that
// instantiates constrained members eagerly still build those lists.
template <class Traits, class T>
bool Equal(const T& a, const T& b) {
  if constexpr (requires { Traits::Equal(a, b); })
    return Traits::Equal(a, b);
  else
    return false;
}

template <class List>
bool SameElements(const List& a, const List& b) {
  if (&a == &b) return true;
  if (a.Size() != b.Size()) return false;
  for (int i = 1; i <= a.Size(); ++i)
    if (!Equal<typename List::TraitsType>(a[i], b[i])) return false;
  return true;
}

}  // namespace qor::lists_detail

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
  requires((Traits::kOps & QORListValOps::Compare) != 0)
{
  return !qor::lists_detail::SameElements(*this, o);
}

template <class Traits>
int QORListValMath<Traits>::operator==(const QORListValMath& o) const
  requires((Traits::kOps & QORListValOps::Compare) != 0)
{
  return qor::lists_detail::SameElements(*this, o);
}

template <class Traits>
void QORListValMath<Traits>::Append(const QORListValMath& o)
  requires((Traits::kOps & QORListValOps::AppendList) != 0)
{
  // Appending a list to itself copies only what was there before.
  const int n = o.Size();
  for (int i = 1; i <= n; ++i) Append(o[i]);
}

template <class Traits>
int QORListValMath<Traits>::Locate(const T& v, int from) const
  requires((Traits::kOps & QORListValOps::Locate) != 0)
{
  if (from < 1) from = 1;
  for (int i = from; i <= Size(); ++i)
    if (qor::lists_detail::Equal<Traits>((*this)[i], v)) return i;
  return 0;
}

template <class Traits>
int QORListValMath<Traits>::NbOccur(const T& v) const
  requires((Traits::kOps & QORListValOps::NbOccur) != 0)
{
  int n = 0;
  for (int i = 1; i <= Size(); ++i)
    if (qor::lists_detail::Equal<Traits>((*this)[i], v)) ++n;
  return n;
}

template <class Traits>
int QORListValMath<Traits>::RemoveValue(const T& v)
  requires((Traits::kOps & QORListValOps::RemoveValue) != 0)
{
  int pos = 0;
  for (int i = 1; i <= Size() && pos == 0; ++i)
    if (qor::lists_detail::Equal<Traits>((*this)[i], v)) pos = i;
  if (pos != 0) RemovePosition(pos);
  return pos;
}

template <class Traits>
void QORListValMath<Traits>::Replace(int i, const T& v)
  requires((Traits::kOps & QORListValOps::Replace) != 0)
{
  T* old = static_cast<T*>(_Coll[i]);
  // Copied first: v may be the element being replaced.
  T* copy = new T(v);
  delete old;
  _Coll[i] = copy;
}

template <class Traits>
void QORListValMath<Traits>::Size(int n, const T* fill)
  requires((Traits::kOps & QORListValOps::SizeFill) != 0)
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
  requires((Traits::kOps & QORListValOps::Array) != 0)
{
  for (int i = 1; i <= Size(); ++i) out[i - 1] = (*this)[i];
}

template <class Traits>
void QORListValMath<Traits>::Swap(int i, int j)
  requires((Traits::kOps & QORListValOps::Swap) != 0)
{
  _Coll.Swap(i, j);
}

#endif
