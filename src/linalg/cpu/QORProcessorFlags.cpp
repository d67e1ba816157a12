// Vendor and instruction-set flags read by every kernel of the dense layer.
#include "QORMathematics/QORMathProcessor.h"

#include <algorithm>

#include "linalg/cpu/QORTimeStamp.h"
#include "platform/os/QOROsProcess.h"
#include "platform/os/QOROsProcessorFeatures.h"

extern "C" {
QOR_API int32_t QORIsAmd = 0;
QOR_API int32_t QORIsSSE3 = 0;
QOR_API int32_t QORIsFMA = 0;
QOR_API int32_t QORIsAVX = 0;
QOR_API int32_t QORPrefetchDistance = 512;
}

namespace {

uint64_t MonotonicRawNs(bool& ok) {
  uint64_t ns = 0;
  if (!qor::os::ReadClock(qor::os::Clock::MonotonicRaw, &ns)) ok = false;
  return ns;
}

}  // namespace

namespace {

// The processor's answers, read once.
struct Probe {
  int32_t amd, sse3, fma, avx;
  unsigned ecx1;
};

const Probe& Probed() {
  static const Probe probe = [] {
    const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
    Probe p{};
    p.amd = f.IsAmd() ? 1 : 0;
    const unsigned c = f.leaf1.ecx;
    p.ecx1 = c;
    p.fma = int32_t(c & 0x1000u);
    p.sse3 = int32_t(c & 1u);
    constexpr unsigned kXsaveOsxsaveAvx = (1u << 26) | (1u << 27) | (1u << 28);
    p.avx = (c & kXsaveOsxsaveAvx) == kXsaveOsxsaveAvx && f.OsSavesAvx() ? 6 : 0;
    return p;
  }();
  return probe;
}

// Pool workers read the flags while set-up code probes again: a flag that
// already holds its value is not written, so a repeated probe is only a read.
void Keep(int32_t& flag, int32_t value) {
  if (__atomic_load_n(&flag, __ATOMIC_RELAXED) != value) __atomic_store_n(&flag, value, __ATOMIC_RELAXED);
}

}  // namespace

QOR_EXTERN_C int QORInitIsAmd(void) {
  const int32_t amd = Probed().amd;
  Keep(QORIsAmd, amd);
  return amd;
}

QOR_EXTERN_C int QORInitIsSSE3(void) {
  const Probe& p = Probed();
  Keep(QORIsFMA, p.fma);
  Keep(QORIsSSE3, p.sse3);
  Keep(QORIsAVX, p.avx);
  return int(p.ecx1 & 1u);
}

// There is no process priority class on Linux, and a real-time class would let
// a spinning measurement starve the machine: the invariant time-stamp counter
// is timed against the raw monotonic clock instead, over 1/1024 s, and the
// median of three trials filters out a preemption between the paired reads.
QOR_EXTERN_C uint64_t QORCpuSpeed(void) {
  constexpr uint64_t kSpanNs = 1000000000u >> 10;
  uint64_t trial[3];
  for (uint64_t& t : trial) {
    bool ok = true;
    const uint64_t t0 = qor::linalg::TimeStamp();
    const uint64_t n0 = MonotonicRawNs(ok);
    if (!ok) return 0;
    uint64_t n1 = n0;
    while (n1 - n0 < kSpanNs && ok) n1 = MonotonicRawNs(ok);
    const uint64_t t1 = qor::linalg::TimeStamp();
    if (!ok) return 0;
    // Scale by the span actually seen, so a preemption inside the loop lengthens
    // both clocks alike instead of skewing the count.
    t = uint64_t((unsigned __int128)(t1 - t0) * kSpanNs / (n1 - n0));
  }
  std::sort(trial, trial + 3);
  return trial[1];
}
