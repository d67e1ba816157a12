#include "QORMathematics/QORZULParallelComputing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORCpuQuery.h"

namespace {

using P = QORZULParallelComputing;

std::string SettingsDir(const char* usage) {
  std::string dir = qortest::MakeTempDir("settings");
  if (usage)
    if (std::FILE* f = std::fopen((dir + "/KOBCPUResourceManager.settings").c_str(), "w")) {
      std::fprintf(f, "CPUIntensiveUsage = %s\n", usage);
      std::fclose(f);
    }
  return dir;
}

// Runs the policy scenario with an explicit environment, from `host` (the
// test host beside the companion libraries unless told otherwise).
std::string PolicyIn(std::map<std::string, std::string> env, const std::string& host = "") {
  qortest::HostOptions o;
  o.env = std::move(env);
  if (!o.env.count("QORSettingsDirectory")) o.env["QORSettingsDirectory"] = SettingsDir(nullptr);
  auto r = host.empty() ? qortest::RunHost("parallel_policy", {}, o)
                        : qortest::RunProgram(host, {host, "parallel_policy"}, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

std::string Line(uint32_t all, uint32_t avail, int enabled, const char* rest = "mono=0 single=0 sim=0") {
  return "all=" + std::to_string(all) + " avail=" + std::to_string(avail) + " enabled=" + std::to_string(enabled) +
         " " + rest + "\n";
}

}  // namespace

TEST(ParallelComputing, AvailableProcessorsFromEnvironmentSettingsOrDefault) {
  const uint32_t cores = static_cast<uint32_t>(QORCpuQuery().GetCores());
  if (cores < 2) GTEST_SKIP() << "needs two cores";
  struct Case {
    const char* env;       // "QORZULParallelComputing", null when unset
    const char* usage;     // "CPUIntensiveUsage", null when the repository is missing
    uint32_t avail;
    int enabled;
  } cases[] = {
      {"0", "1", 1, 0},        // the environment wins over the settings
      {"1", "0", cores, 1},
      {nullptr, "1", cores, 1},
      {nullptr, "0", 1, 0},
      {nullptr, nullptr, 1, 0},  // nothing asked: one processor
      {"7", "1", cores, 1},      // other values change nothing
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env{{"QORSettingsDirectory", SettingsDir(c.usage)}};
    if (c.env) env["QORZULParallelComputing"] = c.env;
    EXPECT_EQ(PolicyIn(env), Line(cores, c.avail, c.enabled)) << (c.env ? c.env : "-") << " " << (c.usage ? c.usage : "-");
  }
}

// The test switches count only where the test hook library is installed;
// the simulated count is bounded.
TEST(ParallelComputing, SimulationSwitchesNeedTheTestHook) {
  const uint32_t cores = static_cast<uint32_t>(QORCpuQuery().GetCores());
  std::map<std::string, std::string> sim{{"QORZULParallelComputing", "1"},
                                         {"QORZULParallelComputing_NumberOfSimulatedProcessors", "6"},
                                         {"QORZULParallelComputing_MonoProc", "1"}};
  EXPECT_EQ(PolicyIn(sim), Line(6, 6, 1, "mono=1 single=0 sim=6"));
  sim["QORZULParallelComputing_NumberOfSimulatedProcessors"] = "99999999999999999999";
  EXPECT_EQ(PolicyIn(sim), Line(1024, 1024, 1, "mono=1 single=0 sim=1024"));
  sim["QORZULParallelComputing_NumberOfSimulatedProcessors"] = "-3";
  EXPECT_EQ(PolicyIn(sim), Line(cores, cores, 1, "mono=1 single=0 sim=0"));
  sim["ZULTest_MProcSingleCoreSimulActive"] = "1";
  EXPECT_EQ(PolicyIn(sim), Line(1, 1, 1, "mono=1 single=1 sim=0"));  // the environment still enables

  // A host in a directory without the hook library: every switch ignored.
  std::string lonely = qortest::MakeTempDir("nohook") + "/qor_host";
  std::filesystem::copy_file(qortest::BinDir() + "/qor_host", lonely);
  EXPECT_EQ(PolicyIn(sim, lonely), Line(cores, cores, 1));
}

TEST(ParallelComputing, SettersAndLockCounter) {
  P::SetNbAvailableProcessors(0);
  EXPECT_EQ(P::GetNbAvailableProcessors(), 1u);
  EXPECT_EQ(P::GetEnabled(), 0);
  P::SetNbAvailableProcessors(4);
  EXPECT_EQ(P::GetNbAvailableProcessors(), 4u);
  EXPECT_EQ(P::GetEnabled(), 1);
  P::ForceEnabled(0);
  EXPECT_EQ(P::GetEnabled(), 0);

  P::Unlock();
  EXPECT_EQ(P::IsLocked(), 0);
  P::Lock();
  P::Lock();
  P::Unlock();
  EXPECT_EQ(P::IsLocked(), 1);
  P::Unlock();
  EXPECT_EQ(P::IsLocked(), 0);
}
