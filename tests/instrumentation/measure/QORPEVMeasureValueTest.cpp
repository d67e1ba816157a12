// Measure values, timers and series; this test process measures nothing, so
// the probes answer zeros.
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORPEVMeasureValue.h"
#include "instrumentation/measure/QORPEVMeasureLinks.h"
#include "instrumentation/measure/QORPEVMeasureProbes.h"

namespace {

// Checks the arithmetic under the measurements with hand-computed numbers: choosing an elapsed
// time, subtracting values, stopping timers, and collecting a series into minima, maxima and
// relative deviations. Probes that read the live process have no fixed answer, so they are held to
// bounds and to agreement with each other. Integer parsing is tested at its limits.
TEST(MeasureValue, ElapsedFollowsTheTickCountBeyond100ms) {
  using qor::measure::ChooseElapsed;
  // Differences of 100.4 and 100 keep the first argument; 101.2 and 101, above or below, switch to
  // the tick count.
  EXPECT_EQ(ChooseElapsed(1100.4, 1000), 1100.4);
  EXPECT_EQ(ChooseElapsed(1101.2, 1000), 1000.0);
  EXPECT_EQ(ChooseElapsed(899.0, 1000), 1000.0);
  EXPECT_EQ(ChooseElapsed(900.0, 1000), 900.0);
}

TEST(MeasureValue, SubstractClampsTimesAndKeepsSignedCounts) {
  QORPEVMeasureValue a(1.0, 2.0, 10, 5, 3, 4), b(2.0, 1.0, 20, 1, 1, 1);
  a._Heaps = 1;
  b._Heaps = 3;
  a._Created = 7;
  b._Created = 9;
  a.Substract(b);
  EXPECT_EQ(a._CPU, 0.0);
  EXPECT_EQ(a._Elapsed, 1.0);
  // 10 - 20 would wrap around in an unsigned counter, so the result stops at 0, while the signed
  // heap count below goes to 1 - 3 = -2.
  EXPECT_EQ(a._Ticks, 0u);
  EXPECT_EQ(a._Heaps, -2);
  EXPECT_EQ(a._Disk, 4u);
  EXPECT_EQ(a._Created, 7u);  // kept
}

TEST(MeasureTimer, StoppedTimersAnswerTheirStoredDifference) {
  QORPEVTimer t(false, false);
  EXPECT_FALSE(t._IsStopped());
  t._SetStopped(12.5, 30.0, -4096.9, 77);
  EXPECT_TRUE(t._IsStopped());
  t._Stop();  // nothing on a stopped timer
  EXPECT_EQ(t._GetCPU(), 12.5);
  double cpu, elapsed, growth;
  uint64_t ticks;
  t._GetStopped(cpu, elapsed, growth, ticks);
  EXPECT_EQ(elapsed, 30.0);
  // The fraction is cut toward zero; rounding -4096.9 would give -4097.
  EXPECT_EQ(growth, -4096.0);
  EXPECT_EQ(ticks, 77u);
  QORPEVTimer lazy(true);
  EXPECT_TRUE(lazy._IsStopped());
  lazy._Start();
  EXPECT_GE(lazy._GetElapsed(), 0.0);
}

QORPEVreport_Measures Measure(double cpu, uint64_t ticks, uint64_t disk) {
  QORPEVreport_Measures m;
  m._Exclusive._CPU = cpu;
  m._Exclusive._Ticks = ticks;
  m._Exclusive._Disk = disk;
  m._Exclusive._Elapsed = cpu;
  return m;
}

TEST(MeasureSeries, MinimaWaitForTheFirstNonZeroValue) {
  QORPEVreport_PCS s;
  s.AddMeasure(Measure(0.0, 0, 0));
  EXPECT_EQ(s._Min._Exclusive._CPU, 0.0);
  s.AddMeasure(Measure(5.0, 9, 0));
  s.AddMeasure(Measure(3.0, 4, 0));
  // Had the first measure's 0 been taken as a minimum, neither 5 nor 3 could ever replace it.
  EXPECT_EQ(s._Min._Exclusive._CPU, 3.0);
  EXPECT_EQ(s._Max._Exclusive._CPU, 5.0);
  EXPECT_EQ(s._Min._Exclusive._Ticks, 4u);
  EXPECT_EQ(s._Count, 3);
}

TEST(MeasureSeries, RelativeStandardDeviation) {
  QORPEVreport_PCS s;
  double m0 = -1, m1 = -1, m2 = -1, rsd[5] = {-1, -1, -1, -1, -1};
  uint64_t t = 99, d = 99;
  EXPECT_EQ(s.GetRSD(m0, m1, m2, t, d, rsd), 0);
  // The -1 and 99 put in beforehand show that an empty series leaves its outputs untouched.
  EXPECT_EQ(m0, -1);
  EXPECT_EQ(t, 99u);
  s.AddMeasure(Measure(2.0, 10, 100));
  s.AddMeasure(Measure(4.0, 30, 300));
  EXPECT_EQ(s.GetRSD(m0, m1, m2, t, d, rsd), 2);
  EXPECT_EQ(m0, 3.0);
  EXPECT_EQ(t, 20u);
  EXPECT_EQ(d, 200u);
  // The deviation divides by the count, not the count less one: sqrt((1 + 1) / 2) = 1 over the
  // mean 3. Ticks give 10 / 20 = 0.5.
  EXPECT_NEAR(rsd[0], 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(rsd[3], 0.5, 1e-12);
  EXPECT_NEAR(rsd[4], 0.5, 1e-12);
  EXPECT_EQ(rsd[2], -1);  // mean growth 0: unchanged
  // Ticks of a 5 s measure at the counter's unit square within 64 bits.
  const uint64_t fiveSeconds = 5 * qor::measure::kCounterFrequency;
  // Multiplied as doubles, so the check itself cannot wrap; 1.8e19 lies just below 2^64.
  EXPECT_LT(static_cast<double>(fiveSeconds) * fiveSeconds, 1.8e19);
}

TEST(MeasureProbes, ZerosWithoutAMeasurementObject) {
  int64_t heap[3] = {9, 9, 9};
  QORPEVGetCurrentHeapCriteria(heap, true);
  EXPECT_EQ(heap[0], 0);
  EXPECT_EQ(heap[1], 0);
  EXPECT_EQ(QORPEVGetCurrentWorkingSet(), 0);
  uint64_t peak = 1, modules = 1, bytes = 1;
  QORPEVGetCodeDataPeaks(peak, modules, bytes, true);
  EXPECT_EQ(modules, 0u);
  // The raw probes read this process.
  EXPECT_GT(qor::measure::WorkingSetBytes(), 0);
  // Half leaves room for the two readings being taken at different moments.
  EXPECT_GE(qor::measure::PeakWorkingSetBytes(), qor::measure::WorkingSetBytes() / 2);
  qor::measure::ModuleFigures(modules, bytes);
  EXPECT_GE(modules, 2u);  // the test program and the C library at least
  QORRawCollPV list;
  QORPEVGetModuleList(list);
  ASSERT_EQ(static_cast<uint64_t>(list.Size()), modules);
  bool library = false;
  for (int i = 1; i <= list.Size(); ++i) {
    auto* r = static_cast<QORPEVModuleRecord*>(list[i]);
    if (r->_FileName == QORUnicodeString("libc.so.6")) library = r->_ImageBytes > 0;
    // The list holds plain pointers, so the records are deleted here, and the loop runs on after a
    // match to reach the rest.
    delete r;
  }
  EXPECT_TRUE(library);
}

TEST(MeasureOptions, IntegersSaturateInsteadOfOverflowing) {
  using qor::measure::ParseInteger;
  EXPECT_EQ(ParseInteger("42x"), 42);
  EXPECT_EQ(ParseInteger(" -7"), -7);
  // Text without digits and a null pointer both give 0, so a caller cannot tell them from a real
  // zero.
  EXPECT_EQ(ParseInteger("abc"), 0);
  EXPECT_EQ(ParseInteger("99999999999999999999999"), INT64_MAX);
  EXPECT_EQ(ParseInteger(nullptr), 0);
}

}  // namespace
