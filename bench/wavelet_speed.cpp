// The 32-bit Huffman and range coders beside their 8-bit twins on the same
// pixels, and the 2D transforms beside a memcpy of the image, in one run.
// Coders: 1024 x 1024 quantised wavelet-like values (mostly zero, geometric
// tails), as words and as bytes. Transforms: one direction per iteration on a
// fresh copy (the copy is not timed), square powers of two, other sizes and a
// misaligned start; rates count the image's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "wavelet/coders/QORWaveletCoders.h"
#include "wavelet/transform/QORWaveletTransform.h"

#include "WaveletPixels.h"

namespace qw = qor::wavelet;

namespace {

using qor::bench::Bytes;
using qor::bench::DecodeFn;
using qor::bench::EncodeFn;
using qor::bench::Input;
using qor::bench::kSide;
using qor::bench::Words;


// Rates count pixels (one per value), so words and bytes compare directly.
template <class Elem>
void Coder(benchmark::State& state, bool decode, int64_t (*bound)(int64_t), EncodeFn<Elem> enc,
           DecodeFn<Elem> dec) {
  // Words and bytes run through this same body, so the difference between their rates comes from
  // the coders and the element size, not from the harness.
  const auto& in = Input<Elem>();
  std::vector<unsigned char> s(static_cast<size_t>(bound(static_cast<int64_t>(in.size()))));
  // Encoded once before the timing, as the decoder's input. The region is passed as a kSide by
  // kSide image, not as a flat array, and the decoder below must be given the same shape.
  const int len = enc(in.data(), kSide, kSide, s.data(), static_cast<int64_t>(s.size()), 0, -1);
  std::vector<Elem> out(in.size());
  for (auto _ : state) {
    if (decode)
      benchmark::DoNotOptimize(dec(s.data(), len, out.data(), kSide, kSide, 0, -1, -1));
    else
      benchmark::DoNotOptimize(enc(in.data(), kSide, kSide, s.data(), static_cast<int64_t>(s.size()), 0, -1));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

// Binds the element type to int, so that the registrations can name an ordinary function and pass
// the 32-bit coders.
void CoderWords(benchmark::State& state, bool decode, int64_t (*bound)(int64_t), EncodeFn<int> enc,
                DecodeFn<int> dec) {
  Coder<int>(state, decode, bound, enc, dec);
}
void CoderBytes(benchmark::State& state, bool decode, int64_t (*bound)(int64_t), EncodeFn<char> enc,
                DecodeFn<char> dec) {
  Coder<char>(state, decode, bound, enc, dec);
}

// The peer of the coders: copying the same pixels as words.
void CoderMemcpy(benchmark::State& state) {
  // Reads the same words as CoderWords and reports items in the same way, so its rate is directly
  // comparable with the coders'.
  const auto& in = Words();
  std::vector<int> out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size() * sizeof(int));
    // Makes the compiler treat memory as read here, so the copy, whose result is otherwise unused,
    // is not removed.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

// Owns a 64-byte aligned block for n elements of 4 bytes. aligned_alloc wants a multiple of the
// alignment, so the size is rounded down after adding 127: 63 for rounding up and 64 spare for the
// shift. For n = 16, (64 + 127) / 64 * 64 gives 128 bytes, and a shifted image uses bytes 4 to 67.
struct Image {
  explicit Image(size_t n, bool shifted)
      : mem(static_cast<char*>(std::aligned_alloc(64, (n * 4 + 127) / 64 * 64))), at(mem + (shifted ? 4 : 0)) {}
  // Frees mem, not at: a shifted at points 4 bytes into the block and is no valid argument for
  // free.
  ~Image() { std::free(mem); }
  // mem must stay declared before at, since members are initialised in order of declaration and at
  // is computed from mem.
  char* mem;
  char* at;
};

// type < 0: memcpy of the image instead of a transform.
template <class T>
void Transform(benchmark::State& state, int type, bool inverse) {
  // The three arguments are width, height and the shift flag, in the order Sizes lists them.
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool shifted = state.range(2) != 0;
  // The cast widens the product before the multiplication, not after it.
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<T> source(n);
  // The fixed seed gives every transform of one element type and size the same input, so their
  // times can be compared.
  std::mt19937 rng(7);
  // Values run from -2048 to 2047. The inner cast to int is needed because subtracting from the
  // unsigned result would wrap for draws below 2048.
  for (T& x : source) x = static_cast<T>(static_cast<int>(rng() % 4096) - 2048);
  // An inverse run should start from real coefficients, so the source goes through the matching
  // forward transform once, outside the timing.
  if (inverse && type >= 0) {
    // The untaken branch is discarded at compile time; with a plain if it would have to compile
    // too, passing a pointer of the wrong element type.
    if constexpr (std::is_same_v<T, float>)
      qw::TransformFloat(source.data(), w, h, type, 0, -1, false);
    else
      qw::TransformInt(source.data(), w, h, type, 0, -1, false);
  }
  Image img(n, shifted);
  T* image = reinterpret_cast<T*>(img.at);
  std::vector<T> copy(n);
  for (auto _ : state) {
    // The copy goes from source to copy and never touches image, so the shift flag makes no
    // difference to the memcpy rows: {2048, 2048, 0} and {2048, 2048, 1} time the same work.
    if (type < 0) {
      std::memcpy(copy.data(), source.data(), n * sizeof(T));
      benchmark::ClobberMemory();
      continue;
    }
    // The transform overwrites its input, so each iteration starts from a fresh copy; otherwise
    // the second would transform the output of the first. Pausing keeps that copy out of the
    // measured time.
    state.PauseTiming();
    std::memcpy(image, source.data(), n * sizeof(T));
    state.ResumeTiming();
    if constexpr (std::is_same_v<T, float>)
      qw::TransformFloat(image, w, h, type, 0, -1, inverse);
    else
      qw::TransformInt(image, w, h, type, 0, -1, inverse);
    benchmark::ClobberMemory();
  }
  // Counts each image once per iteration: 2048 x 2048 values of 4 bytes are 16777216 bytes. The
  // untimed copy is not included.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n * sizeof(T)));
}

// The third value is the shift flag, so the first two entries differ in alignment alone. 2047 adds
// odd lengths in both directions, and 1920 x 1080 a side ratio other than one.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({2048, 2048, 0})->Args({2048, 2048, 1})->Args({2000, 2000, 0})->Args({2047, 2047, 0})
      ->Args({1920, 1080, 0})->Unit(benchmark::kMillisecond);
}

// Choosing float here also selects TransformFloat inside Transform; the int wrapper leads to
// TransformInt in the same way.
void FloatTransform(benchmark::State& s, int type, bool inverse) { Transform<float>(s, type, inverse); }
void IntTransform(benchmark::State& s, int type, bool inverse) { Transform<int>(s, type, inverse); }

}  // namespace

// The flag after the label selects the direction. Encode and decode registrations list the same
// three functions, because a decode run needs the bound and the encoder to prepare its stream.
BENCHMARK_CAPTURE(CoderWords, huffman32_encode, false, qw::HuffmanEncodeBound_32, qw::HuffmanEncode_32,
                  qw::HuffmanDecode_32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderBytes, huffman8_encode, false, qw::HuffmanEncodeBound_8, qw::HuffmanEncode_8,
                  qw::HuffmanDecode_8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderWords, huffman32_decode, true, qw::HuffmanEncodeBound_32, qw::HuffmanEncode_32,
                  qw::HuffmanDecode_32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderBytes, huffman8_decode, true, qw::HuffmanEncodeBound_8, qw::HuffmanEncode_8,
                  qw::HuffmanDecode_8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderWords, range32_encode, false, qw::RangeEncodeBound_32, qw::RangeEncode_32,
                  qw::RangeDecode_32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderBytes, range8_encode, false, qw::RangeEncodeBound_8, qw::RangeEncode_8,
                  qw::RangeDecode_8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderWords, range32_decode, true, qw::RangeEncodeBound_32, qw::RangeEncode_32,
                  qw::RangeDecode_32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoderBytes, range8_decode, true, qw::RangeEncodeBound_8, qw::RangeEncode_8,
                  qw::RangeDecode_8)->Unit(benchmark::kMillisecond);
// Name replaces the function's name in the report; there is no direction flag, as a copy has none.
BENCHMARK(CoderMemcpy)->Name("memcpy_words")->Unit(benchmark::kMillisecond);

// Type -1 takes the memcpy branch. The int transforms need no row of their own, because their
// elements have the same size.
BENCHMARK_CAPTURE(FloatTransform, memcpy_float, -1, false)->Apply(Sizes);
// The number after the label is the transform type, the flag the direction. Both rows of a pair
// must carry the same type, as the inverse prepares its input with the forward transform of that
// type.
BENCHMARK_CAPTURE(FloatTransform, cdf97_forward, 0, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, cdf97_inverse, 0, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, cdf97_1_forward, 1, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, cdf97_1_inverse, 1, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, legall_float_forward, 2, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, legall_float_inverse, 2, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, legall_scaled_forward, 3, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, legall_scaled_inverse, 3, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, haar_float_forward, 4, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, haar_float_inverse, 4, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, min_block_forward, 5, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, min_block_inverse, 5, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, max_block_forward, 6, false)->Apply(Sizes);
BENCHMARK_CAPTURE(FloatTransform, max_block_inverse, 6, true)->Apply(Sizes);
// The type numbers match those of the float rows 2 and 4, but they are passed to TransformInt, so
// these rows time the integer versions.
BENCHMARK_CAPTURE(IntTransform, legall_int_forward, 2, false)->Apply(Sizes);
BENCHMARK_CAPTURE(IntTransform, legall_int_inverse, 2, true)->Apply(Sizes);
BENCHMARK_CAPTURE(IntTransform, s_transform_int_forward, 4, false)->Apply(Sizes);
BENCHMARK_CAPTURE(IntTransform, s_transform_int_inverse, 4, true)->Apply(Sizes);
