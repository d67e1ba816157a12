// Checks of computed numbers: NaN tests with process-wide counts, and what
// happens on a bad number.
#ifndef QORMathematics_QORMathFP_h
#define QORMathematics_QORMathFP_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

// 1 when x is not a NaN, else 0; a NaN may then raise
// "MathInvalidFloatingPoint_ERR_111" (throwIt, or "QORMathErrorOnNaN") or end
// the test run with 136 ("QORFPExceptions" at "TRUE"), unless tolerated.
QOR_API int QORMathIsAGoodNumber(double x, unsigned char throwIt);
QOR_API int QORMathIsAGoodNumber(float x, unsigned char throwIt);
// 1 when x is finite; no counting, no handling.
QOR_API int QORMathIsAGoodFP(double x);
QOR_API int64_t QORMathIsAGoodNumberOfCheck();
QOR_API int64_t QORMathNumberOfBadCheck();
// 1 when "QORFPExceptions" is exactly "TRUE" (read once).
QOR_API int QORMathIsUnderFPExceptions();

// Set by other libraries to tolerate NaN values.
QOR_API extern unsigned char _QORMathDedicatedForNaNObjects;

#endif
