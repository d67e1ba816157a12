/*
 * Checks the processor probes, the bit, deadline and atomic primitives, and the switch that
 * unmasks floating-point exceptions, on the machine that runs the tests. The flag tests compare
 * the library's globals with two outside sources, the kernel's /proc/cpuinfo and raw CPUID and
 * XGETBV answers. Probes and switch both write process-wide state, so those tests save it first
 * and put it back afterwards, by hand or through a fixture. A real trap ends the process, so it is
 * provoked in a death test.
 */
#include <cpuid.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "QORMathematics/QORMathProcessor.h"
#include "QORMathematics/QORMathSincos.h"
#include "linalg/cpu/QORFloatMode.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/trig/QORSincosForms.h"

namespace {

struct CpuInfo {
  std::string vendor;
  std::set<std::string> flags;
};

// Keeps the first vendor_id and the first flags line; entries of further processors are skipped.
// The key ends at the first blank or tab because the kernel pads keys before the colon:
// "flags\t\t: fpu vme" gives the key "flags" and the words fpu and vme. If the file cannot be
// opened, both members stay empty.
CpuInfo ReadCpuInfo() {
  CpuInfo info;
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_first_of(" \t"));
    std::string value = line.substr(colon + 1);
    if (key == "vendor_id" && info.vendor.empty()) {
      std::istringstream(value) >> info.vendor;
    } else if (key == "flags" && info.flags.empty()) {
      std::istringstream words(value);
      for (std::string w; words >> w;) info.flags.insert(w);
    }
  }
  return info;
}

TEST(ProcessorFlags, AgreeWithProcCpuinfo) {
  // Probing directly also sets the AVX flag on AMD processors, which the dense
  // layer never does: put the flags back for the tests that follow.
  const int32_t saved[3] = {QORIsSSE3, QORIsFMA, QORIsAVX};
  const CpuInfo info = ReadCpuInfo();
  // Stops before any probe has run, so leaving here needs no restore of the flags.
  ASSERT_FALSE(info.vendor.empty());
  EXPECT_EQ(QORInitIsAmd(), info.vendor == "AuthenticAMD" ? 1 : 0);
  EXPECT_EQ(QORIsAmd, QORInitIsAmd());  // probing again gives the same value

  const int sse3 = QORInitIsSSE3();
  // Linux lists SSE3 under the name pni.
  EXPECT_EQ(sse3, info.flags.count("pni") ? 1 : 0);
  EXPECT_EQ(QORIsSSE3, sse3);
  // The globals hold masked register bits rather than 0 or 1: 4096 is bit 12 of ECX from CPUID
  // leaf 1, and the 6 below is XCR0 bits 1 and 2, the SSE and AVX register state.
  EXPECT_EQ(QORIsFMA, info.flags.count("fma") ? 4096 : 0);
  // The kernel lists avx only when it enables the extended state.
  EXPECT_EQ(QORIsAVX, info.flags.count("avx") ? 6 : 0);
  QORIsSSE3 = saved[0], QORIsFMA = saved[1], QORIsAVX = saved[2];
}

// The dense layer's road answers, worked out here from the processor's own
// CPUID and XGETBV answers with each road's rule.
struct DirectProbe {
  unsigned ecx1 = 0, ebx7 = 0;
  bool amd = false;
  uint64_t xcr0 = 0;
  DirectProbe() {
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    // ECX of leaf 0 carries the last four vendor letters, lowest byte first: 63 41 4D 44 reads
    // "cAMD".
    amd = c == 0x444D4163u;
    __cpuid(1, a, b, ecx1, d);
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) ebx7 = b;
    // XGETBV faults unless the system has enabled it, which bit 27 reports. Without it xcr0 stays
    // 0 and each AVX rule below comes out false.
    if (ecx1 & (1u << 27)) {
      uint32_t lo, hi;
      __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
      xcr0 = (uint64_t(hi) << 32) | lo;
    }
  }
};

TEST(ProcessorFlags, RoadsGiveWhatTheirOwnProbesGave) {
  const int32_t saved[3] = {QORIsSSE3, QORIsFMA, QORIsAVX};
  const DirectProbe p;
  constexpr unsigned kXsaveOsxsaveAvx = (1u << 26) | (1u << 27) | (1u << 28);
  const int avx = (p.ecx1 & kXsaveOsxsaveAvx) == kXsaveOsxsaveAvx && (p.xcr0 & 6u) == 6u ? 6 : 0;
  EXPECT_EQ(QORInitIsAmd(), p.amd ? 1 : 0);
  QORInitIsSSE3();
  EXPECT_EQ(QORIsAVX, avx);  // on every vendor
  EXPECT_EQ(QORIsFMA, int32_t(p.ecx1 & 0x1000u));
  EXPECT_EQ(QORMathAvx(), p.amd ? 0 : avx);
  EXPECT_EQ(QORSincosHasSSE41, int(p.ecx1 & 0x80000u));

  constexpr unsigned kOsxsaveAvx = (1u << 27) | (1u << 28);
  // This rule does not ask for bit 26, unlike the one above, so the two are worked out separately.
  const bool avx256 = (p.ecx1 & kOsxsaveAvx) == kOsxsaveAvx && (p.xcr0 & 6u) == 6u;
  EXPECT_EQ(qor::linalg::HasAvx256(), avx256);
  // 0xE6 is XCR0 bits 1, 2, 5, 6 and 7: the AVX state plus the mask registers and the wider vector
  // state that AVX-512 needs saved.
  EXPECT_EQ(qor::linalg::HasAvx512(), avx256 && (p.ebx7 & (1u << 16)) && (p.xcr0 & 0xE6u) == 0xE6u);
  QORIsSSE3 = saved[0], QORIsFMA = saved[1], QORIsAVX = saved[2];
}

TEST(ProcessorFlags, SpeedIsTicksPerMillisecondFraction) {
  // Ticks in 1/1024 s: between 100 MHz and 10 GHz.
  const uint64_t ticks = QORCpuSpeed();
  // Integer division makes the bounds 97656 and 9765625; a 3 GHz counter would give about 2929687.
  EXPECT_GT(ticks, 100000000u / 1024);
  EXPECT_LT(ticks, 10000000000u / 1024);
}

TEST(BitPrimitives, LogarithmsAtTheirEdges) {
  constexpr uint64_t kMask = 0xFFFFFFFF00000000ull;
  const std::pair<uint64_t, int64_t> floors[] = {
      {0, 0}, {1, 0}, {2, 1}, {255, 7}, {256, 8}, {65535, 15}, {65536, 16},
      {0xFFFFFFFFull, 31}, {1ull << 32, 32}, {(1ull << 47) + 5, 47}, {~0ull, 63}};
  for (auto [x, want] : floors) EXPECT_EQ(QORLeading1Bit64(x, kMask), want) << x;
  // Starts at 1 because __builtin_clzll is undefined for 0; the table above pins that input to 0.
  for (uint64_t x = 1; x < 5000; ++x) ASSERT_EQ(QORLeading1Bit64(x, kMask), 63 - __builtin_clzll(x));

  // 5 needs 3 because 4 < 5 <= 8. Zero gives 32, the same answer as 0x80000001, whose next power
  // is 2^32.
  const std::pair<uint32_t, uint32_t> ceils[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {0, 32},
                                                 {0x80000000u, 31}, {0x80000001u, 32}};
  for (auto [x, want] : ceils) EXPECT_EQ(QORCeilLog2(x), want) << x;
}

TEST(DeadlineCounters, FirstArrivalAndLastLeaveAfterTheDeadline) {
  int64_t counter = 0;
  const int64_t past = int64_t(QORReadTimeStamp()) - 1000;
  // 2^40 ticks are about six minutes at 3 GHz, so this deadline cannot pass while the test runs
  // normally.
  const int64_t future = int64_t(QORReadTimeStamp()) + (int64_t(1) << 40);

  EXPECT_EQ(QORTestDateAndInc(&counter, 0, past), 1);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(QORTestDateAndInc(&counter, 0, past), 0);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(QORTestDateAndDec(&counter, 0, past), 0);
  EXPECT_EQ(QORTestDateAndDec(&counter, 0, past), 1);
  EXPECT_EQ(counter, 0);
  // A leave with nobody counted is reported as -1 and must not push the counter below zero.
  EXPECT_EQ(QORTestDateAndDec(&counter, 0, past), -1);
  EXPECT_EQ(counter, 0);

  // Before the deadline the counter still moves, but neither the first arrival nor the last leave
  // is announced.
  EXPECT_EQ(QORTestDateAndInc(&counter, 0, future), 0);
  EXPECT_EQ(QORTestDateAndDec(&counter, 0, future), 0);
  EXPECT_EQ(counter, 0);
  // A deadline of the other sign counts as passed.
  EXPECT_EQ(QORTestDateAndInc(&counter, 0, INT64_MIN + 5), 1);
}

TEST(AtomicPrimitives, BitsAndDeadlines) {
  alignas(64) uint64_t word = 0;
  QORAtomicSetBit(&word, 0);
  QORAtomicSetBit(&word, 63);
  EXPECT_EQ(word, 0x8000000000000001ull);
  QORAtomicClearBit(&word, 0);
  EXPECT_EQ(word, 0x8000000000000000ull);

  alignas(64) int64_t deadline = 7;
  const int64_t before = int64_t(QORReadTimeStamp());
  EXPECT_EQ(QORArmDeadline(&deadline, 1000), 7);
  // A lower bound only, since the time stamp advances between the two reads: 1000 units must add
  // at least 128000 ticks.
  EXPECT_GE(deadline, before + 128 * 1000);
  QORAtomicAdd(&deadline, 1);
  QORAtomicExchange(&deadline, 42);
  EXPECT_EQ(deadline, 42);
  QORFlushLine(&deadline);
  EXPECT_EQ(deadline, 42);
}

TEST(FloatMode, PrefetchDistanceFollowsTheSecondLevelCache) {
  EXPECT_EQ(qor::linalg::PrefetchDistanceForL2(4096), 832);
  EXPECT_EQ(qor::linalg::PrefetchDistanceForL2(8192), 832);
  EXPECT_EQ(qor::linalg::PrefetchDistanceForL2(2048), 512);
  EXPECT_EQ(qor::linalg::PrefetchDistanceForL2(4095), 512);
}

// Each case starts with the switch off and gives back the switch and the
// thread's MXCSR as it found them: the dense layer's set-up, run by earlier
// tests of this process, leaves its guarded level open.
class FloatModeSwitch : public ::testing::Test {
 protected:
  // Zeroing guard and count makes a case's first open the outermost one, whatever earlier tests
  // left behind.
  void SetUp() override {
    savedGuard_ = QORIsAntiRadar;
    savedMxcsr_ = QORSauveException;
    savedCount_ = QORSauveExCnt;
    QORIsAntiRadar = 0;
    QORSauveExCnt = 0;
    before_ = _mm_getcsr();
  }
  // Compares before writing, so a case that leaks a changed MXCSR fails, yet later tests still get
  // the old value.
  void TearDown() override {
    EXPECT_EQ(_mm_getcsr(), before_);
    _mm_setcsr(before_);
    QORIsAntiRadar = savedGuard_;
    QORSauveException = savedMxcsr_;
    QORSauveExCnt = savedCount_;
  }
  uint32_t before_ = 0;
  int32_t savedGuard_ = 0, savedCount_ = 0;
  uint32_t savedMxcsr_ = 0;
};

TEST_F(FloatModeSwitch, SetUpTakesThePrefetchDistanceOfTheSecondLevelCache) {
  unsigned a, b, c = 0, d;
  // ECX bits 16 to 31 of this leaf give the cache size in KB: 0x08006040 gives 2048, for which 512
  // is expected.
  const unsigned l2Kb = __get_cpuid(0x80000006u, &a, &b, &c, &d) ? c >> 16 : 0;
  qor::linalg::RadarOn(false);
  qor::linalg::RadarOff();
  EXPECT_EQ(QORPrefetchDistance, qor::linalg::PrefetchDistanceForL2(l2Kb));
}

TEST_F(FloatModeSwitch, NestsAndRestoresOnTheLastClose) {
  AntiRadar();
  // The mask clears bits 7 and 9, which unmasks invalid operation and division by zero: the usual
  // 0x1F80 becomes 0x1D00.
  EXPECT_EQ(_mm_getcsr(), before_ & 0xFD7Fu);
  EXPECT_EQ(QORSauveException, before_);
  AntiRadar();
  EXPECT_EQ(QORSauveExCnt, 2);
  StdRadar();
  EXPECT_EQ(_mm_getcsr(), before_ & 0xFD7Fu);
  StdRadar();
  EXPECT_EQ(QORSauveExCnt, 0);
  EXPECT_EQ(_mm_getcsr(), before_);
  EXPECT_TRUE(QORPrefetchDistance == 512 || QORPrefetchDistance == 832);
}

// Nothing was saved for this close, so loading the saved MXCSR here would install a stale value.
TEST_F(FloatModeSwitch, UnbalancedCloseOnlyCounts) {
  StdRadar();
  EXPECT_EQ(QORSauveExCnt, -1);
  EXPECT_EQ(_mm_getcsr(), before_);
  AntiRadar();  // back to 0 without saving or unmasking
  EXPECT_EQ(QORSauveExCnt, 0);
  EXPECT_EQ(_mm_getcsr(), before_);
}

// The guard is a flag, not a depth: the second open is absorbed, and one close ends both.
TEST_F(FloatModeSwitch, GuardedFormKeepsOneLevel) {
  QORAntiRadar();
  QORAntiRadar();
  EXPECT_EQ(QORIsAntiRadar, 1);
  EXPECT_EQ(QORSauveExCnt, 1);
  QORStdRadar();
  EXPECT_EQ(QORIsAntiRadar, 0);
  EXPECT_EQ(QORSauveExCnt, 0);
  EXPECT_EQ(_mm_getcsr(), before_);
  QORStdRadar();  // nothing left to close
  EXPECT_EQ(QORSauveExCnt, 0);
}

TEST_F(FloatModeSwitch, SetUpFormKeepsTheBookkeepingButNotTheMasks) {
  qor::linalg::GuardedRadarOn(false);
  EXPECT_EQ(QORIsAntiRadar, 1);
  EXPECT_EQ(QORSauveExCnt, 1);
  EXPECT_EQ(_mm_getcsr(), before_);
  _mm_setcsr(before_ | 0x6000);  // the caller changes its rounding meanwhile
  qor::linalg::GuardedRadarOff();
  EXPECT_EQ(_mm_getcsr(), before_ | 0x6000);  // and keeps it
  // Needed because TearDown compares MXCSR with before_.
  _mm_setcsr(before_);
}

// The volatile operands and result force a real division at run time; otherwise it could be folded
// or dropped and never trap.
double Divide(double a, double b) {
  volatile double x = a, y = b;
  volatile double q = x / y;
  return q;
}

TEST(FloatModeDeathTest, DivisionByZeroTrapsOnlyInTheSwitchedThread) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer takes SIGFPE over";
#endif
  // This style runs the test program again for the child instead of continuing from a fork of a
  // process that may hold threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        double other = 0;
        std::thread before([&] {});  // threads inherit MXCSR on Linux: start one first
        before.join();
        std::thread t;
        volatile bool go = false;
        t = std::thread([&] {
          // Holds the division back until the main thread has opened the switch, so the result
          // shows that the switch does not reach this thread.
          while (!go) {
          }
          // With exceptions still masked here, the quotient is infinity. Any other value makes the
          // child exit with 3, which does not count as death by SIGFPE.
          other = Divide(1.0, 0.0);
        });
        AntiRadar();
        go = true;
        t.join();
        if (other != __builtin_inf()) _exit(3);
        Divide(1.0, 0.0);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGFPE), "");
}

}  // namespace
