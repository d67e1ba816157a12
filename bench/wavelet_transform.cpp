// 2D wavelet transform throughput, portable and SSE2 roads side by side, on
// 512 x 512 and 2048 x 2048 images: one iteration is a full forward
// decomposition and its inverse; the rate counts both passes' pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "wavelet/transform/QORWaveletTransform.h"

using qor::wavelet::Road;

namespace {

// Seeding with the side n gives the portable and SSE2 runs of one size the same pixels. The caller
// owns the buffer and releases it with std::free.
template <class T>
T* MakeImage(int n) {
  // An SSE register holds 16 bytes, hence the alignment. aligned_alloc wants a size that is a
  // multiple of it, which both benchmark sizes give.
  T* p = static_cast<T*>(std::aligned_alloc(16, sizeof(T) * n * n));
  std::mt19937 rng(n);
  // Casting before the subtraction keeps it signed, so values run from -2048 to 2047 instead of
  // wrapping around as unsigned.
  for (int i = 0; i < n * n; ++i) p[i] = static_cast<T>(rng() % 4096) - T(2048);
  return p;
}

template <class T>
void Transform(benchmark::State& state, int type, Road road) {
  const int n = static_cast<int>(state.range(0));
  T* image = MakeImage<T>(n);
  // The inverse undoes the forward pass in place, so each iteration starts from nearly the same
  // image without a copy inside the timed loop.
  for (auto _ : state) {
    if constexpr (std::is_same_v<T, float>) {
      qor::wavelet::TransformFloat(image, n, n, type, 0, -1, false, road);
      qor::wavelet::TransformFloat(image, n, n, type, 0, -1, true, road);
    } else {
      qor::wavelet::TransformInt(image, n, n, type, 0, -1, false, road);
      qor::wavelet::TransformInt(image, n, n, type, 0, -1, true, road);
    }
    benchmark::DoNotOptimize(image[0]);
  }
  // For n = 512 one iteration counts 2 * 512 * 512 = 524288 pixels, and kIsRate divides the total
  // by the measured time.
  state.counters["Mpx/s"] = benchmark::Counter(2.0 * n * n * state.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
  std::free(image);
}

void FloatTransform(benchmark::State& state, int type, Road road) { Transform<float>(state, type, road); }
void IntTransform(benchmark::State& state, int type, Road road) { Transform<int>(state, type, road); }

// At 4 bytes a pixel the images take 1 MiB and 16 MiB.
void Args(benchmark::internal::Benchmark* b) { b->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK_CAPTURE(FloatTransform, cdf97_portable, 0, Road::Portable)->Apply(Args);
BENCHMARK_CAPTURE(FloatTransform, cdf97_sse2, 0, Road::Sse2)->Apply(Args);
BENCHMARK_CAPTURE(FloatTransform, legall_float_portable, 2, Road::Portable)->Apply(Args);
BENCHMARK_CAPTURE(FloatTransform, legall_float_sse2, 2, Road::Sse2)->Apply(Args);
BENCHMARK_CAPTURE(FloatTransform, min_block_portable, 5, Road::Portable)->Apply(Args);
BENCHMARK_CAPTURE(FloatTransform, min_block_sse2, 5, Road::Sse2)->Apply(Args);
BENCHMARK_CAPTURE(IntTransform, legall_int_portable, 2, Road::Portable)->Apply(Args);
BENCHMARK_CAPTURE(IntTransform, legall_int_sse2, 2, Road::Sse2)->Apply(Args);
BENCHMARK_CAPTURE(IntTransform, haar_int_portable, 4, Road::Portable)->Apply(Args);
BENCHMARK_CAPTURE(IntTransform, haar_int_sse2, 4, Road::Sse2)->Apply(Args);
