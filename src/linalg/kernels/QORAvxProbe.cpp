/*
 * Combines processor feature bits with the system's register saving; each answer is computed once,
 * on first call, and kept.
 */
#include "linalg/kernels/QORAvxProbe.h"

#include "platform/os/QOROsProcessorFeatures.h"

namespace qor::linalg {

bool HasAvx256() {
  static const bool has = [] {
    const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
    if (!f.HasMaxLeaf(1)) return false;
    constexpr unsigned kOsxsaveAvx = (1u << 27) | (1u << 28);
    // Both bits must be set; a plain nonzero test would pass with only one.
    return (f.leaf1.ecx & kOsxsaveAvx) == kOsxsaveAvx && f.OsSavesAvx();
  }();
  return has;
}

bool HasAvx512() {
  static const bool has = [] {
    if (!HasAvx256()) return false;
    const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
    // Leaf 7 is consulted only once the maximum leaf reaches it.
    if (!f.HasMaxLeaf(7) || (f.leaf7.ebx & (1u << 16)) == 0) return false;
    return f.OsSavesAvx512();
  }();
  return has;
}

}  // namespace qor::linalg
