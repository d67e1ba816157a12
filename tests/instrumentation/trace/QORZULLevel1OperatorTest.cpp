/*
 * Runs the level1 and replay commands of the debug_scale host and compares what they print.
 * RunScenario uses the usual host unless a path to another executable is given, which lets one
 * test start a copy from a different directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

// The level-1 operator and the replay hook ride the debug-scale host scenario.
qortest::HostResult RunScenario(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                        const std::string& host = "") {
  qortest::HostOptions o;
  o.env = std::move(env);
  auto r = host.empty() ? qortest::RunHost("debug_scale", args, o)
                        : qortest::RunProgram(host, [&] {
                            std::vector<std::string> argv = {host, "debug_scale"};
                            argv.insert(argv.end(), args.begin(), args.end());
                            return argv;
                          }(), o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r;
}

}  // namespace

TEST(Level1Operator, PerThread) {
  EXPECT_EQ(RunScenario({"level1"}).out, "level1=Op1 other=(null)\n");
}

TEST(Level1Operator, ReplayHook) {
  EXPECT_EQ(RunScenario({"replay"}).out, "replay=4242\n");
  // without the geometric-objects library the error hook answers
  std::string lonely = qortest::MakeTempDir("noreplay") + "/qor_host";
  std::filesystem::copy_file(qortest::BinDir() + "/qor_host", lonely);
  auto r = RunScenario({"replay", "replay"}, {}, lonely);
  int first = 0, second = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "replay=%d\nreplay=%d\n", &first, &second), 2) << r.out;
  EXPECT_GT(first, 0);
  // The values themselves are not fixed; two successive calls must give consecutive positive
  // numbers.
  EXPECT_EQ(second, first + 1);
}
