// How the fit turns its principal axes into a frame.
#ifndef QOR_sets_obb_QOROBBAxes_h
#define QOR_sets_obb_QOROBBAxes_h

#include "QORMathematics/QORMathPoint.h"

namespace qor::sets {

// One usable axis U only: V = U x R normalised and W = U x V, R being
// (-U.y, U.x, 0) when U.x > 0.01 or U.y > 0.01, else (0, 1, 0). When that R
// is parallel to U (U along -y), the same rule is taken on the magnitudes of
// U.x and U.y, so the frame never has two null axes.
void OneAxisFrame(const QORMathVector& u, QORMathVector& v, QORMathVector& w);

}  // namespace qor::sets

#endif
