// Oriented bounding box of the plane: a centre C, axes U and V and half
// extents (hu, hv), the box C + u.U + v.V for |u| <= hu, |v| <= hv. Fitted to
// points by principal components (the first axis along the larger
// variance). Keeps an explicit defined flag; no trace, nothing raises,
// failures are E_FAIL.
#ifndef QORMathematics_QORMathOBB2D_h
#define QORMathematics_QORMathOBB2D_h

#include <cstdint>

#include "QORMathematics/QORMathAdvancedBox.h"
#include "QORMathematics/QORMathPoint2D.h"

class QORListValQORMathPoint2D;
class QORMathTransformation2D;

class QOR_API QORMathOBB2D : public QORMathAdvancedBox {
 public:
  // Undefined, C = (0, 0), U = V = (0, 0), half extents (1, 1).
  QORMathOBB2D() = default;
  QORMathOBB2D(const QORMathOBB2D& other) = default;
  // Defined, stored as given.
  QORMathOBB2D(const QORMathVector2D axes[2], const QORMathVector2D& halfExtents, const QORMathPoint2D& centre)
      : _Defined(1), _Center(centre), _U(axes[0]), _V(axes[1]), _Diag(halfExtents) {}
  QORMathOBB2D& operator=(const QORMathOBB2D& other) = default;
  ~QORMathOBB2D() override;

  // The fit. E_FAIL, the box unchanged, for a null array, n < 2 or no usable
  // principal axis (identical points among them).
  HRESULT DefineOBB(const QORMathPoint2D* points, int n);
  // E_FAIL, list untouched, when undefined; else the list holds the four
  // corners (-,-), (-,+), (+,+), (+,-) in (u, v).
  HRESULT GetCorners(QORListValQORMathPoint2D& corners) const;
  // These read the box as it stands, defined or not.
  int IsContaining(const QORMathPoint2D& p, double tol) const;
  // Separating axes U and V of both boxes; tol is added once per axis.
  int IsIntersecting(const QORMathOBB2D& other, double tol) const;
  QORMathPoint2D UVtoXY(const QORMathPoint2D& p) const;
  QORMathPoint2D XYtoUV(const QORMathPoint2D& p) const;

  QORMathVector2D UDir() const { return _U; }
  QORMathVector2D VDir() const { return _V; }
  QORMathPoint2D CenterPoint() const { return _Center; }
  QORMathVector2D BoxDiagonal() const { return _Diag; }
  unsigned char IsDefined() const { return _Defined & 1; }

  // The image by a similitude; the undefined default box for any other map
  // or an undefined box.
  QORMathOBB2D operator*(const QORMathTransformation2D& t) const;

  QORMathAdvancedBoxTypeEnum GetType() const override { return QORMathAdvancedBoxTypeEnum::QORMathOBB2D; }
  // Adds d to both half extents, defined or not.
  void Inflate(double d) override { _Diag = QORMathVector2D(_Diag.GetX() + d, _Diag.GetY() + d); }
  QORMathAdvancedBox* Duplicate() const override;

 private:
  uint8_t _Defined = 0;
  QORMathPoint2D _Center;
  QORMathVector2D _U;
  QORMathVector2D _V;
  QORMathVector2D _Diag{1.0, 1.0};
};

#endif
