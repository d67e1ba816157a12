// Topology from the APIC identifiers: each processor of the affinity mask is
// probed from a thread pinned to it, so only usable processors are counted.
#include "QORMathematics/QORCpuQuery.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/QOROsAffinity.h"
#include "platform/os/QOROsProcessorFeatures.h"

namespace {

constexpr int kMaxProcessors = 64;
constexpr int kProbeTimeoutMs = 60000;

void Report(const char* what) {
  std::printf("Error: %s.\n", what);
  std::fflush(stdout);
}

using qor::os::ProcessorFeatures;

uint32_t ProbeX2Apic() { return qor::os::CurrentX2ApicId(); }
uint32_t ProbeLegacyApic() { return qor::os::CurrentInitialApicId(); }

enum class Vendor { Other, Intel, Amd };

Vendor ReadVendor(const ProcessorFeatures& f) {
  if (std::strcmp(f.vendor, "GenuineIntel") == 0) return Vendor::Intel;
  if (std::strcmp(f.vendor, "AuthenticAMD") == 0) return Vendor::Amd;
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
bool ReadExtendedTopology(const ProcessorFeatures& f, ApicLayout& out) {
  if (!f.HasMaxLeaf(0xB)) return false;
  const qor::os::CpuidRegs& smt = f.topology[0];
  const qor::os::CpuidRegs& core = f.topology[1];
  if (((smt.ecx >> 8) & 0xFF) != 1 || ((core.ecx >> 8) & 0xFF) != 2) return false;
  out.threadWidth = smt.eax & 0xF;
  out.coreWidth = core.eax & 0xF;
  out.probe = &ProbeX2Apic;
  return true;
}

bool ReadApicLayout(Vendor vendor, const ProcessorFeatures& f, ApicLayout& out) {
  if (vendor == Vendor::Intel) {
    if (!(f.leaf1.edx & (1u << 28))) {
      out.flat = true;
      return true;
    }
    return ReadExtendedTopology(f, out);
  }
  // AMD: the core width of leaf 0x80000008 covers the SMT siblings too, so
  // taken alone it would count every logical processor as a core. Prefer the
  // thread and core levels of leaf 0xB, else the threads per core of
  // 0x8000001E.
  if (ReadExtendedTopology(f, out)) return true;
  unsigned width = f.HasExtendedLeaf(0x80000008u) ? (f.extended8.ecx >> 12) & 0xF : 0;
  if (width == 0) {
    out.flat = true;
    return true;
  }
  out.coreWidth = width;
  out.threadWidth = 0;
  bool topoext = f.HasExtendedLeaf(0x80000001u) && (f.extended1.ecx & (1u << 22));
  if (topoext && f.HasExtendedLeaf(0x8000001Eu)) {
    unsigned perCore = ((f.extended1E.ebx >> 8) & 0xFF) + 1;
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

  const ProcessorFeatures& features = qor::os::ProcessorFeaturesTable();
  Vendor vendor = ReadVendor(features);
  if (vendor == Vendor::Other) {
    Report("GetMaker failed");
    return;
  }

  ApicLayout layout;
  if (!ReadApicLayout(vendor, features, layout)) {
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
