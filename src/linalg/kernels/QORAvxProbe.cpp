#include "linalg/kernels/QORAvxProbe.h"

#include <cpuid.h>

#include <cstdint>

namespace qor::linalg {

namespace {

uint32_t Xcr0Low() {
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return lo;
}

}  // namespace

bool HasAvx256() {
  static const bool has = [] {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    constexpr unsigned kOsxsaveAvx = (1u << 27) | (1u << 28);
    if ((c & kOsxsaveAvx) != kOsxsaveAvx) return false;
    return (Xcr0Low() & 6u) == 6u;
  }();
  return has;
}

bool HasAvx512() {
  static const bool has = [] {
    if (!HasAvx256()) return false;
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    if ((b & (1u << 16)) == 0) return false;
    constexpr uint32_t kZmmState = 0xE6u;  // SSE, AVX, opmask, upper and high zmm
    return (Xcr0Low() & kZmmState) == kZmmState;
  }();
  return has;
}

}  // namespace qor::linalg
