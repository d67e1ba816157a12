/*
 * Compares the shared processor feature table with what the cpuid instruction returns at test
 * time. The first test goes leaf by leaf and leaves out the fields that depend on which core runs
 * the instruction, since the thread may move between the two readings. The second checks the
 * register state the system saves, against xgetbv and against the compiler's own feature model.
 */
#include "platform/os/QOROsProcessorFeatures.h"

#include <cpuid.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using qor::os::CpuidRegs;
using qor::os::ProcessorFeatures;
using qor::os::ProcessorFeaturesTable;

CpuidRegs Raw(unsigned leaf, unsigned sub = 0) {
  CpuidRegs r;
  __cpuid_count(leaf, sub, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// The two flags leave out EBX or EDX for leaves where that register identifies the reading core.
void ExpectSame(const CpuidRegs& table, const CpuidRegs& raw, const char* what, bool withEbx = true,
                bool withEdx = true) {
  EXPECT_EQ(table.eax, raw.eax) << what;
  if (withEbx) {
    EXPECT_EQ(table.ebx, raw.ebx) << what;
  }
  EXPECT_EQ(table.ecx, raw.ecx) << what;
  if (withEdx) {
    EXPECT_EQ(table.edx, raw.edx) << what;
  }
}

TEST(ProcessorFeatures, TableHoldsTheLeavesTheProcessorGives) {
  const ProcessorFeatures& f = ProcessorFeaturesTable();
  EXPECT_EQ(&f, &ProcessorFeaturesTable());  // one table

  const CpuidRegs leaf0 = Raw(0);
  ExpectSame(f.leaf0, leaf0, "leaf 0");
  EXPECT_EQ(f.maxLeaf, leaf0.eax);
  // Twelve characters and a terminator. The vendor text lies in EBX, EDX, ECX, in that order, not
  // in register order.
  char vendor[13] = {};
  std::memcpy(vendor, &leaf0.ebx, 4), std::memcpy(vendor + 4, &leaf0.edx, 4), std::memcpy(vendor + 8, &leaf0.ecx, 4);
  EXPECT_STREQ(f.vendor, vendor);
  EXPECT_EQ(f.IsAmd(), std::strcmp(vendor, "AuthenticAMD") == 0);

  // Leaf 1 EBX bits 31..24 name the processor that read it.
  const CpuidRegs leaf1 = Raw(1);
  ExpectSame(f.leaf1, leaf1, "leaf 1", false);
  EXPECT_EQ(f.leaf1.ebx & 0x00FFFFFFu, leaf1.ebx & 0x00FFFFFFu);
  // Leaves above the highest one supported hold no data of their own, so they are compared only
  // when present.
  if (f.maxLeaf >= 7) {
    ExpectSame(f.leaf7, Raw(7, 0), "leaf 7");
  }
  if (f.maxLeaf >= 0xB) {
    // EDX of leaf 0xB is the identifier of the core that reads it, hence no comparison of that
    // register.
    ExpectSame(f.topology[0], Raw(0xB, 0), "leaf 0xB.0", true, false);
    ExpectSame(f.topology[1], Raw(0xB, 1), "leaf 0xB.1", true, false);
  }
  const unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
  EXPECT_EQ(f.maxExtendedLeaf, maxExt);
  const std::pair<unsigned, const CpuidRegs*> extended[] = {
      {0x80000001u, &f.extended1}, {0x80000006u, &f.extended6},
      {0x80000008u, &f.extended8}, {0x8000001Eu, &f.extended1E}};
  for (auto [leaf, regs] : extended) {
    // Leaf 0x8000001E names the reading processor, but for its threads per core.
    if (maxExt >= leaf) {
      if (leaf == 0x8000001Eu) {
        EXPECT_EQ((regs->ebx >> 8) & 0xFF, (Raw(leaf).ebx >> 8) & 0xFF);
      } else {
        ExpectSame(*regs, Raw(leaf), "extended leaf");
      }
    } else {
      // The combined value is zero only if all four registers are, so an extended leaf the
      // processor lacks must be left zeroed in the table.
      EXPECT_EQ(regs->eax | regs->ebx | regs->ecx | regs->edx, 0u) << std::hex << leaf;
    }
  }
}

// The saved register state as the compiler's own processor model reads it.
TEST(ProcessorFeatures, SavedStateAgreesWithTheCompilersModel) {
  const ProcessorFeatures& f = ProcessorFeaturesTable();
  __builtin_cpu_init();
  // Bit 27 says that the system has enabled xgetbv. Without it the instruction below would raise
  // an illegal instruction fault.
  const bool osxsave = (Raw(1).ecx & (1u << 27)) != 0;
  EXPECT_EQ(f.OsXsave(), osxsave);
  if (osxsave) {
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // xgetbv returns the upper half in EDX and the lower in EAX.
    EXPECT_EQ(f.xcr0, (uint64_t(hi) << 32) | lo);
  } else {
    EXPECT_EQ(f.xcr0, 0u);
  }
  // The processor's feature bit is not enough: AVX registers are usable only if the system also
  // saves them on a task switch. SSE4.1 below needs only its own bit.
  EXPECT_EQ(f.OsSavesAvx() && (f.leaf1.ecx & (1u << 28)), __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ(f.OsSavesAvx() && (f.leaf7.ebx & (1u << 5)), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(f.OsSavesAvx512() && (f.leaf7.ebx & (1u << 16)), __builtin_cpu_supports("avx512f") != 0);
  EXPECT_EQ((f.leaf1.ecx & (1u << 19)) != 0, __builtin_cpu_supports("sse4.1") != 0);
}

}  // namespace
