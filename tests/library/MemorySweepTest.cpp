// Entry points under address-space limits in steps (tests/support/MemorySweep.h):
// each is the first call of its process, and at every step it gives the
// result of an unlimited run or its documented failure; no exception escapes.
// One table for the whole library: a row names a scenario of
// tests/support/host/MemorySweepScenarios.cpp and the failures it may print.
#include "MemorySweep.h"

namespace {

class MemorySweep : public ::testing::TestWithParam<qortest::SweepRow> {};

TEST_P(MemorySweep, RightResultOrDocumentedFailureAtEveryLimit) { qortest::RunSweep(GetParam()); }

const qortest::SweepRow kRows[] = {
    // Dense solves have no failure result for memory: the same bits always.
    {"solve", "sweep_solve", {"sse"}, "4", {}},
    {"solve_one_thread", "sweep_solve", {"sse"}, "", {}},
    {"solve_portable", "sweep_solve", {"portable"}, "4", {}},
    // Without memory for its engine the product runs the portable loops.
    {"product", "sweep_product", {"0"}, "4", {"portable"}},
    {"product_transposed", "sweep_product", {"1"}, "4", {"portable"}},
    {"product_one_thread", "sweep_product", {"0"}, "", {"portable"}},
    {"mirror", "sweep_mirror", {}, "4", {}},
    {"cholesky", "sweep_cholesky", {}, "", {}},
    {"aligned_copy", "sweep_align", {}, "4", {"null 0"}},
    {"wavelet_encode", "sweep_wavelet", {"encode"}, "", {"-1"}},
    {"wavelet_decode", "sweep_wavelet", {"decode"}, "", {"-1"}},
    {"wavelet_transform", "sweep_wavelet", {"transform"}, "", {"0 untouched"}},
    {"isometry_search", "sweep_similarity", {}, "", {"oom"}},
    // Readers of JSON text and BSON raise the library's out-of-memory error.
    {"bson_file_read", "sweep_json_read", {"bson-file"}, "", {"oom"}},
    {"bson_stream_read", "sweep_json_read", {"bson-stream"}, "", {"oom"}},
    {"json_file_read", "sweep_json_read", {"json-file"}, "", {"oom"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MemorySweep, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
