// Oriented bounding volume: a QORMathOBBBase (the box part) and a flags byte
// behind the advanced-box base. Every query is the box part's, traces
// included. Bit value 2 of the flags marks a forced direction; the library
// only keeps it for its callers.
#ifndef QORMathematics_QORMathOBB_h
#define QORMathematics_QORMathOBB_h

#include <cstdint>

#include "QORMathematics/QORMathAdvancedBox.h"
#include "QORMathematics/QORMathOBBBase.h"

class QORMathBox;
class QORMathTransformation;
class QORListValQORMathPoint;

class QOR_API QORMathOBB : public QORMathAdvancedBox {
 public:
  // Each builds the box part by its matching constructor and clears the flags.
  QORMathOBB() = default;
  QORMathOBB(const QORMathPoint* points, int n) : _Box(points, n) {}
  explicit QORMathOBB(const QORMathBox& box) : _Box(box) {}
  explicit QORMathOBB(const QORMathOBBBase& box) : _Box(box) {}
  QORMathOBB(const QORMathVector axes[3], const QORMathVector& halfExtents, const QORMathPoint& centre)
      : _Box(axes, halfExtents, centre) {}
  QORMathOBB(const QORMathOBB& other) : QORMathAdvancedBox(other), _Box(other._Box), _Flags(other._Flags) {}
  // The flags, then the box part (no trace).
  QORMathOBB& operator=(const QORMathOBB& other) {
    _Flags = other._Flags;
    _Box = other._Box;
    return *this;
  }
  ~QORMathOBB() override;

  QORMathAdvancedBoxTypeEnum GetType() const override { return QORMathAdvancedBoxTypeEnum::QORMathOBB; }
  // Adds d to each half extent of a defined box.
  void Inflate(double d) override { _Box.Inflate(d); }
  QORMathAdvancedBox* Duplicate() const override;

  void ForceDirection(unsigned char on) {
    _Flags = static_cast<uint8_t>(on ? (_Flags | kForcedDirection) : (_Flags & ~kForcedDirection));
  }
  unsigned char IsDirectionForced() const { return (_Flags & kForcedDirection) ? 1 : 0; }
  unsigned char Flags() const { return _Flags; }

  HRESULT DefineElements(const QORMathPoint* points, int n) { return _Box.DefineElements(points, n); }
  HRESULT Absorb(QORMathOBB& other) { return _Box.Absorb(other._Box); }
  void GetBox(QORMathBox& box) const { _Box.GetBox(box); }
  HRESULT GetCorners(QORListValQORMathPoint& corners) const { return _Box.GetCorners(corners); }
  HRESULT ConvertToBoxAndTransformation(QORMathBox& box, QORMathTransformation& t) const {
    return _Box.ConvertToBoxAndTransformation(box, t);
  }
  void ConvertCenterIn(const QORMathOBB& other, QORMathPoint& result) const {
    _Box.ConvertCenterIn(other._Box, result);
  }
  void ConvertIn(const QORMathPoint& p, const QORMathOBB& other, QORMathPoint& result) const {
    _Box.ConvertIn(p, other._Box, result);
  }
  // other in this box's frame; result's flags are cleared.
  void ConvertIn(const QORMathOBB& other, QORMathOBB& result) const {
    _Box.ConvertIn(other._Box, result._Box);
    result._Flags = 0;
  }
  void GetVectorBetween(const QORMathPoint& p, const QORMathPoint& q, const QORMathOBB& other,
                        QORMathVector& result) const {
    _Box.GetVectorBetween(p, q, other._Box, result);
  }

  QORMathPoint UVWtoXYZ(const QORMathPoint& p) const { return _Box.UVWtoXYZ(p); }
  QORMathVector UVWtoXYZv(const QORMathVector& v) const { return _Box.UVWtoXYZv(v); }
  QORMathPoint XYZtoUVW(const QORMathPoint& p) const { return _Box.XYZtoUVW(p); }
  QORMathVector XYZtoUVWv(const QORMathVector& v) const { return _Box.XYZtoUVWv(v); }
  QORMathVector UDir() const { return _Box.UDir(); }
  QORMathVector VDir() const { return _Box.VDir(); }
  QORMathVector WDir() const { return _Box.WDir(); }
  QORMathPoint CenterPoint() const { return _Box.CenterPoint(); }
  QORMathVector BoxDiagonal() const { return _Box.BoxDiagonal(); }
  unsigned char IsDefined() const { return _Box.IsDefined(); }

  int IsContaining(const QORMathPoint& p, double tol) const { return _Box.IsContaining(p, tol); }
  unsigned char IsContaining(const QORMathOBB& other, double tol) const { return _Box.IsContaining(other._Box, tol); }
  int IsIntersecting(const QORMathOBB& other) const { return _Box.IsIntersecting(other._Box); }
  int IsIntersecting(const QORMathOBB& other, double tol) const { return _Box.IsIntersecting(other._Box, tol); }
  double SquareDistanceTo(const QORMathPoint& p) const { return _Box.SquareDistanceTo(p); }
  double SquareDistanceTo(const QORMathOBB& other) const { return _Box.SquareDistanceTo(other._Box); }
  double MaxSquareDistanceTo(const QORMathPoint& p) const { return _Box.MaxSquareDistanceTo(p); }
  double MaxSquareDistanceTo(const QORMathOBB& other) const { return _Box.MaxSquareDistanceTo(other._Box); }
  double Volume() const { return _Box.Volume(); }

 private:
  friend QOR_API QORMathOBB operator*(const QORMathTransformation& t, const QORMathOBB& b);
  static constexpr unsigned char kForcedDirection = 2;

  QORMathOBBBase _Box;
  uint8_t _Flags = 0;
};

// The image of the box part (a similitude, else the undefined box); flags 0.
QOR_API QORMathOBB operator*(const QORMathTransformation& t, const QORMathOBB& b);

#endif
