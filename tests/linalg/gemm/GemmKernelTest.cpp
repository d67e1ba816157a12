// The block kernels of slots 3, 4 and 6 against scalar models of their
// operation order, the packing layouts, and the slot objects' keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "GemmTestSupport.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORMatrixKernels.h"
#include "linalg/kernels/QORMatrixPairPanel.h"

using namespace gemmtest;

namespace {

// Owns the scratch memory that a test's thread blocks point into. The destructor frees it, so pass
// it by reference; a copy would free the same pointer twice. aligned_alloc wants a size that is a
// multiple of the alignment, and 300 * 1024 is 75 * 4096.
struct Areas {
  double* a0;
  Areas() : a0(static_cast<double*>(std::aligned_alloc(4096, 300 * 1024))) {}
  ~Areas() { std::free(a0); }
};

// Value-initialises the block, so fields not set here stay zero, then fills in the accumulate
// word, the first area and the two packers for this orientation. The block only borrows areas.a0,
// so areas must outlive it.
QORMatrixThreadBlock MakeBlock(Areas& areas, int trans, int64_t acc) {
  QORMatrixThreadBlock b{};
  b.accumulate = acc;
  b.area[0] = areas.a0;
  qor::linalg::gemm::PackersFor(trans, 0, &b.pack1, &b.pack2);
  return b;
}

// Slots 3 and 6: C + sum over l in increasing order, one product at a time.
TEST(GemmKernels, Slots3And6KeepThePlainOrderBitForBit) {
  Areas areas;
  // The row counts fall on both sides of 16 and 256, and the depths include odd ones, so full
  // groups and leftovers are both run.
  for (int64_t mb : {1, 2, 3, 15, 16, 17, 255, 256})
    for (int64_t kb : {1, 2, 3, 4, 7, 128})
      for (int64_t cOff : {0, 1})
        for (int64_t aPad : {0, 1}) {
          const int64_t nb = 3;
          // The XOR makes A's offset equal C's for even mb and differ from it for odd mb: mb 3
          // with cOff 1 gives A offset 0. Both relative placements of A and C are therefore run.
          Operand A(mb, kb, aPad, cOff ^ (mb & 1), uint32_t(mb * 131 + kb)), B(kb, nb, 1, 1, 7);
          Operand C0(mb, nb, 1 + cOff, cOff, 9);
          Operand model = C0;
          // With i innermost, each element still receives its products in increasing p, one
          // rounding per addition. Floating-point addition is not associative, so another order
          // could change the last bits.
          for (int64_t j = 0; j < nb; ++j)
            for (int64_t p = 0; p < kb; ++p)
              for (int64_t i = 0; i < mb; ++i) model.at(i, j) = model.at(i, j) + A.at(i, p) * B.at(p, j);
          // Each kernel gets its own copy of C0 and a new block, so nothing the first one writes
          // there reaches the second.
          for (auto kernel : {&QORMatrixKernel3, &QORMatrixKernel6}) {
            Operand C = C0;
            QORMatrixThreadBlock blk = MakeBlock(areas, 0, 1);
            kernel(A.data, B.data, C.data, mb, nb, kb, A.ld, B.ld, C.ld, &blk);
            EXPECT_TRUE(SameBits(C, model)) << (kernel == &QORMatrixKernel3 ? 3 : 6) << " mb " << mb << " kb " << kb
                                            << " c+" << cOff << " lda+" << aPad;
          }
          // Slot 6 ignores the accumulate state.
          Operand C = C0;
          QORMatrixThreadBlock blk = MakeBlock(areas, 0, 0);
          QORMatrixKernel6(A.data, B.data, C.data, mb, nb, kb, A.ld, B.ld, C.ld, &blk);
          EXPECT_TRUE(SameBits(C, model));
        }
}

// The model is copied from C before C is filled with NaN, so whatever the operands hold outside
// the 9 by 2 elements starts out the same in both.
TEST(GemmKernels, Slot3OverwriteFormDoesNotReadC) {
  Areas areas;
  for (int64_t kb : {1, 2, 3, 6}) {
    Operand A(9, kb, 0, 1, 3), B(kb, 2, 0, 0, 4), C(9, 2, 1, 0, 5);
    Operand model = C;
    for (int64_t j = 0; j < 2; ++j)
      for (int64_t i = 0; i < 9; ++i) {
        // A NaN survives any addition, so a kernel that added the old C into its sum would show it
        // in the result.
        C.at(i, j) = std::numeric_limits<double>::quiet_NaN();
        // The sum starts from the products themselves, not from 0.0. That matters for signed
        // zeros: 0.0 + -0.0 is +0.0, while a lone -0.0 product stays -0.0. For kb 3 the order is
        // (p0 + p1) + p2.
        double s = kb == 1 ? A.at(i, 0) * B.at(0, j) : A.at(i, 0) * B.at(0, j) + A.at(i, 1) * B.at(1, j);
        for (int64_t l = 2; l < kb; ++l) s = s + A.at(i, l) * B.at(l, j);
        model.at(i, j) = s;
      }
    QORMatrixThreadBlock blk = MakeBlock(areas, 0, 0);
    QORMatrixKernel3(A.data, B.data, C.data, 9, 2, kb, A.ld, B.ld, C.ld, &blk);
    EXPECT_TRUE(SameBits(C, model)) << kb;
  }
}

// Slot 8's overwrite form (word 0 clear) is its add form into a zeroed C: it
// never reads C, and a lone -0.0 product still gives +0.0.
TEST(GemmKernels, Slot8OverwriteFormIsTheAddIntoZero) {
  Areas areas;
  for (int64_t mb : {1, 2, 7})
    for (int64_t kb : {1, 3, 4, 6, 8, 9, 23}) {
      // A is stored as kb by mb because slot 8 is run here on the transposed form: column i of A
      // holds row i of op(A).
      Operand A(kb, mb, 1, 0, uint32_t(mb * 17 + kb)), B(kb, 3, 0, 1, 4);
      // With kb 1 the whole sum for row 0 is this one product, which is -0.0 wherever B(0, j) is
      // positive. Only a sum started from +0.0 turns it into +0.0.
      A.at(0, 0) = -0.0;
      Operand zero(mb, 3, 1, 0, 5);
      Operand C = zero;
      for (int64_t j = 0; j < 3; ++j)
        for (int64_t i = 0; i < mb; ++i) zero.at(i, j) = 0.0, C.at(i, j) = std::numeric_limits<double>::quiet_NaN();
      // The blocks differ only in the accumulate word. They can share one scratch area because the
      // two calls run one after the other.
      QORMatrixThreadBlock add = MakeBlock(areas, 1, 1), set = MakeBlock(areas, 1, 0);
      QORMatrixKernel8(A.data, B.data, zero.data, mb, 3, kb, A.ld, B.ld, zero.ld, &add);
      QORMatrixKernel8(A.data, B.data, C.data, mb, 3, kb, A.ld, B.ld, C.ld, &set);
      EXPECT_TRUE(SameBits(C, zero)) << "mb " << mb << " kb " << kb;
    }
}

// Slot 4's model: rows in groups of 4, 2, 1. A four-row group sums pairs in
// one accumulator; narrower groups send odd-numbered pairs to a second one.
double Slot4Model(const Operand& A, bool trans, const Operand& B, double c0, bool acc, int64_t i, int64_t j,
                  int64_t mb, int64_t kb) {
  // Rows below the largest multiple of 4 belong to four-row groups. For mb 7 these are rows 0 to
  // 3, and rows 4 to 6 go through the narrower groups.
  const bool quad = i < (mb & ~int64_t(3));
  // The l and h sums are the two lanes of an accumulator, for even and odd depth indices. The old
  // C value enters the low lane before any product, so it takes part in the first rounding.
  double xl = acc ? c0 : 0.0, xh = 0.0, yl = 0.0, yh = 0.0;
  for (int64_t t = 0; t < kb / 2; ++t) {
    const double pl = OpA(A, trans, i, 2 * t) * B.at(2 * t, j), ph = OpA(A, trans, i, 2 * t + 1) * B.at(2 * t + 1, j);
    if (quad || t % 2 == 0)
      xl = xl + pl, xh = xh + ph;
    else
      yl = yl + pl, yh = yh + ph;
  }
  // The unpaired last product goes to the first accumulator's low lane, whichever accumulator is
  // next in turn. In a narrow row with kb 5 and products p0 to p4, xl is (c0 + p0) + p4, xh holds
  // p1, yl p2 and yh p3.
  if (kb & 1) xl = xl + OpA(A, trans, i, kb - 1) * B.at(kb - 1, j);
  // Narrow rows fold the two accumulators lane by lane first and add the lanes last; the other
  // grouping could round differently.
  return quad ? xl + xh : (xl + yl) + (xh + yh);
}

// The row counts reach each group width (7 is 4 + 2 + 1), and the depths reach odd and even pair
// counts with and without a last single product.
TEST(GemmKernels, Slot4FollowsItsLaneAndGroupOrder) {
  Areas areas;
  for (int trans : {0, 1})
    for (int64_t mb : {1, 2, 3, 4, 5, 7, 8, 13, 256})
      for (int64_t kb : {1, 2, 3, 4, 5, 8, 12, 13, 25, 127, 128})
        for (int64_t bPad : {0, 1})
          for (bool acc : {true, false}) {
            const int64_t nb = 3;
            Operand A = MakeA(mb, kb, trans, 1, 0, uint32_t(mb + 7 * kb)), B(kb, nb, bPad, 1, 17);
            Operand C0(mb, nb, 2, 1, 19);
            Operand C = C0, model = C0;
            for (int64_t j = 0; j < nb; ++j)
              for (int64_t i = 0; i < mb; ++i) model.at(i, j) = Slot4Model(A, trans, B, C0.at(i, j), acc, i, j, mb, kb);
            // The word says accumulate even when the clearing kernel runs, so the choice of
            // function alone must decide whether C is added.
            QORMatrixThreadBlock blk = MakeBlock(areas, trans, 1);  // word 0 is not read
            (acc ? QORMatrixKernel4 : QORMatrixKernel4Clear)(A.data, B.data, C.data, mb, nb, kb, A.ld, B.ld, C.ld,
                                                             &blk);
            EXPECT_TRUE(SameBits(C, model)) << "trans " << trans << " mb " << mb << " kb " << kb << " acc " << acc;
          }
}

// Panel layouts of the packing routines.
std::vector<double> Pack(QORMatrixPackFunction f, const Operand& src, int64_t p, int64_t q) {
  // An odd q is padded to whole pairs, so a packed operand takes p * qe doubles: 3 by 3 takes 12.
  const int64_t qe = q + (q & 1);
  double* dst = static_cast<double*>(std::aligned_alloc(16, size_t(((p * qe + 8) * 8 + 15) / 16 * 16)));
  // The 8 extra doubles are a guard zone. No expected value is -99.0, so both an overrun and a
  // slot left unwritten show up.
  for (int64_t x = 0; x < p * qe + 8; ++x) dst[x] = -99.0;
  f(dst, src.data, p, q, src.ld);
  std::vector<double> out(dst, dst + p * qe + 8);
  std::free(dst);
  return out;
}

TEST(GemmPackers, PanelLayouts) {
  // X(i, k) = 10 i + k + 1 so that every value names its place.
  auto rowSource = [](int64_t p, int64_t q, int64_t pad, int64_t off) {
    Operand x(p, q, pad, off, 0);
    for (int64_t k = 0; k < q; ++k)
      for (int64_t i = 0; i < p; ++i) x.at(i, k) = double(10 * i + k + 1);
    return x;
  };
  // Stores the same X(i, k) transposed, so one expected list serves the row and the column
  // packers.
  auto colSource = [](int64_t p, int64_t q, int64_t pad, int64_t off) {
    Operand x(q, p, pad, off, 0);
    for (int64_t i = 0; i < p; ++i)
      for (int64_t k = 0; k < q; ++k) x.at(k, i) = double(10 * i + k + 1);
    return x;
  };
  struct Case {
    bool quads;
    int64_t p, q;
    // Rows are taken in groups, and within a group the columns go two at a time. For 3 by 3 in
    // pairs, rows 0 and 1 give 1 2 11 12, then 3 0 13 0 with zeros for the missing column, and row
    // 2 gives 21 22 23 0.
    std::vector<double> expect;
  };
  const std::vector<Case> cases = {
      {false, 1, 1, {1, 0}},
      {false, 3, 3, {1, 2, 11, 12, 3, 0, 13, 0, 21, 22, 23, 0}},
      {true, 7, 2, {1, 2, 11, 12, 21, 22, 31, 32, 41, 42, 51, 52, 61, 62}},
      {false, 5, 5, {1, 2, 11, 12, 3, 4, 13, 14, 5, 0, 15, 0, 21, 22, 31, 32, 23, 24, 33, 34, 25, 0, 35, 0,
                     41, 42, 43, 44, 45, 0}},
      {true, 6, 5, {1, 2, 11, 12, 21, 22, 31, 32, 3, 4, 13, 14, 23, 24, 33, 34, 5, 0, 15, 0, 25, 0, 35, 0,
                    41, 42, 51, 52, 43, 44, 53, 54, 45, 0, 55, 0}},
  };
  for (const Case& c : cases)
    for (int64_t pad : {0, 1})
      for (int64_t off : {0, 1}) {
        const Operand r = rowSource(c.p, c.q, pad, off), s = colSource(c.p, c.q, pad, off);
        // Forms 0 and 1 read the row source, 2 and 3 the column source; the f < 2 test below
        // depends on this order.
        const QORMatrixPackFunction forms[4] = {
            c.quads ? QORPackRowQuads : QORPackRowPairs, c.quads ? QORPackRowQuadsAmd : QORPackRowPairsAmd,
            c.quads ? QORPackColQuads : QORPackColPairs, c.quads ? QORPackColQuadsAmd : QORPackColPairsAmd};
        for (int f = 0; f < 4; ++f) {
          std::vector<double> got = Pack(forms[f], f < 2 ? r : s, c.p, c.q);
          // This has to be an ASSERT: the slice below would run past the end of a shorter result.
          ASSERT_EQ(got.size(), c.expect.size() + 8);
          EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + int64_t(c.expect.size())), c.expect)
              << "p " << c.p << " q " << c.q << " form " << f;
          // Nothing past the packed operand is written.
          for (size_t x = c.expect.size(); x < got.size(); ++x) EXPECT_EQ(got[x], -99.0);
        }
      }
}

TEST(GemmPackers, WideRoadPanelsOfEitherOrientation) {
  if (!qor::linalg::HasAvx256()) GTEST_SKIP() << "no 256-bit arithmetic";
  for (int columns : {0, 1})
    for (int64_t p : {1, 2, 3, 4, 5, 6, 7, 11, 12, 17, 256})
      for (int64_t q : {1, 2, 3, 8, 9, 128}) {
        // X(i, k) = 1000 i + k + 1 names its place; the source has a padded stride.
        Operand x = columns != 0 ? Operand(q, p, 3, 1, 0) : Operand(p, q, 3, 1, 0);
        // k + 1 is at most 128, below the row step of 1000, so no two elements share a value.
        for (int64_t i = 0; i < p; ++i)
          for (int64_t k = 0; k < q; ++k) (columns != 0 ? x.at(k, i) : x.at(i, k)) = double(1000 * i + k + 1);
        const int64_t qe = q + (q & 1);
        std::vector<double> expect;
        for (int64_t i0 = 0; i0 < p;) {
          // The widest panel that still fits is taken each time: p 17 splits into 6, 6, 4, 1 and p
          // 11 into 6, 4, 1.
          const int64_t w = p - i0 >= 6 ? 6 : p - i0 >= 4 ? 4 : p - i0 >= 2 ? 2 : 1;
          for (int64_t t = 0; t < qe / 2; ++t)
            for (int64_t r = 0; r < w; ++r)
              for (int64_t k : {2 * t, 2 * t + 1}) expect.push_back(k < q ? double(1000 * (i0 + r) + k + 1) : 0.0);
          i0 += w;
        }
        std::vector<double> got(size_t(p * qe + 8), -99.0);
        qor::linalg::MatrixPackPairRowsAvx(got.data(), x.data, p, q, x.ld, columns != 0);
        EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + p * qe), expect)
            << "columns " << columns << " p " << p << " q " << q;
        for (size_t z = size_t(p * qe); z < got.size(); ++z) EXPECT_EQ(got[z], -99.0);
      }
}

// The slot objects swap their kernel only when a key changes.
TEST(GemmPatches, RewriteOnlyOnAKeyChange) {
  QORMatrixPatchSlot4 slot4;
  EXPECT_EQ(slot4.code, &QORMatrixKernel4);
  EXPECT_EQ(slot4.lastAccumulate, 1);
  slot4.Patch(128, 1, nullptr, 8);
  EXPECT_EQ(slot4.rewrites, 0);
  // Clearing the accumulate key swaps the kernel, which is the first rewrite.
  slot4.Patch(17, 0, nullptr, 8);
  EXPECT_EQ(slot4.code, &QORMatrixKernel4Clear);
  EXPECT_EQ(slot4.lastAccumulate, 0);
  EXPECT_EQ(slot4.lastDepth, 17);
  // The depth goes from 17 to 5 with the same accumulate state, and the count stays at 1: depth
  // alone does not cause a rewrite.
  slot4.Patch(5, 0, nullptr, 8);
  EXPECT_EQ(slot4.rewrites, 1);
  // 7 stands for any nonzero accumulate value; it selects the adding kernel just as 1 does.
  slot4.Patch(5, 7, nullptr, 8);
  EXPECT_EQ(slot4.code, &QORMatrixKernel4);
  EXPECT_EQ(slot4.rewrites, 2);

  // Only the address of c is used. The 16-byte alignment makes c + 1 lie exactly 8 bytes off a
  // boundary.
  alignas(16) double c[4];
  QORMatrixPatchSlot1 slot1;
  EXPECT_EQ(slot1.lastDepth, 63);
  slot1.Patch(128, 1, c + 1, 8);  // C 8 bytes off, even ldc: the stored keys
  EXPECT_EQ(slot1.rewrites, 0);
  // A depth of 3 is stored as 1, and the new depth does not count as a rewrite.
  slot1.Patch(3, 1, c + 1, 8);
  EXPECT_EQ(slot1.lastDepth, 1);
  EXPECT_EQ(slot1.rewrites, 0);
  // Column 1 starts 7 * 8 = 56 bytes in, which is 8 past a 16-byte boundary, so even and odd
  // columns are aligned differently.
  slot1.Patch(3, 1, c, 7);  // aligned C, odd ldc: odd columns start 8 bytes off
  EXPECT_EQ(slot1.key2, 0);
  EXPECT_EQ(slot1.key3, 1);
  EXPECT_EQ(slot1.rewrites, 1);

  QORMatrixKernelWindow window(&QORMatrixKernel6, 0, 0);
  window.Patch(3, 0, c, 7);
  EXPECT_EQ(window.code, &QORMatrixKernel6);
  EXPECT_EQ(QORMatrixCopyKind[1], 0);
  EXPECT_EQ(QORMatrixCopyKind[4], 1);
  EXPECT_EQ(QORMatrixCopyKind[7], 2);
  EXPECT_EQ(QORMatrixCopyKind[6], -1);
}

// The rows of section 0 that the tables must hold.
TEST(GemmTables, SectionZeroRows) {
  struct Row {
    bool trans;
    int c, b;
    // One digit for each a from 0 to 10, giving the expected slot. With c 0, b 10 and
    // "11663333333", a 2 reads entry 162 and expects slot 6.
    const char* slots;
  };
  for (const Row& r : {Row{false, 7, 10, "44411111111"}, Row{false, 0, 10, "11663333333"},
                       Row{false, 0, 0, "66663333333"}, Row{false, 2, 5, "11111111114"},
                       Row{true, 7, 10, "84411111111"}, Row{true, 0, 10, "11888888888"},
                       Row{true, 3, 1, "87777777777"}})
    for (int a = 0; a <= 10; ++a)
      EXPECT_EQ((r.trans ? QORMatrixAlgoTableT : QORMatrixAlgoTableN).entry[a + 16 * r.b + 256 * r.c],
                r.slots[a] - '0')
          << r.trans << " c " << r.c << " b " << r.b << " a " << a;
  // Covers the whole index range, c 0 to 7 with a and b 0 to 15, including classes above 10 that
  // the rows above leave out. Slots 1 and 4 may appear in both tables, 3 and 6 only in the plain
  // one, 7 and 8 only in the transposed one.
  for (int x = 0; x < 2048; ++x) {
    EXPECT_TRUE(std::string("1346").find(char('0' + QORMatrixAlgoTableN.entry[x])) != std::string::npos) << x;
    EXPECT_TRUE(std::string("1478").find(char('0' + QORMatrixAlgoTableT.entry[x])) != std::string::npos) << x;
  }
  using qor::linalg::gemm::RowClass;
  // A full 256-row block is not classed by its own size, whose floor log2 would be 8. Partial
  // blocks are: 70000 % 256 is 112, giving 6, and 44 gives 5.
  EXPECT_EQ(RowClass(70000, 256), 10);
  EXPECT_EQ(RowClass(70000, 70000 % 256), 6);
  EXPECT_EQ(RowClass(300, 44), 5);
  // Floor log2 again: 1024 gives 10, 1 gives 0, and the depth 72 lies between 64 and 128, giving
  // 6.
  EXPECT_EQ(qor::linalg::gemm::ColumnClass(1024), 10);
  EXPECT_EQ(qor::linalg::gemm::ColumnClass(1), 0);
  EXPECT_EQ(qor::linalg::gemm::DepthClass(72), 6);
}

}  // namespace
