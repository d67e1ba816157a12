// The allowance file "autorised.QORCX_MEMORY" of a test's input directory:
// whitespace-separated pairs of a test name and its allowed lost objects.
#ifndef QOR_instrumentation_testsupport_QORAllowanceFile_h
#define QOR_instrumentation_testsupport_QORAllowanceFile_h

#include <cstddef>
#include <cstdint>

namespace qor::testsupport {

// The count of the first pair whose name equals the test's name ignoring
// case (same length). Reading stops at the end, at a name longer than 255
// bytes, or at a count that is not a whole signed 32-bit decimal number.
// False when no pair matched (allowed unchanged).
bool FindAllowance(const char* text, size_t size, const char* testName, int32_t& allowed);

}  // namespace qor::testsupport

#endif
