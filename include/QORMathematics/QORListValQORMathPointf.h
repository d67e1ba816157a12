// The list of single-precision 3D points.
#ifndef QORMathematics_QORListValQORMathPointf_h
#define QORMathematics_QORListValQORMathPointf_h

#include "QORMathematics/QORListValOfFloats.h"
#include "QORMathematics/QORMathPointf.h"

extern template class QORListValOfFloats<QORMathPointf>;

class QOR_API QORListValQORMathPointf : public QORListValOfFloats<QORMathPointf> {
 public:
  using QORListValOfFloats<QORMathPointf>::QORListValOfFloats;
};

#endif
