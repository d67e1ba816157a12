// The pixels both wavelet coder benchmarks measure on: 1024 x 1024 quantised
// wavelet-like values (mostly zeros, two-sided geometric tails), as 32-bit
// words and as bytes, made once per program, and the coders' entry shapes.
#ifndef QOR_bench_WaveletPixels_h
#define QOR_bench_WaveletPixels_h

#include <cstddef>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

namespace qor::bench {

constexpr int kSide = 1024;

inline const std::vector<int>& Words() {
  static const std::vector<int> v = [] {
    std::vector<int> r(static_cast<size_t>(kSide) * kSide);
    std::mt19937 rng(42);
    std::geometric_distribution<int> tail(0.35);
    std::bernoulli_distribution zero(0.6), sign(0.5);
    for (int& x : r) x = zero(rng) ? 0 : (1 + tail(rng)) * (sign(rng) ? 1 : -1);
    return r;
  }();
  return v;
}

inline const std::vector<char>& Bytes() {
  static const std::vector<char> b(Words().begin(), Words().end());
  return b;
}

// The pixels of one element type, and the coders' entry point shapes.
template <class Elem>
const std::vector<Elem>& Input() {
  if constexpr (std::is_same_v<Elem, int>)
    return Words();
  else
    return Bytes();
}

template <class Elem>
using EncodeFn = int (*)(const Elem*, int, int, unsigned char*, int64_t, int, int);
template <class Elem>
using DecodeFn = int (*)(const unsigned char*, int64_t, Elem*, int, int, int, int, int64_t);

}  // namespace qor::bench

#endif
