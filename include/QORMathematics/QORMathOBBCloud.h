// A cloud of oriented boxes treated as one volume. The cloud owns its array
// of children (made with array new); the array is replaced only when a
// larger count is set.
#ifndef QORMathematics_QORMathOBBCloud_h
#define QORMathematics_QORMathOBBCloud_h

#include <cstdint>

#include "QORMathematics/QORMathOBB.h"

class QORMathBox;
class QORMathTransformation;

class QOR_API QORMathOBBCloud : public QORMathAdvancedBox {
 public:
  QORMathOBBCloud() = default;
  // children must hold n boxes.
  QORMathOBBCloud(const QORMathOBB* children, unsigned int n);
  QORMathOBBCloud(const QORMathOBBCloud& other);
  // One child, a copy of box.
  explicit QORMathOBBCloud(const QORMathOBB& box);
  ~QORMathOBBCloud() override;

  // A fresh array of other's children; the old one goes only after the copy,
  // so self-assignment keeps the cloud as it is.
  QORMathOBBCloud& operator=(const QORMathOBBCloud& other);
  // One child, a copy of box (which may be one of this cloud's children).
  QORMathOBBCloud& operator=(const QORMathOBB& box);

  // Child i becomes a copy of children[i] (flags, then box part); a new array
  // only when n exceeds the current count. children may lie in this cloud's
  // own array.
  void SetChildren(const QORMathOBB* children, unsigned int n);
  // Adopts the caller's array (made with array new) without copying; the
  // cloud releases it. Adopting its own array only sets the count.
  void SetChildrenNoAlloc(QORMathOBB* children, unsigned int n);
  // The array and the count; the cloud keeps ownership.
  void GetChildren(const QORMathOBB** children, unsigned int* n) const {
    if (children) *children = _Children;
    if (n) *n = _Count;
  }

  QORMathAdvancedBoxTypeEnum GetType() const override { return QORMathAdvancedBoxTypeEnum::QORMathOBBCloud; }
  void Inflate(double d) override;
  QORMathAdvancedBox* Duplicate() const override;

  // The union of the corner boxes of every child, undefined ones included.
  void GetBox(QORMathBox& box) const;
  // Containment and overlap look at the defined children only; the distances
  // use every child and start from the largest finite double.
  int IsContaining(const QORMathPoint& p, double tol) const;
  int IsIntersecting(const QORMathOBBCloud& other, double tol) const;
  double SquareDistanceTo(const QORMathOBBCloud& other) const;
  double SquareDistanceTo(const QORMathPoint& p) const;
  unsigned char IsDefined() const { return _Count != 0; }

 private:
  void Release();

  uint32_t _Count = 0;
  QORMathOBB* _Children = nullptr;
};

// Child i of the result is the image of child i's box part; flags cleared.
QOR_API QORMathOBBCloud operator*(const QORMathTransformation& t, const QORMathOBBCloud& c);

#endif
