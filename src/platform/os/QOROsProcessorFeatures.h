// The processor's features: CPUID leaves and the system's saved register
// state (XCR0), read once into one table. Every road table of the library
// decides from it; nothing else executes CPUID or XGETBV.
#ifndef QOR_platform_os_QOROsProcessorFeatures_h
#define QOR_platform_os_QOROsProcessorFeatures_h

#include <cstdint>

namespace qor::os {

struct CpuidRegs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// A leaf above its range's maximum is left zero, which every bit test reads
// as "absent". Leaf 1 EBX and leaf 0xB EDX carry the identifier of whichever
// processor filled the table: use the Current... reads for those.
struct ProcessorFeatures {
  uint32_t maxLeaf = 0;          // leaf 0 EAX
  uint32_t maxExtendedLeaf = 0;  // leaf 0x80000000 EAX
  CpuidRegs leaf0, leaf1;
  CpuidRegs leaf7;               // sub-leaf 0
  CpuidRegs topology[2];         // leaf 0xB, sub-leaves 0 (threads) and 1 (cores)
  CpuidRegs extended1, extended6, extended8, extended1E;  // leaves 0x80000001, 6, 8, 0x1E
  uint64_t xcr0 = 0;             // zero unless the system set OSXSAVE
  char vendor[13] = {};          // "GenuineIntel", "AuthenticAMD", ...

  bool HasMaxLeaf(uint32_t leaf) const { return leaf <= maxLeaf; }
  bool HasExtendedLeaf(uint32_t leaf) const { return maxExtendedLeaf >= leaf; }
  // The tail of "AuthenticAMD" in leaf 0 ECX.
  bool IsAmd() const { return leaf0.ecx == 0x444D4163u; }
  bool OsXsave() const { return (leaf1.ecx & (1u << 27)) != 0; }
  // The system saves the SSE and 256-bit register state.
  bool OsSavesAvx() const { return OsXsave() && (xcr0 & 6u) == 6u; }
  // ... and the opmask and 512-bit state too.
  bool OsSavesAvx512() const { return OsXsave() && (xcr0 & 0xE6u) == 0xE6u; }
};

// Filled on first use (thread-safe) and never changed.
const ProcessorFeatures& ProcessorFeaturesTable();

// Identifiers of the processor the calling thread runs on: the x2APIC one
// (leaf 0xB EDX) and the initial APIC one (leaf 1 EBX bits 31..24).
uint32_t CurrentX2ApicId();
uint32_t CurrentInitialApicId();

}  // namespace qor::os

#endif
