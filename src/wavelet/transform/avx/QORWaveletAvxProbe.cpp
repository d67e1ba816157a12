#include "wavelet/transform/avx/QORWaveletAvx.h"

namespace qor::wavelet::avx {

// The compiler's processor model reports AVX only when the system also
// saves the 256-bit registers (OSXSAVE and XCR0).
bool Usable() {
  static const bool usable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return usable;
}

bool Usable2() {
  static const bool usable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return usable;
}

bool Usable512() {
  static const bool usable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return usable;
}

}  // namespace qor::wavelet::avx
