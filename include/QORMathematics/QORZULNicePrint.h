// Large numbers made readable for the memory and time reports.
#ifndef QORMathematics_QORZULNicePrint_h
#define QORMathematics_QORZULNicePrint_h

#include <cstdint>
#include <ostream>

#include "QORMathematics/QORBase.h"

// Gb, Mb, Kb and bytes, each right-aligned in 4 columns.
QOR_API void QORZULNiceBytesPrint(uint64_t bytes, std::ostream& out);
// Hours, minutes, seconds and milliseconds.
QOR_API void QORZULNiceTimesPrint(uint64_t milliseconds, std::ostream& out);
// Groups of three digits, four characters each; with pad at least four
// groups. 0 without pad writes nothing.
QOR_API void QORZULNiceDigitsPrint(uint64_t value, std::ostream& out, short pad);
// The same text in one of five buffers of the calling thread (slot 0 to 4,
// any other slot is 0), valid until the thread asks for that slot again.
QOR_API const char* QORZULNiceDigitsPrintStatic(uint64_t value, short pad, short slot);

#endif
