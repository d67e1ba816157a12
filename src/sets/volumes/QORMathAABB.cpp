#include "QORMathematics/QORMathAABB.h"

#include <new>

// The base's out-of-line destructor anchors the family's type information.
QORMathAdvancedBox::~QORMathAdvancedBox() = default;

QORMathAABB::~QORMathAABB() = default;

QORMathAdvancedBox* QORMathAABB::Duplicate() const { return new (std::nothrow) QORMathAABB(*this); }
