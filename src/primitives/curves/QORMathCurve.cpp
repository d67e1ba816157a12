// The curve base: type codes matched level by level.
#include "QORMathematics/QORMathCurve.h"

namespace {
constexpr unsigned int kLevelMasks[8] = {0x00000000u, 0xF0000000u, 0xFF000000u, 0xFFF00000u,
                                         0xFFFF0000u, 0xFFFFF000u, 0xFFFFFF00u, 0xFFFFFFF0u};
}  // namespace

QORMathCurve::~QORMathCurve() = default;

uint64_t QORMathCurve::GetDynamicMemoryBytes() const { return 0; }

int QORMathCurve::IsATypeOf(unsigned int t) const {
  const unsigned int level = t & 15u;
  // Levels 8..15 have no mask: such a code names no type.
  if (level > 7) return 0;
  const unsigned int m = kLevelMasks[level];
  return (t & m) == (GetMathType() & m) ? 1 : 0;
}
