// Numerical thresholds of the geometric code, derived from one model scale,
// and the process default tolerance every geometric class reads them from.
#ifndef QORMathematics_QORTolerance_h
#define QORMathematics_QORTolerance_h

#include <atomic>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULExclusive.h"
#include "QORMathematics/QORZULScaleCategory.h"

class QORTolerance;

// Reports a read of a scale-dependent threshold from a tolerance nobody owns
// (certification runs); from session level 2 on it raises.
QOR_API void QORToleranceError(const QORTolerance* t);
QOR_EXTERN_C int QORTolerance_IsScaleNeeded(const QORTolerance* t);

// A tolerance may belong to one owner (the factory of a model); reads of its
// scale-dependent thresholds are then never reported.
class QOR_API QORTolerance : public QORZULExclusive {
 public:
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  enum ResolutionType { ResolutionForLength = 0, ResolutionForAngle = 1, InverseScaledResolution = 2 };

  QORTolerance();
  ~QORTolerance() override;
  QORTolerance& operator=(const QORTolerance& other);

  // Checked: a tolerance with a check level of 1 or more reports the read.
  double GetScale() const { return Checked(_Scale); }
  double GetSquareScale() const { return Checked(_SquareScale); }
  double GetSqrtScale() const { return Checked(_SqrtScale); }
  QORZULScaleCategory GetScaleCategory() const {
    Check();
    return _ScaleCategory;
  }
  double EpsgForLengthTest() const { return Checked(_EpsgForLengthTest); }
  double EpsilonForLengthTest() const { return Checked(_EpsilonForLengthTest); }
  double EpsgForSquareLengthTest() const { return Checked(_EpsgForSquareLengthTest); }
  double EpsilonForSquareLengthTest() const { return Checked(_EpsilonForSquareLengthTest); }
  double EpsgForSqrtLengthTest() const { return Checked(_EpsgForSqrtLengthTest); }
  double EpsilonForSqrtLengthTest() const { return Checked(_EpsilonForSqrtLengthTest); }
  double LargeEpsgForLengthTest() const { return Checked(_LargeEpsgForLengthTest); }
  double ModelSize() const { return Checked(_ModelSize); }
  double ModelInfinite() const { return Checked(_ModelInfinite); }
  double ResolutionForLengthTest() const { return Checked(_ResolutionForLengthTest); }
  double ResolutionForSquareLengthTest() const { return Checked(_ResolutionForSquareLengthTest); }
  double ResolutionForSqrtLengthTest() const { return Checked(_ResolutionForSqrtLengthTest); }
  double LargeResolutionForLengthTest() const { return Checked(_LargeResolutionForLengthTest); }
  double LargeResolutionForSquareLengthTest() const { return Checked(_LargeResolutionForSquareLengthTest); }
  double LargeResolutionForSqrtLengthTest() const { return Checked(_LargeResolutionForSqrtLengthTest); }
  double GetResolution(ResolutionType t) const {
    if (t == ResolutionForLength) return ResolutionForLengthTest();
    if (t == ResolutionForAngle) return _ResolutionForAngleTest;
    return Checked(_InverseScaledResolution);
  }

  // Scale-free: never reported.
  double Infinite() const { return _Infinite; }
  double EpsgForRelativeTest() const { return _EpsgForRelativeTest; }
  double EpsilonForRelativeTest() const { return _EpsilonForRelativeTest; }
  double SquareEpsgForRelativeTest() const { return _SquareEpsgForRelativeTest; }
  double SquareEpsilonForRelativeTest() const { return _SquareEpsilonForRelativeTest; }
  double SqrtEpsgForRelativeTest() const { return _SqrtEpsgForRelativeTest; }
  double SqrtEpsilonForRelativeTest() const { return _SqrtEpsilonForRelativeTest; }
  double EpsgForAngleTest() const { return _EpsgForAngleTest; }
  double EpsilonForAngleTest() const { return _EpsilonForAngleTest; }
  double EpsgForSquareAngleTest() const { return _EpsgForSquareAngleTest; }
  double EpsilonForSquareAngleTest() const { return _EpsilonForSquareAngleTest; }
  double EpsgForSqrtAngleTest() const { return _EpsgForSqrtAngleTest; }
  double EpsilonForSqrtAngleTest() const { return _EpsilonForSqrtAngleTest; }
  double LargeEpsgForAngleTest() const { return _LargeEpsgForAngleTest; }
  double LargeEpsgForRelativeTest() const { return _LargeEpsgForRelativeTest; }
  float EpsilonfForRelativeTest() const { return _EpsilonfForRelativeTest; }
  double ResolutionForAngleTest() const { return _ResolutionForAngleTest; }
  double LargeResolutionForAngleTest() const { return _LargeResolutionForAngleTest; }
  QORZULScaleRange GetRange() const { return _Range; }

  // The level the checked accessors compare with 1 (0 when owned).
  int GetCheckLevel() const { return _CheckLevel.load(std::memory_order_relaxed); }

  void SetScale(double s);
  void SetScaleCategory(QORZULScaleCategory c);
  void SetModelSize(double m);
  void SetModelInfinite(double m);
  void SetToleranceOwner(QORZULOwner* owner);

  static double ConvertScaleCategoryToScale(QORZULScaleCategory c);
  static QORZULScaleCategory GetScaleCategoryFromResolution(double r);
  static QORZULScaleCategory ConvertScaleToScaleCategory(double& s);

 private:
  friend void QORToleranceSetCheckLevel(const QORTolerance&, int);
  friend int ::QORTolerance_IsScaleNeeded(const QORTolerance* t);
  QORTolerance(const QORTolerance&);

  void Check() const {
    if (_CheckLevel.load(std::memory_order_relaxed) >= 1) QORToleranceError(this);
  }
  double Checked(double v) const {
    Check();
    return v;
  }
  void SetScaleInternal(QORZULScaleCategory c, double s);
  void SetScaleCategoryInternal(QORZULScaleCategory c) { _ScaleCategory = c; }
  void SetRange(QORZULScaleRange r) { _Range = r; }
  QORZULScaleRange GetRangeFromModelSize() const;
  bool ChecksBeforeModification() const;
  void CopyFields(const QORTolerance& other);

  double _Scale;
  double _SquareScale;
  double _SqrtScale;
  QORZULScaleCategory _ScaleCategory;
  QORZULScaleRange _Range;
  double _Infinite;
  double _EpsgForRelativeTest;
  double _EpsilonForRelativeTest;
  double _SquareEpsgForRelativeTest;
  double _SquareEpsilonForRelativeTest;
  double _SqrtEpsgForRelativeTest;
  double _SqrtEpsilonForRelativeTest;
  double _EpsgForAngleTest;
  double _EpsilonForAngleTest;
  double _EpsgForSquareAngleTest;
  double _EpsilonForSquareAngleTest;
  double _EpsgForSqrtAngleTest;
  double _EpsilonForSqrtAngleTest;
  double _EpsgForLengthTest;
  double _EpsilonForLengthTest;
  double _EpsgForSquareLengthTest;
  double _EpsilonForSquareLengthTest;
  double _EpsgForSqrtLengthTest;
  double _EpsilonForSqrtLengthTest;
  double _LargeEpsgForLengthTest;
  double _LargeEpsgForAngleTest;
  double _LargeEpsgForRelativeTest;
  float _EpsilonfForRelativeTest;
  double _ModelSize;
  double _ModelInfinite;
  double _ResolutionForAngleTest;
  double _ResolutionForLengthTest;
  double _InverseScaledResolution;
  double _ResolutionForSquareLengthTest;
  double _ResolutionForSqrtLengthTest;
  double _LargeResolutionForAngleTest;
  double _LargeResolutionForLengthTest;
  double _LargeResolutionForSquareLengthTest;
  double _LargeResolutionForSqrtLengthTest;
  // Written by QORToleranceDebug on the const default tolerance while other
  // threads read it.
  mutable std::atomic<int> _CheckLevel;
};

// The process default tolerance: scale 1, category 3, made on first use,
// never modified.
QOR_API const QORTolerance& QORGetDefaultTolerance();

// Session check level from the environment: 0 off, 1 detect, 2 raise,
// 3 certification, 5 certification with call-stack dumps.
QOR_API int IsZULQORToleranceError_Activated();

// QORTolerance_IsScaleNeeded(t): 2 when checks are on for the session; 1 when
// t is null or not of category 3; else 0.
// The shared, owned tolerance of category c (1..6, allowed in this process).
QOR_EXTERN_C const QORTolerance* GetIsolatedScaledQORTolerance(int c);
// Synchronises the check levels with the test harness (mode 0, 1 or 2).
QOR_EXTERN_C void QORToleranceDebug(unsigned int mode);

#endif
