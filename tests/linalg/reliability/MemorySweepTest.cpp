// The dense layer's entry points under address-space limits in steps: each is
// the first call of its process, and at every step it gives the result of an
// unlimited run or its documented failure; no exception escapes.
#include "MemorySweep.h"

namespace {

class MemorySweep : public ::testing::TestWithParam<qortest::SweepRow> {};

TEST_P(MemorySweep, RightResultOrDocumentedFailureAtEveryLimit) {
#ifdef QOR_SWEEP_UNDER_SANITIZER
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  qortest::RunSweep(GetParam());
}

const qortest::SweepRow kRows[] = {
    {"solve", "sweep_solve", {"sse"}, "4", {}},
    {"solve_one_thread", "sweep_solve", {"sse"}, "", {}},
    {"solve_portable", "sweep_solve", {"portable"}, "4", {}},
    {"product", "sweep_product", {"0"}, "4", {"portable"}},
    {"product_transposed", "sweep_product", {"1"}, "4", {"portable"}},
    {"product_one_thread", "sweep_product", {"0"}, "", {"portable"}},
    {"mirror", "sweep_mirror", {}, "4", {}},
    {"cholesky", "sweep_cholesky", {}, "", {}},
    {"aligned_copy", "sweep_align", {}, "4", {"null 0"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MemorySweep, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
