/*
 * Duplicates a box, giving null when memory runs out, and transforms one through its _Box.
 */
#include "QORMathematics/QORMathOBB.h"

#include <new>

QORMathOBB::~QORMathOBB() = default;

QORMathAdvancedBox* QORMathOBB::Duplicate() const { return new (std::nothrow) QORMathOBB(*this); }

QORMathOBB operator*(const QORMathTransformation& t, const QORMathOBB& b) { return QORMathOBB(t * b._Box); }
