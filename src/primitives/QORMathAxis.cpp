// Frames and the rule by which three vectors become their directions.
#include "QORMathematics/QORMathAxis.h"

#include <cmath>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {
// Builds frames from an origin and up to three vectors that need be neither unit nor orthogonal.
// The vector constructors and the Set overloads lead to the three-vector SetVectors, which takes
// kJ and kK for directions the caller leaves out. When the vectors span no space, a constructor
// raises an error, while Set returns E_FAIL with the new origin already stored and the old
// directions kept.
constexpr const char* kAxisSource = "Mathematics\\YN000MAT.m\\src\\QORMathAxis";
constexpr QORMathVector kJ(0.0, 1.0, 0.0);
constexpr QORMathVector kK(0.0, 0.0, 1.0);
}  // namespace

constinit const QORMathAxis QORMathOIJK;

QORMathAxis::QORMathAxis(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v,
                         const QORMathVector& w)
    : QORMathAxis(o) {
  const double e2 = qor::prim::SquareEpsilonRel();
  // Three negligible vectors are accepted here and leave the directions as QORMathAxis(o) set
  // them, whereas SetVectors would refuse them.
  if (u.SquareNorm() < e2 && v.SquareNorm() < e2 && w.SquareNorm() < e2) return;
  if (SetVectors(u, v, w) != S_OK) qor::prim::RaiseMathInput(0x20003, kAxisSource, 255);
}

QORMathAxis::QORMathAxis(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v) : QORMathAxis(o) {
  // kK only chooses the side of the u-v plane the third direction points to, so a plane that
  // contains kK is refused.
  if (SetVectors(u, v, kK) != S_OK) qor::prim::RaiseMathInput(0x20003, kAxisSource, 226);
}

QORMathAxis::QORMathAxis(const QORMathPoint& o, const QORMathVector& u) : QORMathAxis(o) {
  if (SetVectors(u, kJ, kK) != S_OK) qor::prim::RaiseMathInput(0x20003, kAxisSource, 211);
}

HRESULT QORMathAxis::SetVectors(const QORMathVector& iu, const QORMathVector& iv, const QORMathVector& iw) {
  const double e2 = qor::prim::SquareEpsilonRel();
  if (iu.SquareNorm() < e2 && iv.SquareNorm() < e2 && iw.SquareNorm() < e2) return E_FAIL;
  QORMathVector u = iu, v = iv, w = iw;
  u.Normalize(), v.Normalize(), w.Normalize();
  // A triple that is already orthogonal is kept as given, even left-handed.
  if (u.IsOrthogonal(v) && u.IsOrthogonal(w) && v.IsOrthogonal(w)) {
    _First = u, _Second = v, _Third = w;
    return S_OK;
  }
  const QORMathVector c = u ^ v;
  // This is the triple product of unit vectors: near 0 they are coplanar, and the members are
  // still untouched.
  if (std::fabs(c * w) < qor::prim::EpsilonRel()) return E_FAIL;
  // The first direction stays exact and the others are rebuilt around it. With u = (1,0,0), v
  // along (1,1,0) and w = (0,0,-1), c is (0,0,0.707), second becomes (0,1,0), and c * w < 0 turns
  // third to (0,0,-1).
  QORMathVector second = c ^ u;
  QORMathVector third = c * w < 0.0 ? -c : c;
  second.Normalize();
  third.Normalize();
  _First = u, _Second = second, _Third = third;
  return S_OK;
}

HRESULT QORMathAxis::SetVectors(const QORMath3x3Matrix& m) {
  return SetVectors(m.GetFirstColumn(), m.GetSecondColumn(), m.GetThirdColumn());
}

HRESULT QORMathAxis::Set(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v,
                         const QORMathVector& w) {
  _Origin = o;
  return SetVectors(u, v, w);
}

HRESULT QORMathAxis::Set(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v) {
  _Origin = o;
  return SetVectors(u, v, kK);
}

HRESULT QORMathAxis::Set(const QORMathPoint& o, const QORMathVector& u) {
  _Origin = o;
  return SetVectors(u, kJ, kK);
}

HRESULT QORMathAxis::Set(const QORMathPoint& o, const QORMath3x3Matrix& m) {
  _Origin = o;
  return SetVectors(m);
}

void QORMathAxis::GetDirections(QORMath3x3Matrix& m) const { m.SetMatrix(_First, _Second, _Third); }
