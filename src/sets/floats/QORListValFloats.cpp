// The float value lists: the primitives' list template over the float types,
// coordinates compared in double by the lists' relative rule.
#include "QORMathematics/QORListValQORMathPoint2Df.h"
#include "QORMathematics/QORListValQORMathPointf.h"
#include "primitives/lists/QORListValMathImpl.h"

bool QORListValTraitsPointf::Equal(const QORMathPointf& a, const QORMathPointf& b) {
  const double ra[3] = {a.x, a.y, a.z}, rb[3] = {b.x, b.y, b.z};
  return QORListValCoordsEqual(ra, rb, 3);
}

namespace {
template <class F2>
bool Equal2(const F2& a, const F2& b) {
  const double ra[2] = {a.x, a.y}, rb[2] = {b.x, b.y};
  return QORListValCoordsEqual(ra, rb, 2);
}
}  // namespace

bool QORListValTraitsPoint2Df::Equal(const QORMathPoint2Df& a, const QORMathPoint2Df& b) { return Equal2(a, b); }

bool QORListValTraitsVector2Df::Equal(const QORMathVector2Df& a, const QORMathVector2Df& b) { return Equal2(a, b); }

template class QORListValMath<QORListValTraitsPointf>;
template class QORListValMath<QORListValTraitsPoint2Df>;
template class QORListValMath<QORListValTraitsVector2Df>;
