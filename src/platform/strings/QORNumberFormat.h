// Checked printf formats for one number: the format a caller gives must hold
// exactly one conversion that fits the argument, so that no format can read
// arguments that were never passed.
#ifndef QOR_platform_strings_QORNumberFormat_h
#define QOR_platform_strings_QORNumberFormat_h

#include <string>

namespace qor::strings {

enum class NumberKind { Int, UInt, Int64, UInt64, Double };

// The format rewritten with the length modifier that fits `kind`, or an empty
// string when it does not hold exactly one fitting conversion ("%%" aside).
std::string CheckedNumberFormat(const char* format, NumberKind kind);

}  // namespace qor::strings

#endif
