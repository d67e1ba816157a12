// Static services: a reproducible random generator (Park-Miller minimal
// standard), decimal exponent and rounding, and frames from three vectors.
#ifndef QORMathematics_QORMathTools_h
#define QORMathematics_QORMathTools_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathAxis.h"

class QORMathTransformation;
class QORMathDirectionf;

class QOR_API QORMathTools {
 public:
  // M[r][c] = d1_r . d2_c with the directions as stored, translation
  // o2 - M.o1.
  static void ComputeTransfoWithoutOrthoNormalization(const QORMathAxis& axis1, const QORMathAxis& axis2,
                                                      QORMathTransformation& T);
  // Valid seeds are 1 to 2^31 - 2; each call advances the seed.
  static void Rand(int32_t& seed, int32_t* value);
  // seed / (2^31 - 1), in (0, 1).
  static void Rand(int32_t& seed, double* value);
  static void Rand(int32_t& seed, uint32_t count, double* values);
  // A random permutation of 0..n-1 (the seed advances n times).
  static void RandPerm(int32_t& seed, int n, int* permutation);

  // n with 10^n <= |x| < 10^(n+1), 10^n written to power when given; 0 and 1
  // for x = 0. A non-finite x gives 0 and writes |x|.
  static int GetExponentOfTen(double x, double* power);
  // x rounded half up to a multiple of 10^k; x itself when that position is
  // beyond what a double holds or x is not finite.
  static double RoundBaseOfTen(double x, int k);

  static HRESULT AxisReorthonormalization(const QORMathAxis& axis, QORMathAxis& result);
  static HRESULT SetOrthogonalizedAxis(const QORMathPoint& origin, const QORMathVector& u, const QORMathVector& v,
                                       const QORMathVector& w, QORMathAxis& axis);
  // Stores the vectors as they are: no check, no normalisation.
  static void SetOrthonormalizedAxis(const QORMathPoint& origin, const QORMathVector& u, const QORMathVector& v,
                                     const QORMathVector& w, QORMathAxis& axis);
  // Stores the floats as given (no normalisation).
  static void SetNormalizedDirectionf(float x, float y, float z, QORMathDirectionf& direction);

 private:
  static void RandTools(int32_t& seed, double& value);
};

#endif
