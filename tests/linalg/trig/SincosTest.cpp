// Every sine-cosine form gives the same bits: the scalar forms, the SSE2 and
// SSE4.1 array forms and the AVX form (run for real wherever the processor has
// it, although the layer never picks it on AMD), checked against the stated
// values, against each other and against libm within the method's accuracy.
#include <cpuid.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "QORMathematics/QORMathSincos.h"
#include "linalg/trig/QORSincosForms.h"

namespace {

using Array = void (*)(const double*, double*, double*, int);

void Avx(const double* x, double* c, double* s, int n) { QORSincosAvx(x, c, s, n, QORSincosInit()); }

std::vector<std::pair<const char*, Array>> ArrayForms() {
  std::vector<std::pair<const char*, Array>> forms = {{"sse2", &QORSincosSSE2}};
  if (__builtin_cpu_supports("sse4.1")) forms.push_back({"sse4.1", &qor::linalg::SincosSSE41});
  if (__builtin_cpu_supports("avx")) forms.push_back({"avx", &Avx});
  return forms;
}

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// Same bits, or both NaN.
bool Same(double a, double b) { return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b)); }

std::vector<double> Arguments() {
  std::vector<double> x = {0.0, -0.0, 1.0, -1.0, 10.0, -10.0, M_PI / 4, M_PI / 2, M_PI, 1e-300, -4.9e-324,
                           8.4e8, 8.44e8, -8.44e8, 1e15, 1e300, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::nan(""), -std::nan("")};
  std::mt19937_64 rng(21);
  for (int e = -20; e <= 31; ++e) {
    std::uniform_real_distribution<double> u(-std::ldexp(1.0, e), std::ldexp(1.0, e));
    for (int i = 0; i < 40; ++i) x.push_back(u(rng));
  }
  for (int k = -40; k <= 40; ++k) x.push_back(k * M_PI / 8), x.push_back(std::nextafter(k * M_PI / 8, 1e9));
  return x;
}

TEST(Sincos, StatedValues) {
  struct Case {
    double x;
    uint64_t cosine, sine;
  } cases[] = {{1.0, 0x3FE14A280FB5068C, 0x3FEAED548F090CEE},
               {10.0, 0xBFEAD9AC890C6B23, 0xBFE1689EF5F34F4F},
               {-10.0, 0xBFEAD9AC890C6B23, 0x3FE1689EF5F34F4F},
               {0.0, 0x3FF0000000000000, 0x0000000000000000},
               {-0.0, 0x3FF0000000000000, 0x8000000000000000}};
  for (const Case& k : cases) {
    double c, s;
    QORSincos40(k.x, &c, &s);
    EXPECT_EQ(Bits(c), k.cosine) << k.x;
    EXPECT_EQ(Bits(s), k.sine) << k.x;
    QORSincosC(k.x, &c, &s);
    EXPECT_EQ(Bits(c), k.cosine) << k.x;
    EXPECT_EQ(Bits(s), k.sine) << k.x;
  }
  double c, s;
  EXPECT_EQ(QORSincosC(1.0, &c, &s), 3);    // t = 2
  EXPECT_EQ(QORSincosC(10.0, &c, &s), 10);  // t = 25
  QORSincos40(M_PI / 4, &c, &s);
  EXPECT_NEAR(c, M_SQRT1_2, 1e-16);
  EXPECT_NEAR(s, M_SQRT1_2, 1e-16);
}

// One table of arguments through every form: equal bits everywhere, NaN for
// infinities (the method alone would give -inf), -x gives (cos x, -sin x).
TEST(Sincos, EveryFormGivesTheSameBits) {
  const std::vector<double> x = Arguments();
  const int n = int(x.size());
  std::vector<double> c0(x.size()), s0(x.size());
  for (int i = 0; i < n; ++i) {
    QORSincosC(x[i], &c0[size_t(i)], &s0[size_t(i)]);
    double c, s;
    QORSincos40(x[i], &c, &s);
    ASSERT_TRUE(Same(c, c0[size_t(i)]) && Same(s, s0[size_t(i)])) << x[i];
    if (!std::isfinite(x[i])) {
      EXPECT_TRUE(std::isnan(c) && std::isnan(s)) << x[i];
    }
    if (x[i] != 0.0 && !std::isnan(x[i])) {
      double cn, sn;
      QORSincosC(-x[i], &cn, &sn);
      EXPECT_TRUE(Same(cn, c) && Same(sn, -s)) << x[i];
    }
  }
  for (auto [name, form] : ArrayForms()) {
    std::vector<double> c(x.size()), s(x.size());
    form(x.data(), c.data(), s.data(), n);
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(Same(c[size_t(i)], c0[size_t(i)]) && Same(s[size_t(i)], s0[size_t(i)])) << name << " " << x[i];
  }
}

TEST(Sincos, CloseToTheLibraryWhileTheReductionHolds) {
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> u(-100, 100);
  for (int i = 0; i < 20000; ++i) {
    const double x = u(rng);
    double c, s;
    QORSincos40(x, &c, &s);
    const double bound = 2e-15 + 2e-16 * std::fabs(x);  // j times the rounded pi/8, rounded
    EXPECT_NEAR(c, std::cos(x), bound) << x;
    EXPECT_NEAR(s, std::sin(x), bound) << x;
  }
}

// Counts around the groups and steps, every offset of x and of the results:
// each value equals the scalar form's, nothing around the arrays is touched,
// and a result array may be x itself.
TEST(Sincos, ArrayFormsCoverExactlyTheirCounts) {
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(-50, 50);
  for (auto [name, form] : ArrayForms())
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 100})
      for (int ox = 0; ox < 4; ++ox)
        for (int oc : {0, 1, 3}) {
          if (std::string(name) == "avx" && count < 4) continue;
          alignas(32) double xs[160], cs[160], ss[160];
          for (double& v : xs) v = u(rng);
          for (int i = 0; i < 160; ++i) cs[i] = 5.0, ss[i] = 6.0;
          double* c = cs + 8 + oc;
          double* s = ss + 8 + ((oc + 2) & 3);
          const double* x = xs + 8 + ox;
          form(x, c, s, count);
          for (int i = 0; i < 160; ++i) {
            const bool inC = cs + i >= c && cs + i < c + count, inS = ss + i >= s && ss + i < s + count;
            if (!inC) {
              ASSERT_EQ(cs[i], 5.0) << name << " count " << count;
            }
            if (!inS) {
              ASSERT_EQ(ss[i], 6.0) << name << " count " << count;
            }
          }
          for (int i = 0; i < count; ++i) {
            double cr, sr;
            QORSincosC(x[i], &cr, &sr);
            ASSERT_TRUE(Same(c[i], cr) && Same(s[i], sr)) << name << " count " << count << " ox " << ox;
          }
          // In place: the cosines over the arguments.
          std::vector<double> in(x, x + count), sines(static_cast<size_t>(count));
          form(in.data(), in.data(), sines.data(), count);
          for (int i = 0; i < count; ++i) ASSERT_TRUE(Same(in[size_t(i)], c[i])) << name;
        }
}

// Arguments ending at an inaccessible page: the masked tail reads nothing past
// the array.
TEST(Sincos, ArrayFormsReadNothingPastTheArguments) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  char* base = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  mprotect(base + page, page, PROT_NONE);
  for (auto [name, form] : ArrayForms())
    for (int count : {4, 5, 6, 7, 17, 18, 33, 35}) {
      double* x = reinterpret_cast<double*>(base + page) - count;
      for (int i = 0; i < count; ++i) x[i] = i * 0.25;
      std::vector<double> c(static_cast<size_t>(count)), s(static_cast<size_t>(count));
      form(x, c.data(), s.data(), count);
      double cr, sr;
      QORSincosC(x[count - 1], &cr, &sr);
      EXPECT_TRUE(Same(c.back(), cr) && Same(s.back(), sr)) << name;
    }
  munmap(base, 2 * page);
}

TEST(Sincos, ArrayDispatchAndEmptyCounts) {
  QORSincosInit();
  EXPECT_EQ(QORSincosInit(), QORSincosInit());
  // AVX only on a processor that is not AMD and whose system saves the AVX state.
  unsigned a = 0, b = 0, c = 0, d = 0;
  __get_cpuid(0, &a, &b, &c, &d);
  const bool amd = c == 0x444D4163u;
  EXPECT_EQ(QORSincosUseAvx, !amd && __builtin_cpu_supports("avx") ? 6 : 0);
  const int saved[2] = {QORSincosUseAvx, QORSincosHasSSE41};
  const double x[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int useAvx : {0, 6})
    for (int sse41 : {0, 0x80000}) {
      if (useAvx && !__builtin_cpu_supports("avx")) continue;
      if (sse41 && !__builtin_cpu_supports("sse4.1")) continue;
      QORSincosUseAvx = useAvx, QORSincosHasSSE41 = sse41;
      for (int count = 0; count <= 9; ++count) {
        double c[10], s[10];
        for (int i = 0; i < 10; ++i) c[i] = s[i] = -7.0;
        QORSincosArray(x, c, s, count);
        for (int i = 0; i < 10; ++i) {
          double cr = -7.0, sr = -7.0;
          if (i < count) QORSincosC(x[i], &cr, &sr);
          EXPECT_TRUE(Same(c[i], cr) && Same(s[i], sr)) << "count " << count;
        }
      }
    }
  QORSincosUseAvx = saved[0], QORSincosHasSSE41 = saved[1];
}

}  // namespace
