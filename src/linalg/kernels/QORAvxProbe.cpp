#include "linalg/kernels/QORAvxProbe.h"

#include <cpuid.h>

#include <cstdint>

namespace qor::linalg {

bool HasAvx256() {
  static const bool has = [] {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    constexpr unsigned kOsxsaveAvx = (1u << 27) | (1u << 28);
    if ((c & kOsxsaveAvx) != kOsxsaveAvx) return false;
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u;
  }();
  return has;
}

}  // namespace qor::linalg
