#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HostRunner.h"

// Block-strategy pools keep the class records of every pool in blocks of
// "PERM"'s class of classes: unloading must not read them once released.
TEST(BlockPoolUnload, EveryPoolGoesCleanly) {
  const char* const settings[] = {"strategy=13", "strategy=13,guard", "strategy=13,accounting"};
  for (const char* s : settings) {
    qortest::HostOptions o;
    o.env = {{"QORCX_MEMORY", s}, {"QORDevelopmentStage", "1"}};
    auto r = qortest::RunHost("memory_session", {}, o);
    EXPECT_EQ(r.exitCode, 0) << s << "\n" << r.err;
    EXPECT_EQ(r.signal, 0) << s << "\n" << r.err;
    EXPECT_NE(r.out.find("strategy=13"), std::string::npos) << s << "\n" << r.out;
  }
}
