// What a caller knows about a surface at one point: point, partial
// derivatives up to the third with an orientation, and optionally a normal and
// the tangent of the boundary edge along which two surfaces meet. Gated by
// the data order as the curve record is (2: first derivatives, orientation,
// normal; 4: second derivatives, edge tangent; 8: third derivatives). The
// record owns its normal and edge tangent; copies duplicate them.
#ifndef QORMathematics_QORMathSurfaceGData_h
#define QORMathematics_QORMathSurfaceGData_h

#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORMathSurfaceGData : public QORZULVirtual {
 public:
  QORMathSurfaceGData();
  explicit QORMathSurfaceGData(int dataOrder);
  QORMathSurfaceGData(const QORMathSurfaceGData& other);
  // Safe from itself.
  QORMathSurfaceGData& operator=(const QORMathSurfaceGData& other);
  ~QORMathSurfaceGData() override;

  int GetDataOrder() const { return _DataOrder; }
  void SetDataOrder(int order) { _DataOrder = order; }

  void SetPoint(QORMathPoint& p);
  void GetPoint(QORMathPoint& p) const;
  // The sign of the orientation is applied to Su x Sv; 0 means not given.
  void SetFirstDerivs(QORMathVector& Su, QORMathVector& Sv, int orientation);
  void GetFirstDerivs(QORMathVector& Su, QORMathVector& Sv, int* orientation) const;
  void SetSecDerivs(QORMathVector& Suu, QORMathVector& Suv, QORMathVector& Svv);
  void GetSecDerivs(QORMathVector& Suu, QORMathVector& Suv, QORMathVector& Svv) const;
  void SetThirdDerivs(QORMathVector& Suuu, QORMathVector& Suuv, QORMathVector& Suvv, QORMathVector& Svvv);
  void GetThirdDerivs(QORMathVector& Suuu, QORMathVector& Suuv, QORMathVector& Suvv, QORMathVector& Svvv) const;
  void SetNormal(QORMathVector& n);
  int GetNormal(QORMathVector& n) const;
  void ResetNormal();
  void SetEdgeTangent(QORMathVector& t);
  int GetEdgeTangent(QORMathVector& t) const;
  void ResetEdgeTangent();
  void Reset();

 private:
  bool Has(int bit) const { return (_DataOrder & bit) != 0; }
  void CopyFrom(const QORMathSurfaceGData& other);

  int32_t _Orientation = 0;
  int32_t _DataOrder = 0;
  QORMathPoint _Point;
  QORMathVector _Su, _Sv;
  QORMathVector _Suu, _Suv, _Svv;
  QORMathVector _Third[4];
  QORMathVector* _Normal = nullptr;
  QORMathVector* _EdgeTangent = nullptr;
};

#endif
