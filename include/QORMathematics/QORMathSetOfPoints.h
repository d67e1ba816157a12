// Sets of points and of vectors, three doubles each, stored contiguously so
// that the storage reads as an array of QORMathPoint or QORMathVector.
// Positions are 0-based and checked: outside 0..count-1 the kernel's index
// error is raised.
#ifndef QORMathematics_QORMathSetOfPoints_h
#define QORMathematics_QORMathSetOfPoints_h

#include "QORMathematics/QORMathExtendableSet.h"
#include "QORMathematics/QORMathPoint.h"

class QORTolerance;

class QOR_API QORMathSetOfPoints : public QORMathSetOf3DObjects {
 public:
  enum AffineSpace { Point = 0, Line = 1, Plane = 2, Space = 3 };

  QORMathSetOfPoints();
  explicit QORMathSetOfPoints(int n);
  QORMathSetOfPoints(int n, const QORMathPoint* points);
  QORMathSetOfPoints(const QORMathSetOfPoints& other);
  QORMathSetOfPoints& operator=(const QORMathSetOfPoints& other);

  int GetNumberOfPoints() const { return _NbItems; }
  const QORMathPoint* GetPoints() const { return reinterpret_cast<const QORMathPoint*>(_Coef); }
  QORMathPoint* GetPoints() { return reinterpret_cast<QORMathPoint*>(_Coef); }
  HRESULT Set(int n, const QORMathPoint* points);
  HRESULT SetPointNumber(int n);
  void SetNumberOfPoints(int n);

  QORMathPoint GetPoint(int i) const;
  void GetPoint(int i, QORMathPoint& p) const;
  void SetPoint(const QORMathPoint& p, int i);
  void SetPoint(double x, double y, double z, int i);

  // Nearest point; an empty set gives 0.0 with index untouched.
  double SquareDistanceTo(const QORMathPoint& p, int& index) const;
  double DistanceTo(const QORMathPoint& p, int& index) const;
  // Nearest pair; a null or empty set on either side gives 1e12 times the
  // debug scale with i and j untouched.
  double SquareDistanceTo(const QORMathSetOfPoints* other, int& i, int& j) const;
  double DistanceTo(const QORMathSetOfPoints* other, int& i, int& j) const;

  HRESULT ComputeAffineSupport(const QORTolerance& tol, double maxGap, double* weights, QORMathPoint& origin,
                               QORMathVector& u, QORMathVector& v, QORMathVector& w, AffineSpace& space,
                               double& gap) const;
  HRESULT ComputeAffineSupport(QORMathPoint& origin, QORMathVector& u, QORMathVector& v, QORMathVector& w,
                               AffineSpace& space, double& gap, double maxGap, double* weights = nullptr) const;
  // As ComputeAffineSupport; a failure raises QORMathInternalError 0x20002.
  void ComputeAffineSpace(const QORTolerance& tol, double maxGap, double* weights, QORMathPoint& origin,
                          QORMathVector& u, QORMathVector& v, QORMathVector& w, AffineSpace& space,
                          double& gap) const;
  void ComputeAffineSpace(QORMathPoint& origin, QORMathVector& u, QORMathVector& v, QORMathVector& w,
                          AffineSpace& space, double& gap, double maxGap, double* weights = nullptr) const;
  // From the spectrum alone; an empty set gives origin (0, 0, 0) and space 0.
  void GetAffineSpace(const QORTolerance& tol, QORMathPoint& origin, QORMathVector& u, QORMathVector& v,
                      QORMathVector& w, AffineSpace& space) const;
  void GetAffineSpace(QORMathPoint& origin, QORMathVector& u, QORMathVector& v, QORMathVector& w,
                      AffineSpace& space) const;
};

class QOR_API QORMathSetOfVectors : public QORMathSetOf3DObjects {
 public:
  QORMathSetOfVectors();
  explicit QORMathSetOfVectors(int n);
  QORMathSetOfVectors(int n, const QORMathVector* vectors);
  QORMathSetOfVectors(const QORMathSetOfVectors& other);
  QORMathSetOfVectors& operator=(const QORMathSetOfVectors& other);

  int GetNumberOfVectors() const { return _NbItems; }
  const QORMathVector* GetVectors() const { return reinterpret_cast<const QORMathVector*>(_Coef); }
  QORMathVector* GetVectors() { return reinterpret_cast<QORMathVector*>(_Coef); }
  HRESULT Set(int n, const QORMathVector* vectors);
  HRESULT SetVectorNumber(int n);
  void SetNumberOfVectors(int n);

  QORMathVector GetVector(int i) const;
  void GetVector(int i, QORMathVector& v) const;
  void SetVector(const QORMathVector& v, int i);
  void SetVector(double x, double y, double z, int i);
};

#endif
