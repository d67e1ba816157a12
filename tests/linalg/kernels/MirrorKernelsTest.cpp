/*
 * Runs each mirror kernel on its own copy of a matrix, over a range of orders and strides, and
 * compares the whole buffer byte for byte with a two-line loop that copies the upper triangle into
 * the lower one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORMirrorRows.h"

namespace {

// Every kernel moves the same bits as the plain row loop, for any band of
// rows, order, leading dimension and start alignment; nothing outside the
// band's strict lower triangle changes.
TEST(MirrorKernels, SameBitsAsThePlainLoopOnAnyBand) {
  std::vector<qor::linalg::MirrorRowsKernel> kernels = {&qor::linalg::MirrorRowsSSE2_2x1,
                                                        &qor::linalg::MirrorRowsC_4x1};
  if (qor::linalg::HasAvx256()) kernels.push_back(&qor::linalg::MirrorBlocksAvx_4x4);
  std::mt19937_64 rng(106);
  for (int n : {1, 2, 3, 4, 5, 7, 8, 31, 32, 33, 64, 97, 130}) {
    for (int extra : {0, 1, 4}) {
      const int64_t ld = n + extra;
      // One element more than the matrix needs, so that the run at offset 1 still ends inside the
      // buffer.
      std::vector<double> a(size_t(ld) * n + 1);
      for (size_t i = 0; i < a.size(); ++i) a[i] = double(i) + 0.25;
      a[1] = std::numeric_limits<double>::quiet_NaN();
      // At offset 1 this is row 2 of column 3, so a band with row 3 copies the negative zero to
      // row 3 of column 2.
      if (n > 3) a[size_t(2 + 3 * ld) + 1] = -0.0;
      std::uniform_int_distribution<int> cut(0, n);
      int lo = cut(rng), hi = cut(rng);
      if (lo > hi) std::swap(lo, hi);
      for (const auto& band : {std::pair<int, int>{0, n}, std::pair<int, int>{lo, hi}}) {
        for (int offset : {0, 1}) {
          std::vector<double> expect = a;
          double* e = expect.data() + offset;
          for (int r = band.first; r < band.second; ++r)
            for (int k = 0; k < r; ++k) e[r + k * ld] = e[k + r * ld];
          for (size_t q = 0; q < kernels.size(); ++q) {
            std::vector<double> got = a;
            kernels[q](got.data() + offset, ld, band.first, band.second);
            // memcmp sees a lost sign on -0.0, which == would hide, and accepts a NaN that kept
            // its bits.
            ASSERT_EQ(std::memcmp(got.data(), expect.data(), a.size() * sizeof(double)), 0)
                << "kernel " << q << " n " << n << " ld " << ld << " rows " << band.first << ".." << band.second;
          }
        }
      }
    }
  }
}

}  // namespace
