// User exits, play-back and the end of process of a measured run: the end
// of all measures reaches the companions at unload.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

qortest::HostResult End(std::map<std::string, std::string> env, std::vector<std::string> args) {
  qortest::HostOptions o;
  o.env = std::move(env);
  return qortest::RunHost("measure_end", args, o);
}

bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

TEST(MeasureEnd, UserExitSeesEveryEventAndTheEndOfAllMeasures) {
  auto r = End({{"QORPEVMeasure", "trace=0"}, {"QORPEVMeasureUserExit", "PrintEvents.QORMeasureUserExit"}},
               {"open"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "<-- QORPEVMeasureUserExit(OK) from PrintEvents of QORMeasureUserExit")) << r.out;
  EXPECT_TRUE(Has(r.out, "exit 1 Open Other")) << r.out;
  // After main: the end of process gathers the end node, then releases the
  // measurement.
  const auto main = r.out.find("main ends object=1");
  const auto last = r.out.find("exit -2 cleanBeforeExit Session");
  ASSERT_NE(last, std::string::npos) << r.out;
  EXPECT_LT(main, last);
}

TEST(MeasureEnd, UserExitTexts) {
  auto r = End({{"QORPEVMeasure", "trace=0"}, {"QORPEVMeasureUserExit", "Exit.NoSuchLib"}}, {"open"});
  EXPECT_TRUE(Has(r.out, "<-- QORPEVMeasureUserExit(KO) from Exit of NoSuchLib")) << r.out;
  r = End({{"QORPEVMeasure", "trace=0"}, {"QORPEVMeasureUserExit", "NoDot"}}, {"open"});
  EXPECT_FALSE(Has(r.out, "QORPEVMeasureUserExit(")) << r.out;
  // A library part naming a path is refused.
  r = End({{"QORPEVMeasure", "trace=0"}, {"QORPEVMeasureUserExit", "PrintEvents./tmp/x"}}, {"open"});
  EXPECT_TRUE(Has(r.out, "(KO)")) << r.out;
}

TEST(MeasureEnd, EndNodePlaysBackOnlyAfterAnOpenFactory) {
  auto r = End({{"QORPEVMeasure", "playback"}}, {"factory"});
  EXPECT_TRUE(Has(r.out, "playback -1")) << r.out;
  EXPECT_TRUE(Has(r.out, "playback 1")) << r.out;  // the end node at unload
  r = End({{"QORPEVMeasure", "playback"}}, {"factory", "nomore"});
  const auto first = r.out.find("playback 1");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("playback 1", first + 1), std::string::npos) << r.out;
  // Without the option nothing plays back.
  r = End({{"QORPEVMeasure", "trace=0"}}, {"factory"});
  EXPECT_FALSE(Has(r.out, "playback")) << r.out;
}

}  // namespace
