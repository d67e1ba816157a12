/*
 * Instantiates the list bodies of QORListValMathImpl.h for ten element traits, so code that sees
 * just the class declaration can link; a list for another element type needs its own line here.
 */
#include "primitives/lists/QORListValMathImpl.h"

template class QORListValMath<QORListValTraitsPoint>;
template class QORListValMath<QORListValTraitsVector>;
template class QORListValMath<QORListValTraitsDirection>;
template class QORListValMath<QORListValTraitsAxis>;
template class QORListValMath<QORListValTraitsPlane>;
template class QORListValMath<QORListValTraitsLine>;
template class QORListValMath<QORListValTraitsTransformation>;
template class QORListValMath<QORListValTraitsPoint2D>;
template class QORListValMath<QORListValTraitsVector2D>;
template class QORListValMath<QORListValTraitsDirection2D>;
