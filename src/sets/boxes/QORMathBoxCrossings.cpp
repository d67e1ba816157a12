// The line's and the plane's crossing tests with a box: members of the
// primitives, defined here with the box they ask so that the primitives need
// nothing of the sets.
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"

int QORMathLine::Cross(const QORMathBox& box) const { return box.IsIntersecting(*this) ? 1 : 0; }

int QORMathPlane::Cross(const QORMathBox& box) const { return box.IsIntersecting(*this) ? 1 : 0; }
