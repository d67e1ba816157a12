// Slots 1 (both roads), 7 and 8 against scalar models of their summation trees.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GemmTestSupport.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/kernels/QORMatrixKernels.h"

using namespace gemmtest;

namespace {

// Rebuilds in scalar code the order in which slots 1, 7 and 8 add their products, and requires the
// kernels to match it bit for bit. Floating-point addition is not associative, so equal bits pin
// down the order of the additions as well as the value. Model forms products two at a time and
// adds them to a two-lane accumulator, and the Slot functions choose accumulators by the element's
// place and the depth, then fold them. The first test calls the kernels directly with a
// hand-filled thread block; the second reaches slot 1 through the public entry.
struct Lanes {
  double lo = 0.0, hi = 0.0;
  void Add(double l, double h) { lo = lo + l, hi = hi + h; }
  double Finish() const { return lo + hi; }
};

// Reads at or past depth kb give 0.0, so an odd depth can be summed in pairs. With kb = 5, pair 2
// takes product 4 in the low lane and adds 0.0 to the high lane. The operands are held by
// reference and must outlive the model.
struct Model {
  const Operand& A;
  bool trans;
  const Operand& B;
  int64_t kb;
  double a(int64_t i, int64_t l) const { return l < kb ? OpA(A, trans, i, l) : 0.0; }
  double b(int64_t l, int64_t j) const { return l < kb ? B.at(l, j) : 0.0; }
  void Pair(Lanes& x, int64_t i, int64_t j, int64_t t) const {
    x.Add(a(i, 2 * t) * b(2 * t, j), a(i, 2 * t + 1) * b(2 * t + 1, j));
  }
};

// Slot 1: main, two-set and four-set rules by the element's place.
double Slot1(const Model& md, double c0, bool acc, int64_t i, int64_t j, int64_t mb, int64_t nb) {
  const int64_t P = (md.kb + 1) / 2;
  const bool lastRow = (mb & 1) && i == mb - 1, lastCol = (nb & 1) && j == nb - 1;
  const bool twoCol = !lastCol && j >= (nb & ~int64_t(3));
  Lanes x, y, v, w, z;
  // The old C enters the low lane of the first accumulator before any product, so it takes part in
  // the rounding from the start.
  x.lo = acc ? c0 : 0.0;
  if (!lastCol && !(twoCol && lastRow)) {
    for (int64_t t = 0; t < P; ++t) md.Pair(x, i, j, t);
    return x.Finish();
  }
  if (!(lastCol && lastRow)) {
    // Pairs alternate starting with y, and an odd last pair goes to x. For kb = 5 there are three
    // pairs, which go to y, x, x.
    const int64_t even = P & ~int64_t(1);
    for (int64_t t = 0; t < even; ++t) md.Pair(t % 2 == 0 ? y : x, i, j, t);
    if (P & 1) md.Pair(x, i, j, even);
    return (x.lo + y.lo) + (x.hi + y.hi);
  }
  // Corner element of an odd row and an odd column. Full rounds of 12 pairs rotate over the four
  // sets. In the remainder the last two even pairs go to v and w, those before alternate between x
  // and z, and an odd one goes to x. With kb = 128, 60 of the 64 pairs rotate and the last four go
  // to x, z, v, w.
  Lanes* sets[4] = {&x, &v, &w, &z};  // x plays U
  const int64_t L = P / 12;
  int64_t t = 0;
  for (; t < 12 * L; ++t) md.Pair(*sets[t % 4], i, j, t);
  const int64_t R = P - 12 * L, E = R & ~int64_t(1);
  for (int64_t s = 0; s < E; ++s, ++t) md.Pair(s == E - 2 ? v : s == E - 1 ? w : (s % 2 == 0 ? x : z), i, j, t);
  if (R & 1) md.Pair(x, i, j, t);
  return ((x.lo + z.lo) + (x.hi + z.hi)) + ((v.lo + w.lo) + (v.hi + w.hi));
}

// Slot 7: column pairs, then the last column's trees.
double Slot7(const Model& md, double c0, bool acc, int64_t i, int64_t j, int64_t nb) {
  const int64_t kb = md.kb;
  Lanes x, y;
  x.lo = acc ? c0 : 0.0;
  auto prod = [&](int64_t l) { return md.a(i, l) * md.b(l, j); };
  if (j < (nb & ~int64_t(1))) {
    for (int64_t t = 0; t < kb / 2; ++t) md.Pair(x, i, j, t);
    // The odd product joins the low lane alone; the high lane gets no added zero, unlike in slot
    // 1.
    if (kb & 1) x.lo = x.lo + prod(kb - 1);
    return x.Finish();
  }
  // Depth 128 has a tree of its own: 64 pairs over three accumulators, 22 in the first and 21 in
  // each of the others.
  if (kb == 128) {
    Lanes s[3];
    s[0].lo = x.lo;
    for (int64_t t = 0; t < 64; ++t) md.Pair(s[t % 3], i, j, t);
    return (s[0].lo + (s[1].lo + s[2].lo)) + (s[0].hi + (s[1].hi + s[2].hi));
  }
  // Each group of four products puts its first pair in y and its second in x. With kb = 23 that
  // makes five groups; products 20 and 21 then go to y and product 22 to the low lane of x.
  const int64_t q = kb / 4, r = kb % 4;
  for (int64_t s = 0; s < q; ++s) md.Pair(y, i, j, 2 * s), md.Pair(x, i, j, 2 * s + 1);
  // For one or two leftovers the products are added after x and y have been merged, which rounds
  // differently from adding them to a lane first.
  if (r == 1) return ((x.lo + y.lo) + prod(kb - 1)) + (x.hi + y.hi);
  if (r == 2) return ((x.lo + y.lo) + prod(kb - 2)) + ((x.hi + y.hi) + prod(kb - 1));
  if (r == 3) md.Pair(y, i, j, 2 * q), x.lo = x.lo + prod(kb - 1);
  return (x.lo + y.lo) + (x.hi + y.hi);
}

// Slot 8: the order this library chose (two accumulators in turn, or the
// row-pair passes below depth 8).
double Slot8(const Model& md, double c0, int64_t i, int64_t j) {
  const int64_t kb = md.kb;
  if (kb < 8) {
    double s = c0;
    for (int64_t l = 0; l < kb; ++l) s = s + md.a(i, l) * md.b(l, j);
    return s;
  }
  Lanes x, y;
  x.lo = c0;
  // The turn starts with x, where slot 1 starts with y.
  for (int64_t t = 0; t < kb / 2; ++t) md.Pair(t % 2 == 0 ? x : y, i, j, t);
  if (kb & 1) x.lo = x.lo + md.a(i, kb - 1) * md.b(kb - 1, j);
  return (x.hi + y.hi) + (x.lo + y.lo);
}

// aligned_alloc wants a size that is a multiple of the alignment: these are 75 and 275 pages of
// 4096 bytes. The destructor frees both, so the struct must not be copied.
struct Areas {
  double* a0 = static_cast<double*>(std::aligned_alloc(4096, 300 * 1024));
  double* a1 = static_cast<double*>(std::aligned_alloc(4096, 1100 * 1024));
  ~Areas() { std::free(a0), std::free(a1); }
};

TEST(GemmKernels, Slots1And7And8FollowTheirSummationTrees) {
  Areas areas;
  int64_t cases = 0;
  // Depths 23, 24 and 25 give 12, 12 and 13 pairs, around one full round of the corner rule; 127
  // and 128 both give 64 pairs, but only 128 takes slot 7's special tree.
  for (int trans : {0, 1})
    for (int64_t mb : {1, 2, 3, 5, 8, 10, 255})
      for (int64_t nb : {1, 2, 3, 4, 5, 6, 7, 9})
        for (int64_t kb : {1, 2, 3, 5, 8, 23, 24, 25, 127, 128})
          for (int64_t off : {0, 1}) {
            Operand A = MakeA(mb, kb, trans, off, off, uint32_t(mb * 3 + nb * 5 + kb)), B(kb, nb, 1 - off, 0, 5);
            Operand C0(mb, nb, off, off, 7);
            const Model md{A, trans != 0, B, kb};
            for (int acc : {0, 1})
              for (int amd : {0, 1}) {
                QORMatrixThreadBlock blk{};
                blk.accumulate = acc;
                blk.area[0] = areas.a0, blk.area[1] = areas.a1;
                qor::linalg::gemm::PackersFor(trans, amd, &blk.pack1, &blk.pack2);
                // The form that the slot object would pick for this block.
                const int even = (reinterpret_cast<uintptr_t>(C0.data) & 8) != 0;
                // An odd ldc moves the next column by an odd number of doubles, so odd columns
                // have the opposite 16-byte alignment to even ones; an even ldc keeps it the same.
                const int odd = int(C0.ld & 1) ^ even;
                Operand C = C0, model = C0;
                QORMatrixKernel1Form(amd, acc, even, odd)(A.data, B.data, C.data, mb, nb, kb, A.ld, B.ld, C.ld, &blk);
                // Only the block is overwritten in the copy of C0, so the comparison also catches
                // a kernel that writes into the padding.
                for (int64_t j = 0; j < nb; ++j)
                  for (int64_t i = 0; i < mb; ++i) model.at(i, j) = Slot1(md, C0.at(i, j), acc, i, j, mb, nb);
                EXPECT_TRUE(SameBits(C, model)) << "slot 1 trans " << trans << " mb " << mb << " nb " << nb << " kb " << kb;
                // The wide-vector road of the same slot keeps every element's tree.
                if (qor::linalg::gemm::PairRoadAvx()) {
                  Operand W = C0;
                  qor::linalg::gemm::PairBlockAvxForm(amd, acc)(A.data, B.data, W.data, mb, nb, kb, A.ld, B.ld, W.ld,
                                                                &blk);
                  EXPECT_TRUE(SameBits(W, model)) << "slot 1 avx trans " << trans << " mb " << mb << " nb " << nb
                                                  << " kb " << kb;
                }
                // Slots 7 and 8 are compared for transposed A only.
                if (trans == 0) continue;
                Operand C7 = C0, model7 = C0;
                QORMatrixKernel7Form(amd, acc)(A.data, B.data, C7.data, mb, nb, kb, A.ld, B.ld, C7.ld, &blk);
                for (int64_t j = 0; j < nb; ++j)
                  for (int64_t i = 0; i < mb; ++i) model7.at(i, j) = Slot7(md, C0.at(i, j), acc, i, j, nb);
                EXPECT_TRUE(SameBits(C7, model7)) << "slot 7 mb " << mb << " nb " << nb << " kb " << kb;
                // Slot8 models accumulation only, so one pass per block is enough, with acc 1 and
                // amd 0.
                if (acc == 0 || amd == 1) continue;
                Operand C8 = C0, model8 = C0;
                QORMatrixKernel8(A.data, B.data, C8.data, mb, nb, kb, A.ld, B.ld, C8.ld, &blk);
                for (int64_t j = 0; j < nb; ++j)
                  for (int64_t i = 0; i < mb; ++i) model8.at(i, j) = Slot8(md, C0.at(i, j), i, j);
                EXPECT_TRUE(SameBits(C8, model8)) << "slot 8 mb " << mb << " nb " << nb << " kb " << kb;
                ++cases;
              }
            if (HasFailure()) return;
          }
  // Guards against loops that skip every slot 8 comparison; a full run counts 7 * 8 * 10 * 2 =
  // 1120.
  EXPECT_GT(cases, 0);
}

// The patched keys pick the right store width: a product through the entry
// with C 8 bytes off a boundary and odd ldc equals the aligned one.
TEST(GemmKernels, Slot1StoreFormsFollowTheBlocksAlignment) {
  // ldc is 37 or 38 and the start is shifted by 0 or 1 double, which covers the four combinations
  // of even and odd column alignment.
  for (int64_t off : {0, 1})
    for (int64_t pad : {0, 1}) {
      Operand A(37, 40, 0, 0, 91), B(40, 9, 0, 0, 92), C0(37, 9, pad, off, 93);
      Operand C = C0;
      QORMatrixFixAlgo(1);
      Mult(A, B, C, 37, 9, 40, 0, 1);
      QORMatrixFixAlgo(-1);
      Operand model = C0;
      // The model treats the whole 37 x 9 x 40 product as one block, so it matches only while the
      // engine does not split these sizes.
      const Model md{A, false, B, 40};
      for (int64_t j = 0; j < 9; ++j)
        for (int64_t i = 0; i < 37; ++i) model.at(i, j) = Slot1(md, C0.at(i, j), true, i, j, 37, 9);
      EXPECT_TRUE(SameBits(C, model)) << off << " " << pad;
    }
}

}  // namespace
