// The environment scale value "ZULScaleValue" as text.
#ifndef QOR_primitives_QORSessionScaleValue_h
#define QOR_primitives_QORSessionScaleValue_h

namespace qor::prim {

// A keyword ("ScaleN", "ScaleL", ...) or the whole text as a number; 0.0
// unless the result is a finite scale above 0.
double ParseScaleValue(const char* text);

}  // namespace qor::prim

#endif
