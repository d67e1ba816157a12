// The session scale: the one model scale of the process, resolved once from
// the environment, a caller's value or the "GeometricScale" setting.
#ifndef QORMathematics_QORZULSessionScale_h
#define QORMathematics_QORZULSessionScale_h

#include <atomic>
#include <mutex>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULScaleCategory.h"

class QOR_API QORZULSessionScale {
 public:
  // Resolves on first need; 1.0 while unresolved.
  static double GetInternalSessionScale(unsigned char useCallerValue, double callerValue);
  static double GetSessionScale() { return GetInternalSessionScale(0, 0.0); }
  static int IsLargeScaleSession();
  static int IsSmallScaleSession();
  static int IsStandardScaleSession();
  static int CompareScale(double s, QORZULScaleCategory c);
  static void SetTryAutoScaleOnFirstData();
  static unsigned char IsTryAutoScaleOnFirstData();
  // Forgets a resolution that is not from the environment when n still
  // equals the call count; 1 when the scale is now unresolved.
  static unsigned char RiskyResetSessionScale(unsigned int n);
  // How the scale was resolved: 0 not yet, 1 caller, 2 environment, 3 setting.
  static unsigned int GetResolutionState();
  static unsigned int GetCallCount();

 private:
  static std::atomic<double> _SessionScale;
  static std::atomic<unsigned int> _SessionScale_InitDone;
  static std::atomic<unsigned int> _NbSessionScaleCalls;
  static std::atomic<unsigned char> _TryAutoScaleOnFirstData;
  static std::mutex _SessionScale_InitMutex;
};

// 0 not allowed in this process; when allowed 1 for category 0, else 2.
QOR_API int IsQORZULScaleCategoryAllowed(QORZULScaleCategory c);
QOR_API int IsZULBigScaleOn_Activated();
QOR_API int IsSmallScaleForK09_Activated();
QOR_API int IsZULInternalVQ_Activated();
// 1 when the environment scale value "ZULScaleValue" is above 0.
QOR_API int IsZULScaleValue_Activated();
QOR_API QORZULScaleCategory ReadQORZULScaleCategoryEnvValue(double& s);
QOR_API HRESULT ReadSettingGeometricScale(double& s);

#endif
