#include "platform/os/QOROsProcessorFeatures.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"

namespace qor::wavelet::avx {

// A set counts only when the system also saves its registers (OSXSAVE and
// XCR0). Each answer is read once.
bool Usable() {
  static const bool usable = [] {
    const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
    return f.OsSavesAvx() && (f.leaf1.ecx & (1u << 28)) != 0;
  }();
  return usable;
}

bool Usable2() {
  static const bool usable = [] {
    const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
    return f.OsSavesAvx() && f.HasMaxLeaf(7) && (f.leaf7.ebx & (1u << 5)) != 0;
  }();
  return usable;
}

bool Usable512() {
  static const bool usable = [] {
    const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
    return f.OsSavesAvx512() && f.HasMaxLeaf(7) && (f.leaf7.ebx & (1u << 16)) != 0;
  }();
  return usable;
}

}  // namespace qor::wavelet::avx
