// The lists of single-precision 2D points and vectors.
#ifndef QORMathematics_QORListValQORMathPoint2Df_h
#define QORMathematics_QORListValQORMathPoint2Df_h

#include "QORMathematics/QORListValOfFloats.h"
#include "QORMathematics/QORMathPoint2Df.h"

extern template class QORListValOfFloats<QORMathPoint2Df>;
extern template class QORListValOfFloats<QORMathVector2Df>;

class QOR_API QORListValQORMathPoint2Df : public QORListValOfFloats<QORMathPoint2Df> {
 public:
  using QORListValOfFloats<QORMathPoint2Df>::QORListValOfFloats;
};

class QOR_API QORListValQORMathVector2Df : public QORListValOfFloats<QORMathVector2Df> {
 public:
  using QORListValOfFloats<QORMathVector2Df>::QORListValOfFloats;
};

#endif
