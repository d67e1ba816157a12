// Flags of code evolutions, named by a developer tag and the week of the
// change. Outside the internal development environment a flag is its
// default; there, with "QORWeekVersioning_Check" on, a variable
// "QORWeekVersioning_<tag>_W<week>[_<name>]" may force it.
#ifndef QORMathematics_QORWeekVersioning_h
#define QORMathematics_QORWeekVersioning_h

#include "QORMathematics/QORBase.h"

// 1 when the flag is on: the variable (or, unset, dflt) is exactly 1.
QOR_API unsigned char GetWeekVersioning(const char* tag, int week, const char* name, unsigned char dflt);

#endif
