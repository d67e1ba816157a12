// The value lists of single-precision 2D points and vectors.
#ifndef QORMathematics_QORListValQORMathPoint2Df_h
#define QORMathematics_QORListValQORMathPoint2Df_h

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMathPoint2Df.h"

// Generates traits and a list class for each element type with Compare as the sole optional
// operation, so Locate, Replace or appending a whole list does not compile.
QOR_LISTVAL_TRAITS(QORListValTraitsPoint2Df, QORMathPoint2Df, QORListValOps::Compare)
QOR_LISTVAL_CLASS(QORListValQORMathPoint2Df, QORListValTraitsPoint2Df)
QOR_LISTVAL_TRAITS(QORListValTraitsVector2Df, QORMathVector2Df, QORListValOps::Compare)
QOR_LISTVAL_CLASS(QORListValQORMathVector2Df, QORListValTraitsVector2Df)

#endif
