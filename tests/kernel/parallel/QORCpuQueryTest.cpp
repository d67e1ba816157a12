/*
 * Checks the core count and hyper-threading flag of QORCpuQuery against values worked out from the
 * processor topology Linux publishes under /sys. FromSys computes the expected pair for a list of
 * processors, and both tests rely on it. One test queries inside this process with its own
 * affinity mask; the other starts the host program under taskset with a narrower mask and looks
 * for the same pair in its printed output.
 */
#include "QORMathematics/QORCpuQuery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostRunner.h"
#include "platform/os/QOROsAffinity.h"

namespace {

// The result stays -1 when the file cannot be opened.
int SysInt(int cpu, const char* field) {
  std::ifstream in("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/" + field);
  int v = -1;
  in >> v;
  return v;
}

struct Expected {
  int cores;
  int ht;
};

// What Linux reports for the given processors, in the query's terms:
// distinct packages times distinct cores within a package.
Expected FromSys(const std::vector<int>& cpus) {
  std::set<int> packages, cores;
  for (int cpu : cpus) {
    packages.insert(SysInt(cpu, "physical_package_id"));
    cores.insert(SysInt(cpu, "core_id"));
  }
  // Core ids can repeat between packages, so the set holds each once and the product restores the
  // total: two packages with ids 0 to 3 give 2 * 4 = 8.
  int n = static_cast<int>(packages.size() * cores.size());
  if (n > 64) n = 64;
  // More processors than cores means that some share a core: 8 processors on 4 cores give 1, 4 on
  // 4 give 0.
  return {n, static_cast<int>(cpus.size()) > n ? 1 : 0};
}

std::string Line(const Expected& e) {
  std::ostringstream s;
  s << "cores=" << e.cores << " ht=" << e.ht;
  return s.str();
}

// taskset sets the mask before the host starts, so the query sees the restricted mask from its
// first line.
qortest::HostResult UnderTaskset(const std::string& cpuList) {
  return qortest::RunProgram("/usr/bin/taskset",
                             {"taskset", "-c", cpuList, qortest::BinDir() + "/qor_host", "cpu_query"});
}

}  // namespace

TEST(QORCpuQuery, MatchesWhatLinuxReportsForThisProcess) {
  std::vector<int> cpus;
  for (int c : qor::os::ProcessAffinity())
    if (c < 64) cpus.push_back(c);
  ASSERT_FALSE(cpus.empty());
  QORCpuQuery q;
  Expected e = FromSys(cpus);
  EXPECT_EQ(q.GetLogiProcs(), static_cast<int>(std::thread::hardware_concurrency()));
  EXPECT_EQ(q.GetCores(), e.cores);
  EXPECT_EQ(q.GetHyperThreading(), e.ht);

  QORCpuQuery copy;
  copy = q;
  EXPECT_EQ(copy.GetCores(), q.GetCores());
  EXPECT_EQ(copy.GetHyperThreading(), q.GetHyperThreading());
}

// A sparse mask (processors 0..2 outside it) must still be measured: only the
// processors of the mask are probed.
TEST(QORCpuQuery, CountsOnlyTheProcessorsOfARestrictedMask) {
  std::vector<int> all = qor::os::ProcessAffinity();
  std::set<int> have(all.begin(), all.end());
  struct Case {
    std::string list;
    std::vector<int> cpus;
  } cases[] = {{"1", {1}}, {"3,5", {3, 5}}, {"2-4", {2, 3, 4}}};
  int ran = 0;
  for (const Case& c : cases) {
    bool usable = true;
    // A case runs only if this process may use every processor it lists; otherwise the real mask
    // could differ from the list given to FromSys.
    for (int cpu : c.cpus) usable = usable && have.count(cpu);
    if (!usable) continue;
    ++ran;
    auto r = UnderTaskset(c.list);
    ASSERT_EQ(r.exitCode, 0) << c.list << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.find("Error:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(Line(FromSys(c.cpus))), std::string::npos) << c.list << ": " << r.out;
  }
  if (ran == 0) GTEST_SKIP() << "too few processors in the affinity mask";
}
