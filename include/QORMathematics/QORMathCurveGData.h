// What a caller knows about a curve at one parameter: point, derivatives up
// to the third, tangent orientation, and at a singular point the P-th and
// Q-th derivatives that replace the first and second. The data order is a
// bit mask (1 point, 2 first derivative / orientation / P-th, 4 second / Q-th,
// 8 third) that gates every setter and getter: data outside it is silently
// neither stored nor returned.
#ifndef QORMathematics_QORMathCurveGData_h
#define QORMathematics_QORMathCurveGData_h

#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORMathCurveGData : public QORZULVirtual {
 public:
  QORMathCurveGData() = default;
  explicit QORMathCurveGData(int dataOrder) : _DataOrder(dataOrder) {}
  QORMathCurveGData(const QORMathCurveGData&) = default;
  QORMathCurveGData& operator=(const QORMathCurveGData&) = default;
  ~QORMathCurveGData() override;

  int GetDataOrder() const { return _DataOrder; }
  void SetDataOrder(int order) { _DataOrder = order; }
  int IsALine() const { return _IsALine; }
  void SetIsALine(int flag) { _IsALine = flag; }

  void SetPoint(QORMathPoint& p);
  void GetPoint(QORMathPoint& p) const;
  void SetFirstDeriv(QORMathVector& v);
  void GetFirstDeriv(QORMathVector& v) const;
  void SetSecDeriv(QORMathVector& v);
  void GetSecDeriv(QORMathVector& v) const;
  void SetThirdDeriv(QORMathVector& v);
  void GetThirdDeriv(QORMathVector& v) const;
  // Stored only with bit 2 (P) or 4 (Q) and a positive order; the getters
  // return 0 when nothing is stored.
  void SetOrderPDeriv(QORMathVector& v, int order);
  int GetOrderPDeriv(QORMathVector& v, int& order) const;
  void SetOrderQDeriv(QORMathVector& v, int order);
  int GetOrderQDeriv(QORMathVector& v, int& order) const;
  // Negative: travelled against the parameter; 0: not given.
  void SetTangentOrientation(int o);
  int GetTangentOrientation() const;
  void Reset();

 private:
  bool Has(int bit) const { return (_DataOrder & bit) != 0; }

  int32_t _DataOrder = 0;
  int32_t _IsALine = 0;
  int32_t _POrder = -1;
  int32_t _QOrder = -1;
  int32_t _Orientation = 0;
  QORMathPoint _Point;
  QORMathVector _D1, _D2, _D3;
  QORMathVector _DP, _DQ;
};

#endif
