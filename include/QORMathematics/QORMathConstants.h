// The exported mathematical constants.
#ifndef QORMathematics_QORMathConstants_h
#define QORMathematics_QORMathConstants_h

#include "QORMathematics/QORBase.h"

// Declares double constants that are defined once in the library and shared by every includer
// through linking. The extern is required, because a namespace-scope const would otherwise have
// internal linkage and need an initializer here.
extern QOR_API const double QORPI;
extern QOR_API const double QOR2PI;
extern QOR_API const double QOR3PI;
extern QOR_API const double QORPIBY2;
extern QOR_API const double QOR3PIBY2;
extern QOR_API const double QORPIBY4;
extern QOR_API const double QOR3PIBY4;
extern QOR_API const double QORINVPI;
extern QOR_API const double QORINV2PI;
extern QOR_API const double QORSQRT2;
extern QOR_API const double QORINVSQRT2;
extern QOR_API const double QORSQRT3;
extern QOR_API const double QORINVSQRT3;
extern QOR_API const double QORRadianToDegree;
extern QOR_API const double QORDegreeToRadian;
// No value is visible here, so an includer cannot use these in a constant expression such as a
// constexpr initializer or a static_assert.
extern QOR_API const double QOREpsilon;
extern QOR_API const double QOREpsg;
extern QOR_API const double QORSquareEpsilon;
extern QOR_API const double QORSquareEpsg;
extern QOR_API const double QORSqrtEpsg;
extern QOR_API const double QORSqrtEpsilon;
// 1e12, not the 1e38 of QORTolerance::Infinite.
extern QOR_API const double QORMathInfinite;
extern QOR_API const double QORdoubleMax;

#endif
