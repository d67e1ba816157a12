// The value list of single-precision 3D points.
#ifndef QORMathematics_QORListValQORMathPointf_h
#define QORMathematics_QORListValQORMathPointf_h

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMathPointf.h"

QOR_LISTVAL_TRAITS(QORListValTraitsPointf, QORMathPointf, QORListValOps::Compare)
QOR_LISTVAL_CLASS(QORListValQORMathPointf, QORListValTraitsPointf)

#endif
