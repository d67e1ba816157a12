// Topology from the APIC identifiers: each processor of the affinity mask is
// probed from a thread pinned to it, so only usable processors are counted.
#include "QORMathematics/QORCpuQuery.h"

#include <cpuid.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/QOROsAffinity.h"

namespace {

constexpr int kMaxProcessors = 64;
constexpr int kProbeTimeoutMs = 60000;

void Report(const char* what) {
  std::printf("Error: %s.\n", what);
  std::fflush(stdout);
}

struct Regs {
  unsigned a = 0, b = 0, c = 0, d = 0;
};

Regs Cpuid(unsigned leaf, unsigned sub = 0) {
  Regs r;
  __cpuid_count(leaf, sub, r.a, r.b, r.c, r.d);
  return r;
}

uint32_t ProbeX2Apic() { return Cpuid(0xB).d; }
uint32_t ProbeLegacyApic() { return Cpuid(1).b >> 24; }

enum class Vendor { Other, Intel, Amd };

Vendor ReadVendor(unsigned& maxLeaf) {
  Regs r = Cpuid(0);
  maxLeaf = r.a;
  char name[13];
  std::memcpy(name, &r.b, 4);
  std::memcpy(name + 4, &r.d, 4);
  std::memcpy(name + 8, &r.c, 4);
  name[12] = 0;
  if (std::strcmp(name, "GenuineIntel") == 0) return Vendor::Intel;
  if (std::strcmp(name, "AuthenticAMD") == 0) return Vendor::Amd;
  return Vendor::Other;
}

// How the APIC identifier splits into package, core and thread fields.
struct ApicLayout {
  bool flat = false;  // no thread level: every processor is a core
  unsigned threadWidth = 0;
  unsigned coreWidth = 0;  // bits below the package field
  uint32_t (*probe)() = nullptr;
};

// Leaf 0xB with its thread (type 1) and core (type 2) levels, when present.
bool ReadExtendedTopology(unsigned maxLeaf, ApicLayout& out) {
  if (maxLeaf < 0xB) return false;
  Regs smt = Cpuid(0xB, 0), core = Cpuid(0xB, 1);
  if (((smt.c >> 8) & 0xFF) != 1 || ((core.c >> 8) & 0xFF) != 2) return false;
  out.threadWidth = smt.a & 0xF;
  out.coreWidth = core.a & 0xF;
  out.probe = &ProbeX2Apic;
  return true;
}

bool ReadApicLayout(Vendor vendor, unsigned maxLeaf, ApicLayout& out) {
  if (vendor == Vendor::Intel) {
    if (!(Cpuid(1).d & (1u << 28))) {
      out.flat = true;
      return true;
    }
    return ReadExtendedTopology(maxLeaf, out);
  }
  // AMD: the core width of leaf 0x80000008 covers the SMT siblings too, so
  // taken alone it would count every logical processor as a core. Prefer the
  // thread and core levels of leaf 0xB, else the threads per core of
  // 0x8000001E.
  if (ReadExtendedTopology(maxLeaf, out)) return true;
  unsigned maxExt = Cpuid(0x80000000).a;
  unsigned width = maxExt >= 0x80000008 ? (Cpuid(0x80000008).c >> 12) & 0xF : 0;
  if (width == 0) {
    out.flat = true;
    return true;
  }
  out.coreWidth = width;
  out.threadWidth = 0;
  bool topoext = maxExt >= 0x80000001 && (Cpuid(0x80000001).c & (1u << 22));
  if (topoext && maxExt >= 0x8000001E) {
    unsigned perCore = ((Cpuid(0x8000001E).b >> 8) & 0xFF) + 1;
    while ((1u << out.threadWidth) < perCore && out.threadWidth < width) ++out.threadWidth;
  }
  out.probe = &ProbeLegacyApic;
  return true;
}

// Physical cores from the identifiers of the given processors; 0 on failure.
int EvaluateApicIds(const std::vector<int>& cpus, const ApicLayout& layout) {
  std::set<uint32_t> packages, cores;
  const uint32_t coreMask = layout.coreWidth >= 32 ? ~0u : (1u << layout.coreWidth) - 1;
  for (int cpu : cpus) {
    uint32_t id = 0;
    switch (qor::os::RunPinned(cpu, layout.probe, &id, kProbeTimeoutMs)) {
      case qor::os::PinnedRun::Done:
        break;
      case qor::os::PinnedRun::StartFailed:
        Report("_beginthreadex failed");
        return 0;
      case qor::os::PinnedRun::PinFailed:
        Report("SetThreadAffinityMask failed");
        return 0;
      case qor::os::PinnedRun::TimedOut:
        Report("WaitForSingleObject failed");
        return 0;
    }
    packages.insert(layout.coreWidth >= 32 ? 0 : id >> layout.coreWidth);
    cores.insert((id & coreMask) >> layout.threadWidth);
  }
  std::size_t product = packages.size() * cores.size();
  return static_cast<int>(product > kMaxProcessors ? kMaxProcessors : product);
}

}  // namespace

QORCpuQuery::QORCpuQuery() {
  unsigned hc = std::thread::hardware_concurrency();
  if (hc > 0) _LogiProcs = static_cast<int32_t>(hc);

  std::vector<int> cpus;
  for (int cpu : qor::os::ProcessAffinity())
    if (cpu < kMaxProcessors) cpus.push_back(cpu);
  if (cpus.empty()) {
    Report("GetAvailableCores failed");
    return;
  }
  const int count = static_cast<int>(cpus.size());

  unsigned maxLeaf = 0;
  Vendor vendor = ReadVendor(maxLeaf);
  if (vendor == Vendor::Other) {
    Report("GetMaker failed");
    return;
  }

  ApicLayout layout;
  if (!ReadApicLayout(vendor, maxLeaf, layout)) {
    Report("GetApicBits failed");
    Report("GetPhysicalTopology failed");
    return;
  }
  if (layout.flat) {
    _Cores = count;
    return;
  }
  int cores = EvaluateApicIds(cpus, layout);
  if (cores == 0) {
    Report("EvaluateApicIds failed");
    Report("GetPhysicalTopology failed");
    return;
  }
  _Cores = cores;
  _IsHyperThread = count > cores ? 1 : 0;
}

QORCpuQuery::~QORCpuQuery() = default;

QORCpuQuery& QORCpuQuery::operator=(const QORCpuQuery& other) {
  _LogiProcs = other._LogiProcs;
  _Cores = other._Cores;
  _IsHyperThread = other._IsHyperThread;
  return *this;
}
