// Raising helpers shared by the 3D sets and the grids.
#ifndef QOR_sets_sets3d_QORSetErrors_h
#define QOR_sets_sets3d_QORSetErrors_h

#include <cstdint>

namespace qor::sets {

// With count left at 0 no parameters are attached and texts is not read.
[[noreturn]] void RaiseInput(uint32_t code, const char* file, int line, int count = 0,
                             const char* const* texts = nullptr);
[[noreturn]] void RaiseInternal(uint32_t code, const char* file, int line, int count = 0,
                                const double* values = nullptr);
// The bounds are passed on unchanged; the 3D sets give high as one past the last valid index.
[[noreturn]] void RaiseIndex(int index, int low, int high, const char* file, int line);

constexpr uint32_t kInvalidDimension = 0x20006;
constexpr uint32_t kInvalidIndex = 0x20007;
// Raised when ComputeAffineSupport fails or the eigenvalues match no class.
constexpr uint32_t kAffineSpace = 0x20002;
constexpr uint32_t kEigenVectors = 0x20003;

}  // namespace qor::sets

#endif
