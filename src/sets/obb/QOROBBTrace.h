// Trace output of the oriented boxes: every line to standard output, ended
// by a newline and a flush, numbers in the stream's default format, points
// and vectors in their one-line text forms.
#ifndef QOR_sets_obb_QOROBBTrace_h
#define QOR_sets_obb_QOROBBTrace_h

#include <iostream>

#include "QORMathematics/QORMathPoint.h"

namespace qor::sets::obbtrace {

inline std::ostream& Line() { return std::cout; }

}  // namespace qor::sets::obbtrace

#endif
