/*
 * Fills one table of processor features with CPUID and XGETBV and hands out the same table on each
 * call. The maximum leaf numbers are read before the leaves they govern, and leaf 1 before XCR0.
 * The identifier reads bypass the table, because a thread can move between processors.
 */
#include "platform/os/QOROsProcessorFeatures.h"

#include <cpuid.h>

#include <cstring>

namespace qor::os {
namespace {

CpuidRegs Read(uint32_t leaf, uint32_t sub = 0) {
  CpuidRegs r;
  __cpuid_count(leaf, sub, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// XGETBV faults unless the system has set OSXSAVE: the caller checks first.
uint64_t ReadXcr0() {
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t(hi) << 32) | lo;
}

ProcessorFeatures Probe() {
  ProcessorFeatures f;
  f.leaf0 = Read(0);
  f.maxLeaf = f.leaf0.eax;
  // The vendor text is spread over EBX, EDX, ECX in that order; the zeroed thirteenth byte ends
  // it.
  std::memcpy(f.vendor, &f.leaf0.ebx, 4);
  std::memcpy(f.vendor + 4, &f.leaf0.edx, 4);
  std::memcpy(f.vendor + 8, &f.leaf0.ecx, 4);
  f.leaf1 = Read(1);
  if (f.HasMaxLeaf(7)) f.leaf7 = Read(7, 0);
  if (f.HasMaxLeaf(0xB)) f.topology[0] = Read(0xB, 0), f.topology[1] = Read(0xB, 1);
  f.maxExtendedLeaf = Read(0x80000000u).eax;
  if (f.HasExtendedLeaf(0x80000001u)) f.extended1 = Read(0x80000001u);
  if (f.HasExtendedLeaf(0x80000006u)) f.extended6 = Read(0x80000006u);
  if (f.HasExtendedLeaf(0x80000008u)) f.extended8 = Read(0x80000008u);
  if (f.HasExtendedLeaf(0x8000001Eu)) f.extended1E = Read(0x8000001Eu);
  // Depends on leaf 1 being filled above, as OsXsave tests its ECX.
  if (f.OsXsave()) f.xcr0 = ReadXcr0();
  return f;
}

}  // namespace

const ProcessorFeatures& ProcessorFeaturesTable() {
  static const ProcessorFeatures table = Probe();
  return table;
}

uint32_t CurrentX2ApicId() { return Read(0xB).edx; }
uint32_t CurrentInitialApicId() { return Read(1).ebx >> 24; }

}  // namespace qor::os
