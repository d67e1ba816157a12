// The developer gate and the small switches beside it. A developer switch is
// honoured only when the gate is open; closed, every switch keeps its default
// and the environment is not read.
#ifndef QORMathematics_QORZULDebugAvailable_h
#define QORMathematics_QORZULDebugAvailable_h

#include "QORMathematics/QORBase.h"

// Open when the development stage is set and the internal marker is found.
// Never searches for the marker outside the development stage.
QOR_API unsigned char QORZULDebugAvailable();
// The internal marker was found in the runtime view (searched once).
QOR_API unsigned char QORZULControlInternalVQ_GVQTST();
// "JQT_LOG_NAME" is defined and does not begin with "PerfOnly_" (read once).
QOR_API unsigned char QORZULControlUnderJQT();

// Light mode: "LIGHT_ZUL_MODE" behind the gate, 0 otherwise. The setter works
// in the development stage only and returns the value now held.
QOR_API short LIGHT_ZUL_MODE();
QOR_API short SET_LIGHT_ZUL_MODE(short value);

// Extrapolation switches, defaults 1 and 0.
QOR_API unsigned char QORExtrapolationFixed();
QOR_API unsigned char QORExtrapolationFixedLevel1();

#endif
