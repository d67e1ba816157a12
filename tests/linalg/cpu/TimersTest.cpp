/*
 * Checks the cycle timers: slots that add up cycles, calls and weights between a start and a stop,
 * and the text reports made from them. The slots are shared by the whole process, so each test
 * that reads them resets them first. Report lines are compared as exact text, so a change of
 * format shows up here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "QORMathematics/QORMathTimers.h"
#include "linalg/cpu/QORCycleTimers.h"

namespace {

TEST(CycleTimers, ResetGivesZeroAndTheReportLine) {
  TimeStart(3, 5);
  TimeStop(3);
  TimeReset();
  for (int s = 0; s < 16; ++s) {
    EXPECT_EQ(TimeGet(s), 0u);
    EXPECT_EQ(CycleGet(s), 0);
  }
  testing::internal::CaptureStdout();
  TimeDisplay(3);
  // With no calls there is no average to take, and the weight is printed as 1.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "temps (3) = 0 ms en 0 appels de poids 1.000000\n");
}

TEST(CycleTimers, PairsAccumulateCountsWeightsAndCycles) {
  TimeReset();
  TimeStart(0, 10);
  const uint64_t a0 = QORGetDate();
  TimeStop(0);
  const int64_t first = CycleGet(0);
  EXPECT_GT(first, 0);
  TimeStart(0, 30);
  TimeStop(0);
  EXPECT_GT(CycleGet(0), first);
  EXPECT_GT(QORGetDate(), a0);
  EXPECT_EQ(TimeGetCorr(0), TimeGet(0));
  testing::internal::CaptureStdout();
  TimeDisplay(0);
  const std::string line = testing::internal::GetCapturedStdout();
  // The printed weight is the mean over the calls: (10 + 30) / 2 = 20.
  EXPECT_NE(line.find("en 2 appels de poids 20.000000\n"), std::string::npos) << line;
}

// Divides by 2000000 and drops the fraction toward zero, so 3999999 gives 1 and -1999999 gives 0.
// A negative result wraps in the unsigned type.
TEST(CycleTimers, FixedTwoGigahertzConversion) {
  using qor::linalg::CyclesToMilliseconds;
  EXPECT_EQ(CyclesToMilliseconds(4000000), 2u);
  EXPECT_EQ(CyclesToMilliseconds(3999999), 1u);
  EXPECT_EQ(CyclesToMilliseconds(1999999), 0u);
  EXPECT_EQ(CyclesToMilliseconds(-1999999), 0u);
  EXPECT_EQ(CyclesToMilliseconds(-4000000), uint64_t(-2));
}

TEST(CycleTimers, InfoLineIsAlignedAndFlushed) {
  TimeReset();
  char buf[256] = {};
  FILE* f = fmemopen(buf, sizeof buf, "w");
  ASSERT_NE(f, nullptr);
  TimeInfoDisplay(7, "solve", f);
  EXPECT_STREQ(buf, "// temps ( 7) =     0 ms solve\n");  // visible before close: flushed
  TimeInfoDisplay(7, nullptr, f);
  std::fclose(f);
  EXPECT_NE(std::string(buf).find("ms (null)\n"), std::string::npos);
}

TEST(CycleTimers, SlotsOutsideTheTableAreIgnored) {
  TimeReset();
  TimeStart(16, 1);
  TimeStop(-1);
  EXPECT_EQ(TimeGet(16), 0u);
  EXPECT_EQ(CycleGet(-1), 0);
  // A stray write from the calls above would show up in a valid slot.
  for (int s = 0; s < 16; ++s) EXPECT_EQ(CycleGet(s), 0);
  testing::internal::CaptureStdout();
  TimeDisplay(99);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
