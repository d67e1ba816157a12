// The product's bits, pinned: a hash of every byte of C (the padding rows
// between m and ldc and guard words around the block included) for a table of
// shapes, leading dimensions, orientations, accumulate forms and forced slots,
// compared with one checked-in table at 1, 2, 4 and 8 pool threads, on both
// vendor sets of the kernels and on the portable road.
//
// The pool is sized once per process, so the table runs in child processes of
// this test program (the test starts itself with QOR_GEMM_GOLDEN_CHILD set).
// Slot 1 takes 256-bit vectors where the processor has them; the SSE2 kernels
// get runs of their own in kRoads.
//
// A golden is the bits of a result: a change that moves one changes what the
// product computes. Regenerate only for such a change, meant and stated:
//   export QOR_GEMM_GOLDEN_CHILD=0 OMP_NUM_THREADS=1
//   build/release/bin/qor_test_linalg --gtest_filter=GemmGolden.* |
//     sed -n 's/^GOLDEN //p' > tests/linalg/gemm/GemmGoldens.inc
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMatrixMult.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/solve/QORLinearSetup.h"

namespace {

struct Golden {
  const char* key;
  uint64_t hash;
};

const Golden kGoldens[] = {
#include "GemmGoldens.inc"
};

// Leading-dimension forms, over the stored row counts r of A, B and C:
// 'E' exactly r, 'L' r + 5, 'P' r padded to a multiple of 4, 'M' mixed
// (A exact, B padded, C larger); 'Z', 'Y', 'X' a leading dimension of 0 for
// A, B or C, which the entry refuses without writing.
struct Case {
  int m, n, k;
  int trans, acc;
  int slot;    // -1: the tables choose
  char ld;
  bool nanC;   // C's block holds NaN before an overwrite
};

std::string Key(const Case& c) {
  char s[96];
  std::snprintf(s, sizeof s, "%dx%dx%d t%d a%d s%d %c%s", c.m, c.n, c.k, c.trans, c.acc, c.slot, c.ld,
                c.nanC ? " nan" : "");
  return s;
}

struct Shape {
  int m, n, k;
};

std::vector<int> SlotsOf(int trans) {
  if (trans != 0) return {-1, 1, 4, 7, 8, 30};
  return {-1, 0, 1, 3, 4, 6};
}

std::vector<Case> Cases() {
  std::vector<Case> cs;
  // Register-block and panel remainders of every slot: rows, columns and depth
  // odd and even, depth below 8, 4 mod 4..3 mod 4, 12 pairs and more, a full
  // 128 and one past it, two row blocks.
  const Shape edges[] = {{1, 1, 1},    {1, 1, 13},    {2, 3, 2},     {3, 7, 8},     {5, 6, 23},   {7, 5, 31},
                         {8, 9, 30},   {13, 11, 29},  {16, 16, 128}, {17, 15, 129}, {33, 3, 7},   {1, 17, 64},
                         {31, 1, 100}, {34, 65, 255}, {255, 4, 130}, {257, 3, 33}};
  for (const Shape& s : edges)
    for (int trans : {0, 1})
      for (int acc : {0, 1})
        for (int slot : SlotsOf(trans))
          for (char ld : {'E', 'L', 'P'}) cs.push_back({s.m, s.n, s.k, trans, acc, slot, ld, false});
  // Overwriting a C full of NaN, with mixed leading dimensions.
  for (const Shape& s : {Shape{5, 6, 23}, Shape{17, 15, 129}, Shape{33, 3, 7}})
    for (int trans : {0, 1})
      for (int slot : SlotsOf(trans)) cs.push_back({s.m, s.n, s.k, trans, 0, slot, 'M', true});
  // Rows and columns at the block sizes and one either side of them, products
  // of several tiles below and above 256 x 1024, split by rows and by columns.
  const Shape blocks[] = {{300, 10, 200}, {255, 40, 127},   {256, 40, 128}, {257, 40, 129}, {12, 1023, 127},
                          {12, 1024, 128}, {12, 1025, 129}, {257, 1025, 9}, {20, 2049, 30}, {513, 32, 130},
                          {1000, 8, 257},  {8, 1000, 257},  {70, 1030, 40}, {40, 40, 1000}};
  // Slots 0 and 30 sum in plain order whatever the blocks: the shapes above pin them.
  for (const Shape& s : blocks)
    for (int trans : {0, 1}) {
      cs.push_back({s.m, s.n, s.k, trans, 0, -1, 'E', false});
      for (int slot : SlotsOf(trans))
        if (slot != 0 && slot != 30) cs.push_back({s.m, s.n, s.k, trans, 1, slot, 'L', false});
    }
  // Large products.
  cs.push_back({600, 1100, 40, 0, 0, -1, 'E', false});
  cs.push_back({1000, 1000, 129, 1, 1, -1, 'L', false});
  // The entry's other forms: any non-zero transA transposes, any non-zero acc
  // adds; an invalid forced slot leaves the choice to the tables.
  for (const Shape& s : {Shape{13, 11, 29}, Shape{300, 70, 140}}) {
    for (int trans : {2, -1})
      for (int acc : {3, -1}) cs.push_back({s.m, s.n, s.k, trans, acc, -1, 'L', false});
    for (int slot : {2, 64}) cs.push_back({s.m, s.n, s.k, 0, 1, slot, 'E', false});
  }
  // Refused: a leading dimension of 0, and empty shapes; C keeps every bit.
  for (int trans : {0, 1}) {
    for (char ld : {'Z', 'Y', 'X'}) cs.push_back({9, 7, 5, trans, 0, -1, ld, false});
    for (const Shape& s : {Shape{0, 7, 5}, Shape{9, 0, 5}, Shape{9, 7, 0}, Shape{-1, 7, 5}})
      cs.push_back({s.m, s.n, s.k, trans, 0, -1, 'E', false});
  }
  return cs;
}

uint64_t Fnv(const char* text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *text; ++text) h = (h ^ uint8_t(*text)) * 0x100000001b3ull;
  return h;
}

// Doubles of full 53-bit mantissas, both signs, magnitudes 1/8 to 32: every
// product and sum rounds, so another summation order shows in the bits.
struct Values {
  uint64_t state;
  explicit Values(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  double Draw() {
    const uint64_t u = Next();
    const double v = std::ldexp(1.0 + double(u >> 12) * 0x1p-52, int((u >> 1) & 7) - 2) * 0.5;
    return (u & 1) != 0 ? -v : v;
  }
};

constexpr int64_t kGuard = 8;

// An operand stored rows x cols with leading dimension ld, `offset` doubles
// past a 64-byte boundary, with guard words on both sides.
struct Buffer {
  struct Free {
    void operator()(double* p) const { std::free(p); }
  };
  std::unique_ptr<double[], Free> base;
  int64_t size = 0;
  double* data = nullptr;
  Buffer(int64_t ld, int64_t cols, int64_t offset) {
    size = kGuard + offset + ld * std::max<int64_t>(cols, 1) + kGuard;
    const size_t bytes = (size_t(size) * sizeof(double) + 63) & ~size_t(63);
    base.reset(static_cast<double*>(std::aligned_alloc(64, bytes)));
    data = base.get() + kGuard + offset;
  }
};

int64_t Padded4(int64_t r) { return (r + 3) & ~int64_t(3); }

// The product of one case; the hash of C's whole buffer, or 0 when a result
// is not finite (every input is).
uint64_t Product(const Case& c) {
  const bool t = c.trans != 0;
  const int64_t m = std::max(c.m, 1), n = std::max(c.n, 1), k = std::max(c.k, 1);
  const int64_t ra = t ? k : m, ca = t ? m : k;
  int64_t lda = ra, ldb = k, ldc = m;
  int64_t offA = 0, offB = 0, offC = 0;
  switch (c.ld) {
    case 'L': lda = ra + 5, ldb = k + 5, ldc = m + 5, offA = 1, offC = 1; break;
    case 'P': lda = Padded4(ra), ldb = Padded4(k), ldc = Padded4(m); break;
    case 'M': ldb = Padded4(k), ldc = m + 5, offB = 1, offC = 1; break;
    default: break;
  }
  Buffer A(lda, ca, offA), B(ldb, n, offB), C(ldc, n, offC);
  // The operands depend on the shape, orientation and layout only: every slot
  // and accumulate form of a case multiplies the same values.
  Case operands = c;
  operands.trans = t ? 1 : 0, operands.acc = 0, operands.slot = -1;
  Values values(Fnv(Key(operands).c_str()));
  const double nan = std::nan("");
  // Rows past the stored ones in A and B must never reach C.
  for (Buffer* x : {&A, &B}) std::fill(x->base.get(), x->base.get() + x->size, nan);
  for (int64_t j = 0; j < ca; ++j)
    for (int64_t i = 0; i < ra; ++i) A.data[i + j * lda] = values.Draw();
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i < k; ++i) B.data[i + j * ldb] = values.Draw();
  for (int64_t i = 0; i < C.size; ++i) C.base[size_t(i)] = values.Draw();
  if (c.nanC)
    for (int64_t j = 0; j < n; ++j)
      for (int64_t i = 0; i < m; ++i) C.data[i + j * ldc] = nan;
  int M = c.m, N = c.n, K = c.k, trans = c.trans, acc = c.acc;
  int LDA = c.ld == 'Z' ? 0 : int(lda), LDB = c.ld == 'Y' ? 0 : int(ldb), LDC = c.ld == 'X' ? 0 : int(ldc);
  if (c.slot != -1) QORMatrixFixAlgo(c.slot);
  QORMatrixMult(A.data, B.data, C.data, &M, &N, &K, &LDA, &LDB, &LDC, &trans, &acc);
  if (c.slot != -1) QORMatrixFixAlgo(-1);
  uint64_t h = 0xcbf29ce484222325ull;
  for (int64_t i = 0; i < C.size; ++i) {
    const double v = C.base[size_t(i)];
    if (!std::isfinite(v)) return 0;
    uint64_t w;
    std::memcpy(&w, &v, sizeof w);
    h = (h ^ w) * 0x100000001b3ull;
  }
  return h;
}

// One road of the product in a child process.
struct Road {
  const char* name;
  int threads;
  bool generalSet;  // engine made under a forced slot: the general vendor set
  bool portable;    // "ReplayPurify" set: the portable loops, whatever the slot
  bool sse2 = false;  // the wide-vector road turned off before the engine is made
};

const Road kRoads[] = {{"1 thread", 1, false, false},
                     {"2 threads", 2, false, false},
                     {"4 threads", 4, false, false},
                     {"8 threads", 8, false, false},
                     {"general set, 1 thread", 1, true, false},
                     {"general set, 4 threads", 4, true, false},
                     {"portable", 1, false, true},
                     {"SSE2 kernels, 1 thread", 1, false, false, true},
                     {"SSE2 kernels, 4 threads", 4, false, false, true}};

bool Refused(const Case& c) { return c.ld == 'Z' || c.ld == 'Y' || c.ld == 'X' || c.m < 1 || c.n < 1 || c.k < 1; }

// The golden a road must give for a case: its own, or on the portable road
// that of slot 0 or 30 on the same operands; empty when the table has none.
std::string ExpectedKey(const Road& run, const Case& c, const std::map<std::string, uint64_t>& table) {
  if (!run.portable || Refused(c)) return Key(c);
  Case p = c;
  p.trans = c.trans != 0 ? 1 : 0;
  p.acc = c.acc != 0 ? 1 : 0;
  p.slot = p.trans != 0 ? 30 : 0;
  const std::string key = Key(p);
  return table.count(key) != 0 ? key : std::string();
}

std::map<std::string, uint64_t> CaseKeys(const std::vector<Case>& cases) {
  std::map<std::string, uint64_t> keys;
  for (const Case& c : cases) keys[Key(c)] = 0;
  return keys;
}

// Child: the engine is made first (under a forced slot for the general set,
// whose packers then meet the other set's under forced slots), then the cases.
void ChildTable(const Road& run) {
  QORMathPoolThread::Get();
  qor::linalg::gemm::g_pairRoadOff = run.sse2;
  if (run.generalSet) QORMatrixFixAlgo(1);
  QORMatrixInitEngine();
  QORMatrixFixAlgo(-1);
  if (run.generalSet) QORMatrixFixAmd(1);
  std::printf("POOL %d VENDOR %d\n", int(QORMathPoolThread::_MaxThreads), QORLinearIsAmd);
  const std::vector<Case> cases = Cases();
  const auto keys = CaseKeys(cases);
  for (const Case& c : cases)
    if (!ExpectedKey(run, c, keys).empty())
      std::printf("GOLDEN {\"%s\", 0x%016llxull},\n", Key(c).c_str(), static_cast<unsigned long long>(Product(c)));
  std::fflush(stdout);
}

std::string SelfPath() {
  char path[4096];
  const ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
  return len > 0 ? std::string(path, size_t(len)) : qortest::BinDir() + "/qor_test_linalg";
}

}  // namespace

TEST(GemmGolden, ProductsKeepTheirBitsOnEveryRoadAndPoolSize) {
  if (const char* child = std::getenv("QOR_GEMM_GOLDEN_CHILD")) {
    const size_t run = size_t(std::atoi(child));
    ASSERT_LT(run, std::size(kRoads));
    return ChildTable(kRoads[run]);
  }
  std::map<std::string, uint64_t> golden;
  for (const Golden& g : kGoldens) golden[g.key] = g.hash;
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases) ASSERT_EQ(golden.count(Key(c)), 1u) << "no golden for " << Key(c);
  ASSERT_EQ(golden.size(), cases.size()) << "goldens of cases no longer in the table";
  QORMathPoolThread::Get();
  const int cores = int(QORMathPoolThread::_Cores);
  for (size_t index = 0; index < std::size(kRoads); ++index) {
    const Road& run = kRoads[index];
    qortest::HostOptions options;
    options.env["QOR_GEMM_GOLDEN_CHILD"] = std::to_string(index);
    options.env["OMP_NUM_THREADS"] = std::to_string(run.threads);
    if (run.portable) options.env["ReplayPurify"] = "1";
    const auto r = qortest::RunProgram(
        SelfPath(), {"qor_test_linalg", "--gtest_filter=GemmGolden.ProductsKeepTheirBitsOnEveryRoadAndPoolSize"},
        options);
    ASSERT_EQ(r.exitCode, 0) << run.name << "\n" << r.err;
    std::map<std::string, uint64_t> got;
    int pool = -1, vendor = -1;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      char key[96];
      unsigned long long hash;
      if (std::sscanf(line.c_str(), "POOL %d VENDOR %d", &pool, &vendor) == 2) continue;
      if (std::sscanf(line.c_str(), "GOLDEN {\"%95[^\"]\", 0x%llxull}", key, &hash) == 2) got[key] = hash;
    }
    // A pool smaller than asked would leave a thread count untried.
    if (!run.portable) {
      EXPECT_EQ(pool, std::min(run.threads, cores)) << run.name;
    }
    if (run.generalSet) {
      EXPECT_EQ(vendor, 0) << run.name;
    }
    int differ = 0, compared = 0;
    for (const Case& c : cases) {
      const std::string want = ExpectedKey(run, c, golden), key = Key(c);
      if (want.empty()) continue;
      ++compared;
      const auto it = got.find(key);
      if (it != got.end() && it->second == golden[want]) continue;
      if (++differ <= 20) ADD_FAILURE() << run.name << ": " << key << (it == got.end() ? " missing" : " differs");
    }
    EXPECT_EQ(differ, 0) << run.name << ": " << differ << " of " << compared << " products differ";
  }
}
