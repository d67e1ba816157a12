/*
 * Treats an owned array of oriented boxes as one volume: a point or another cloud hits it as soon
 * as one child is hit, and its distance is the smallest over the children. The array comes from
 * new[] and goes with delete[] in Release, and _Count is the number of children in use. Copies are
 * deep, while SetChildrenNoAlloc takes over the caller's array.
 */
#include "QORMathematics/QORMathOBBCloud.h"

#include <cfloat>
#include <new>

#include "QORMathematics/QORMathBox.h"

namespace {

// A new array of n default boxes assigned from src; src is left untouched,
// so it may be the array about to be replaced.
QORMathOBB* CopyOf(const QORMathOBB* src, unsigned int n) {
  if (n == 0) return nullptr;
  QORMathOBB* a = new QORMathOBB[n];
  for (unsigned int i = 0; i < n; ++i) a[i] = src[i];
  return a;
}

}  // namespace

// SetChildren compares n with _Count and may delete _Children, so both members must already
// describe an empty cloud here.
QORMathOBBCloud::QORMathOBBCloud(const QORMathOBB* children, unsigned int n) { SetChildren(children, n); }

QORMathOBBCloud::QORMathOBBCloud(const QORMathOBBCloud& other) : QORMathAdvancedBox(other) {
  SetChildren(other._Children, other._Count);
}

QORMathOBBCloud::QORMathOBBCloud(const QORMathOBB& box) : _Count(1), _Children(CopyOf(&box, 1)) {}

QORMathOBBCloud::~QORMathOBBCloud() { Release(); }

void QORMathOBBCloud::Release() {
  delete[] _Children;
  _Children = nullptr;
  _Count = 0;
}

QORMathOBBCloud& QORMathOBBCloud::operator=(const QORMathOBBCloud& other) {
  if (this == &other) return *this;
  // Copied before Release, so a failed allocation leaves this cloud as it was.
  QORMathOBB* fresh = CopyOf(other._Children, other._Count);
  const uint32_t n = other._Count;
  Release();
  _Children = fresh;
  _Count = n;
  return *this;
}

QORMathOBBCloud& QORMathOBBCloud::operator=(const QORMathOBB& box) {
  // The box may be one of this cloud's own children, so it is copied before the array holding it
  // is deleted.
  QORMathOBB* fresh = CopyOf(&box, 1);
  Release();
  _Children = fresh;
  _Count = 1;
  return *this;
}

void QORMathOBBCloud::SetChildren(const QORMathOBB* children, unsigned int n) {
  // _Count stands in for the capacity. After shrinking from 5 to 2 children, asking for 4
  // allocates again, although the array has room for 5.
  if (n > _Count) {
    QORMathOBB* fresh = CopyOf(children, n);
    delete[] _Children;
    _Children = fresh;
  } else {
    // In place: a source inside this array lies at or after its target, so
    // the forward order reads every child before it is overwritten.
    for (unsigned int i = 0; i < n; ++i) _Children[i] = children[i];
  }
  _Count = n;
}

// The array must come from new[], and the cloud owns it from now on. Passing the cloud's own array
// changes the count only.
void QORMathOBBCloud::SetChildrenNoAlloc(QORMathOBB* children, unsigned int n) {
  if (children != _Children) {
    delete[] _Children;
    _Children = children;
  }
  _Count = n;
}

void QORMathOBBCloud::Inflate(double d) {
  for (uint32_t i = 0; i < _Count; ++i) _Children[i].Inflate(d);
}

// Copying allocates the child array inside the constructor, which a nothrow new would not cover,
// hence the catch.
QORMathAdvancedBox* QORMathOBBCloud::Duplicate() const {
  try {
    return new QORMathOBBCloud(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void QORMathOBBCloud::GetBox(QORMathBox& box) const {
  box = QORMathBox();
  for (uint32_t i = 0; i < _Count; ++i) {
    QORMathBox b;
    _Children[i].GetBox(b);
    box.AddInside(b);
  }
}

int QORMathOBBCloud::IsContaining(const QORMathPoint& p, double tol) const {
  for (uint32_t i = 0; i < _Count; ++i)
    if (_Children[i].IsDefined() && _Children[i].IsContaining(p, tol)) return 1;
  return 0;
}

int QORMathOBBCloud::IsIntersecting(const QORMathOBBCloud& other, double tol) const {
  for (uint32_t i = 0; i < _Count; ++i) {
    if (!_Children[i].IsDefined()) continue;
    for (uint32_t j = 0; j < other._Count; ++j)
      if (other._Children[j].IsDefined() && _Children[i].IsIntersecting(other._Children[j], tol)) return 1;
  }
  return 0;
}

double QORMathOBBCloud::SquareDistanceTo(const QORMathOBBCloud& other) const {
  double best = DBL_MAX;
  for (uint32_t i = 0; i < _Count; ++i)
    for (uint32_t j = 0; j < other._Count; ++j) {
      const double d = _Children[i].SquareDistanceTo(other._Children[j]);
      // Nothing closer is looked for once boxes touch or overlap. If either cloud is empty, the
      // result is DBL_MAX.
      if (d <= 0.0) return d;
      if (d < best) best = d;
    }
  return best;
}

double QORMathOBBCloud::SquareDistanceTo(const QORMathPoint& p) const {
  double best = DBL_MAX;
  for (uint32_t i = 0; i < _Count; ++i) {
    const double d = _Children[i].SquareDistanceTo(p);
    if (d <= 0.0) return d;
    if (d < best) best = d;
  }
  return best;
}

QORMathOBBCloud operator*(const QORMathTransformation& t, const QORMathOBBCloud& c) {
  const QORMathOBB* children = nullptr;
  unsigned int n = 0;
  c.GetChildren(&children, &n);
  QORMathOBBCloud image;
  if (n == 0) return image;
  QORMathOBB* a = new QORMathOBB[n];
  for (unsigned int i = 0; i < n; ++i) a[i] = t * children[i];
  // Hands the finished array over, which saves a second copy of the children.
  image.SetChildrenNoAlloc(a, n);
  return image;
}
