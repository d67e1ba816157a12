// The wavelet coders and transforms under address-space limits in steps: at
// every step the result of an unlimited run or the documented failure (-1 for
// the coders, 0 with the image untouched for a transform); no exception
// escapes.
#include "MemorySweep.h"

namespace {

class WaveletMemorySweep : public ::testing::TestWithParam<qortest::SweepRow> {};

TEST_P(WaveletMemorySweep, RightResultOrDocumentedFailureAtEveryLimit) {
#ifdef QOR_SWEEP_UNDER_SANITIZER
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  qortest::RunSweep(GetParam());
}

const qortest::SweepRow kRows[] = {
    {"encode", "sweep_wavelet", {"encode"}, "", {"-1"}},
    {"decode", "sweep_wavelet", {"decode"}, "", {"-1"}},
    {"transform", "sweep_wavelet", {"transform"}, "", {"0 untouched"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, WaveletMemorySweep, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
