// Text forms of points and vectors in the dumps of this folder, numbers in
// the stream's current format.
#ifndef QOR_similarity_trihedra_QORTrdText_h
#define QOR_similarity_trihedra_QORTrdText_h

#include <ostream>

#include "QORMathematics/QORMathPoint.h"

namespace qor::similarity {

inline void WriteText(std::ostream& os, const QORMathPoint& p) {
  os << "( x=" << p.GetX() << ", y=" << p.GetY() << ", z=" << p.GetZ() << " )";
}

inline void WriteText(std::ostream& os, const QORMathVector& v) {
  os << "( dx=" << v.GetX() << ", dy=" << v.GetY() << ", dz=" << v.GetZ() << " )";
}

}  // namespace qor::similarity

#endif
