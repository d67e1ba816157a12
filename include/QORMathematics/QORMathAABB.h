// Axis-aligned bounding volume: a QORMathBox behind the advanced-box base.
#ifndef QORMathematics_QORMathAABB_h
#define QORMathematics_QORMathAABB_h

#include "QORMathematics/QORMathAdvancedBox.h"
#include "QORMathematics/QORMathBox.h"

// Wraps one QORMathBox held by value and answers each inline query by forwarding to it. Through
// the base class a caller can ask the kind, inflate in place or duplicate; the intersection and
// distance tests between volumes are not overrides and accept just another QORMathAABB.
class QOR_API QORMathAABB : public QORMathAdvancedBox {
 public:
  // The empty box.
  QORMathAABB() = default;
  explicit QORMathAABB(const QORMathBox& box) : _Box(box) {}
  QORMathAABB(const QORMathAABB& other) : QORMathAdvancedBox(other), _Box(other._Box) {}
  QORMathAABB& operator=(const QORMathAABB& other) {
    _Box = other._Box;
    return *this;
  }
  ~QORMathAABB() override;

  void GetBox(QORMathBox& box) const { box = _Box; }
  void SetBox(const QORMathBox& box) { _Box = box; }

  // The enum qualifier is required: inside this class a bare QORMathAABB names the class, not the
  // enumerator.
  QORMathAdvancedBoxTypeEnum GetType() const override { return QORMathAdvancedBoxTypeEnum::QORMathAABB; }
  void Inflate(double d) override { _Box.Inflate(d); }
  QORMathAdvancedBox* Duplicate() const override;

  unsigned char IsContaining(const QORMathPoint& p, double tol) const { return _Box.IsContaining(p, tol); }
  unsigned char IsIntersecting(const QORMathAABB& other, double tol) const {
    return _Box.IsIntersecting(other._Box, tol);
  }
  double SquareDistanceTo(const QORMathAABB& other) const { return _Box.SquareDistanceTo(other._Box); }
  double SquareDistanceTo(const QORMathPoint& p) const { return _Box.SquareDistanceTo(p); }
  // Reports the opposite of the box's IsEmpty, as 1 or 0.
  unsigned char IsDefined() const { return !_Box.IsEmpty(); }

 private:
  QORMathBox _Box;
};

#endif
