/*
 * Holds the point and derivatives of a curve or surface at one place, as input for continuity
 * tests. Access is gated by data-order bits (1 point, 2 first, 4 second, 8 third derivatives):
 * without the bit a setter stores nothing and a void getter leaves the caller's variable as it
 * was. The order therefore has to be in place before values are set. The curve record holds plain
 * values, while the surface record also owns two optional heap vectors, the normal and the edge
 * tangent, which copying duplicates and Reset frees.
 */
#include "QORMathematics/QORMathCurveGData.h"
#include "QORMathematics/QORMathSurfaceGData.h"

// --- Curve record -----------------------------------------------------

QORMathCurveGData::~QORMathCurveGData() = default;

void QORMathCurveGData::SetPoint(QORMathPoint& p) {
  if (Has(1)) _Point = p;
}
void QORMathCurveGData::GetPoint(QORMathPoint& p) const {
  if (Has(1)) p = _Point;
}
void QORMathCurveGData::SetFirstDeriv(QORMathVector& v) {
  if (Has(2)) _D1 = v;
}
void QORMathCurveGData::GetFirstDeriv(QORMathVector& v) const {
  if (Has(2)) v = _D1;
}
void QORMathCurveGData::SetSecDeriv(QORMathVector& v) {
  if (Has(4)) _D2 = v;
}
void QORMathCurveGData::GetSecDeriv(QORMathVector& v) const {
  if (Has(4)) v = _D2;
}
void QORMathCurveGData::SetThirdDeriv(QORMathVector& v) {
  if (Has(8)) _D3 = v;
}
void QORMathCurveGData::GetThirdDeriv(QORMathVector& v) const {
  if (Has(8)) v = _D3;
}

// Vector and order are stored as a pair, and orders below 1 are refused. The order doubles as the
// presence mark, since Reset puts -1 there.
void QORMathCurveGData::SetOrderPDeriv(QORMathVector& v, int order) {
  if (Has(2) && order > 0) _DP = v, _POrder = order;
}
// A result of 0 leaves both arguments alone and tells the caller to fall back to the plain first
// derivative.
int QORMathCurveGData::GetOrderPDeriv(QORMathVector& v, int& order) const {
  if (!Has(2) || _POrder < 0) return 0;
  v = _DP, order = _POrder;
  return 1;
}
void QORMathCurveGData::SetOrderQDeriv(QORMathVector& v, int order) {
  if (Has(4) && order > 0) _DQ = v, _QOrder = order;
}
int QORMathCurveGData::GetOrderQDeriv(QORMathVector& v, int& order) const {
  if (!Has(4) || _QOrder < 0) return 0;
  v = _DQ, order = _QOrder;
  return 1;
}

// Without first derivatives the orientation becomes 0, which the tangent tests treat as having no
// usable direction.
void QORMathCurveGData::SetTangentOrientation(int o) { _Orientation = Has(2) ? o : 0; }
int QORMathCurveGData::GetTangentOrientation() const { return Has(2) ? _Orientation : 0; }

void QORMathCurveGData::Reset() {
  _DataOrder = _IsALine = _Orientation = 0;
  _POrder = _QOrder = -1;
  _Point = QORMathPoint();
  _D1 = _D2 = _D3 = _DP = _DQ = QORMathVector();
}

// --- Surface record ---------------------------------------------------

namespace {

QORMathVector* Duplicate(const QORMathVector* v) { return v ? new QORMathVector(*v) : nullptr; }

// The copy is made before the old vector is deleted, so v may be the very vector in slot, and a
// failed allocation leaves slot valid.
void Replace(QORMathVector*& slot, const QORMathVector& v) {
  QORMathVector* fresh = new QORMathVector(v);
  delete slot;
  slot = fresh;
}

}  // namespace

// Reset deletes both owned vectors, so their pointers must already be null when a constructor
// calls it.
QORMathSurfaceGData::QORMathSurfaceGData() { Reset(); }

QORMathSurfaceGData::QORMathSurfaceGData(int dataOrder) {
  Reset();
  // Set after Reset, which would put the order back to 0.
  _DataOrder = dataOrder;
}

// Copies the plain values only. The callers duplicate the two owned vectors themselves; copying
// the pointers here would make two records delete the same memory.
void QORMathSurfaceGData::CopyFrom(const QORMathSurfaceGData& o) {
  _Orientation = o._Orientation, _DataOrder = o._DataOrder;
  _Point = o._Point;
  _Su = o._Su, _Sv = o._Sv;
  _Suu = o._Suu, _Suv = o._Suv, _Svv = o._Svv;
  for (int i = 0; i < 4; ++i) _Third[i] = o._Third[i];
}

QORMathSurfaceGData::QORMathSurfaceGData(const QORMathSurfaceGData& other) : QORZULVirtual(other) {
  CopyFrom(other);
  _Normal = Duplicate(other._Normal);
  _EdgeTangent = Duplicate(other._EdgeTangent);
}

QORMathSurfaceGData& QORMathSurfaceGData::operator=(const QORMathSurfaceGData& other) {
  // Releasing first would free the very vectors a self-assignment copies.
  if (this == &other) return *this;
  // Both copies exist before anything is released, so a failed allocation leaves this record's
  // values unchanged.
  QORMathVector* normal = Duplicate(other._Normal);
  QORMathVector* tangent = Duplicate(other._EdgeTangent);
  ResetNormal(), ResetEdgeTangent();
  CopyFrom(other);
  _Normal = normal, _EdgeTangent = tangent;
  return *this;
}

QORMathSurfaceGData::~QORMathSurfaceGData() {
  ResetNormal();
  ResetEdgeTangent();
}

void QORMathSurfaceGData::SetPoint(QORMathPoint& p) {
  if (Has(1)) _Point = p;
}
void QORMathSurfaceGData::GetPoint(QORMathPoint& p) const {
  if (Has(1)) p = _Point;
}
void QORMathSurfaceGData::SetFirstDerivs(QORMathVector& Su, QORMathVector& Sv, int orientation) {
  if (Has(2)) _Su = Su, _Sv = Sv, _Orientation = orientation;
}
// orientation may be null when the caller needs just Su and Sv.
void QORMathSurfaceGData::GetFirstDerivs(QORMathVector& Su, QORMathVector& Sv, int* orientation) const {
  if (!Has(2)) return;
  Su = _Su, Sv = _Sv;
  if (orientation) *orientation = _Orientation;
}
void QORMathSurfaceGData::SetSecDerivs(QORMathVector& Suu, QORMathVector& Suv, QORMathVector& Svv) {
  if (Has(4)) _Suu = Suu, _Suv = Suv, _Svv = Svv;
}
void QORMathSurfaceGData::GetSecDerivs(QORMathVector& Suu, QORMathVector& Suv, QORMathVector& Svv) const {
  if (Has(4)) Suu = _Suu, Suv = _Suv, Svv = _Svv;
}
// The four vectors are kept by position, so they must be read back in the order in which they were
// set.
void QORMathSurfaceGData::SetThirdDerivs(QORMathVector& a, QORMathVector& b, QORMathVector& c, QORMathVector& d) {
  if (Has(8)) _Third[0] = a, _Third[1] = b, _Third[2] = c, _Third[3] = d;
}
void QORMathSurfaceGData::GetThirdDerivs(QORMathVector& a, QORMathVector& b, QORMathVector& c,
                                         QORMathVector& d) const {
  if (Has(8)) a = _Third[0], b = _Third[1], c = _Third[2], d = _Third[3];
}

void QORMathSurfaceGData::SetNormal(QORMathVector& n) {
  if (Has(2)) Replace(_Normal, n);
}
// A result of 0 means no normal is stored, and the caller can then build one from Su and Sv.
int QORMathSurfaceGData::GetNormal(QORMathVector& n) const {
  if (!Has(2) || !_Normal) return 0;
  n = *_Normal;
  return 1;
}
// Nulling the pointer makes a repeated call harmless and lets GetNormal report that nothing is
// stored.
void QORMathSurfaceGData::ResetNormal() {
  delete _Normal;
  _Normal = nullptr;
}
// The edge tangent needs bit 4, while the normal needs only bit 2, so a record limited to first
// derivatives drops it without notice.
void QORMathSurfaceGData::SetEdgeTangent(QORMathVector& t) {
  if (Has(4)) Replace(_EdgeTangent, t);
}
int QORMathSurfaceGData::GetEdgeTangent(QORMathVector& t) const {
  if (!Has(4) || !_EdgeTangent) return 0;
  t = *_EdgeTangent;
  return 1;
}
void QORMathSurfaceGData::ResetEdgeTangent() {
  delete _EdgeTangent;
  _EdgeTangent = nullptr;
}

// The order is cleared too, so a reused record needs its order again before values can be stored.
void QORMathSurfaceGData::Reset() {
  _Orientation = _DataOrder = 0;
  ResetNormal(), ResetEdgeTangent();
  _Point = QORMathPoint();
  _Su = _Sv = _Suu = _Suv = _Svv = QORMathVector();
  for (auto& v : _Third) v = QORMathVector();
}
