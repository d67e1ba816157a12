#include "wavelet/transform/avx/QORWaveletAvx.h"

namespace qor::wavelet::avx {

// The compiler's processor model reports a set only when the system also
// saves its registers (OSXSAVE and XCR0). Each answer is read once.
bool Usable() {
  static const bool usable = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
  return usable;
}

bool Usable2() {
  static const bool usable = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return usable;
}

bool Usable512() {
  static const bool usable = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") != 0);
  return usable;
}

}  // namespace qor::wavelet::avx
